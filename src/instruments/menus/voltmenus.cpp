/*
 * Builds, captions and trims the voltmeter window's menu bar in three stages. The first makes the
 * bar and its fixed items, the second appends the run-time items of the channel menus, and the
 * third writes the texts and hides what the instrument lacks. Later stages find items by their
 * index path from the bar, so the order in which items are added decides which text and handler
 * they get. Run-time items show their own index as caption until the texts are written. The second
 * and third stages take the window, driver, settings and text tables from MenuContext.
 */
#include "instruments/menus/voltmenus.h"

#include "core/global.h"
#include "driver/adkx520.h"
#include "instruments/scope/scope.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"

#include <exception>
#include <string>

namespace kardeno {

namespace {

using TVoltHandler = void (TVoltMeter::*)(TObject*);

// The top items' positions.
constexpr int kFileMenu = 0;
constexpr int kMeasureMenu = 1;
// Channel ch sits at bar position ch + 1, so code that holds a menu index m gets the channel as m
// - 1: menu 3 is channel 2.
constexpr int kFirstChannelMenu = 2;
constexpr int kLastChannelMenu = 5;
constexpr int kAcquisitionMenu = 6;
constexpr int kSettingsMenu = 7;
constexpr int kHelpMenu = 8;

// A channel menu's items.
constexpr int kChannelItems = 10;
constexpr int kDisplayColumnItems = 13;
// Sub-items under display-column items 0 to 3.
constexpr int kValueCounts[4] = {11, 18, 13, 7};

// Without a driver the supported instruments' count.
constexpr int kDefaultRanges = 10;
// The ohm and ampere counts size both the caption tables below and the range submenu of channel 2,
// so a new range needs the count and the table changed together.
constexpr int kOhmRanges = 9;
constexpr int kAmpRanges = 3;

// Joined captions are cut here; the display columns' at the longer length.
constexpr size_t kJoinedLength = 54;
constexpr size_t kColumnLength = 114;

// A null handler gives an empty event, which is how submenu parents end up without a click
// command. The closure keeps the bare window pointer, so the event must not fire after the window
// is gone.
TNotifyEvent Bind(TVoltMeter* volt, TVoltHandler handler) {
    if (!handler) return {};
    return [volt, handler](TObject* sender) { (volt->*handler)(sender); };
}

// A designed item of the form: named, owned by the window.
TMenuItem* Designed(TVoltMeter* volt, TMenuItem* parent, const std::string& name,
                    TVoltHandler handler = nullptr) {
    auto* item = new TMenuItem(volt);
    item->SetName(name);
    item->OnClick = Bind(volt, handler);
    // Add appends, so the sequence of Designed calls fixes each item's index under its parent.
    parent->Add(item);
    return item;
}

// A run-time item: owned by the bar, captioned with its own index.
TMenuItem* Numbered(TVoltMeter* volt, TMenuItem* parent, TNotifyEvent handler = {}) {
    TMenuItem* item = NewMenuItem(volt->MainMenu, std::move(handler));
    // The count is read before the item is added, so it equals the index the item is about to get:
    // the first child is captioned "0".
    item->SetCaption(std::to_string(parent->Count()));
    parent->Add(item);
    return item;
}

// Appends without clearing, so a submenu that is filled again must be emptied first, as
// BuildVoltMeterRangeMenu does. The parent must exist, because Numbered reads its count.
void AddNumbered(TVoltMeter* volt, TMenuItem* parent, int count, TVoltHandler handler) {
    for (int i = 0; i < count; ++i)
        Numbered(volt, parent, Bind(volt, handler));
}

TMenuItem* Top(TVoltMeter* volt, int index) {
    return MenuItemAt(volt->MainMenu, {index});
}

// The driver's channel count; 0 without a driver.
int ChannelCount() {
    const TKX520* driver = MenuContext.Driver();
    return driver ? driver->nChannels : 0;
}

// Reading the settings can throw while the menus are being built. Catching it here lets the range
// submenu of channel 2 still be made, with the driver's voltage ranges.
TCh2MeasureMode Channel2Mode() {
    try {
        return MenuContext.Settings().AVOMeasureMode();
    } catch (const std::exception&) {
        return VoltMeasure; // no launcher yet: the voltage ranges
    }
}

// The items of the input-range submenu, one past the last range.
int RangeItemCount(int menuIndex) {
    // Menu 3 is channel 2, whose item count depends on its measuring mode: ohms give 9 + 1 = 10
    // items, amperes 3 + 1 = 4. The other modes fall through to the driver's count.
    if (menuIndex == 3) {
        switch (Channel2Mode()) {
        case OhmMeasure:
            return kOhmRanges + 1;
        case AmpMeasure:
            return kAmpRanges + 1;
        default:
            break;
        }
    }
    const TKX520* driver = MenuContext.Driver();
    int ranges = driver ? driver->NumberOfRanges : kDefaultRanges;
    // A negative count is taken as zero, so the submenu keeps at least its last item, the one that
    // selects automatic ranging.
    return (ranges < 0 ? 0 : ranges) + 1;
}

// The DC-level item calls the oscilloscope's channel command, with the
// oscilloscope of the moment as the object.
void ScopeChannelAdjust(TObject* sender) {
    // The oscilloscope is looked up at click time instead of being captured when the menu is
    // built, and without one the click does nothing.
    if (TScope* scope = MenuContext.Scope) scope->ChannelAdjustMenuItemClick(sender);
}

// The thirteen items have to exist before the submenus are filled, because column->Items(i)
// fetches the first four as parents. The handlers run parallel to kValueCounts: index 2 gives 13
// unit items bound to UnitsOfMeasureChangeClick.
void BuildDisplayColumn(TVoltMeter* volt, TMenuItem* column) {
    AddNumbered(volt, column, kDisplayColumnItems, &TVoltMeter::DisplaySettingsClick);
    const TVoltHandler handlers[4] = {
        &TVoltMeter::MeasurementChangeClick, &TVoltMeter::DisplayValueChangeClicked,
        &TVoltMeter::UnitsOfMeasureChangeClick, &TVoltMeter::NumbersPrecisionChangedClick};
    for (int i = 0; i < 4; ++i)
        AddNumbered(volt, column->Items(i), kValueCounts[i], handlers[i]);
}

// Hides display values first..3 (Ch2 .. Ch4 from 1) in the three columns of
// channel menu m.
void HideDisplayValues(TVoltMeter* volt, int m, int first) {
    // The path goes column, item 1 (the display-value list), value. With m = 2 and first = 2,
    // values 2 and 3 disappear from all three columns of channel 1. The routine just hides; it
    // does not show a value again.
    for (int column = 7; column <= 9; ++column)
        for (int value = first; value <= 3; ++value)
            SetVisibleAt(MenuItemAt(Top(volt, m), {column, 1, value}), false);
}

std::string M(int32_t offset) {
    return MenuTextN(offset);
}
std::string A(int32_t offset) {
    return AppTextN(offset);
}

// The menu index must be 2 to 5, since ch - 1 indexes tables of four. The item positions used here
// mirror those that BuildVoltMeterMenus creates, so both have to change together.
void CaptionChannelMenu(TVoltMeter* volt, int m) {
    const int ch = m - 1;
    TMenuItem* menu = Top(volt, m);
    SetCaptionAt(menu, ReplaceChannelMark(M(986), ch));
    if (!menu) return;
    const int32_t rangeSuffix[4] = {90, 370, 390, 410};
    const int32_t acSuffix[4] = {150, 290, 430, 510};
    const int32_t dcSuffix[4] = {170, 310, 450, 530};
    SetCaptionAt(MenuItemAt(menu, {0}), JoinCut(M(2483), M(rangeSuffix[ch - 1]), kJoinedLength));
    SetCaptionAt(MenuItemAt(menu, {1}), M(2555));
    SetCaptionAt(MenuItemAt(menu, {1, 0}), JoinCut(M(2591), M(acSuffix[ch - 1]), kJoinedLength));
    SetCaptionAt(MenuItemAt(menu, {1, 1}), JoinCut(M(2627), M(dcSuffix[ch - 1]), kJoinedLength));
    SetCaptionAt(MenuItemAt(menu, {2}), DialogCaption(2663, kJoinedLength));
    SetCaptionAt(MenuItemAt(menu, {3}), "Gebruik ingang");
    const char* connectors[4] = {"&BNC", "banaan &Volt", "banaan &Ampere", "banaan &Ohm"};
    for (int i = 0; i < 4; ++i)
        SetCaptionAt(MenuItemAt(menu, {3, i}), connectors[i]);
    SetCaptionAt(MenuItemAt(menu, {4}), M(0));
    SetCaptionAt(MenuItemAt(menu, {5}), A(34588));
    SetCaptionAt(MenuItemAt(menu, {6}), M(0));
    for (int d = 1; d <= 3; ++d)
        SetCaptionAt(MenuItemAt(menu, {6 + d}),
                     JoinCut(A(30037), " " + std::to_string(d), kColumnLength));

    // The range submenu is captioned by its own routine because its length varies with the driver
    // and with the mode of channel 2.
    SetVoltMeterRangeCaptions(static_cast<uint16_t>(m));

    // The plain texts go to items 0 to 3, which open submenus; the five dialog texts go to items 4
    // to 8 and get text 5 appended.
    const int32_t plain[4] = {31591, 32590, 31924, 32701};
    const int32_t dialogs[5] = {31813, 32368, 32479, 32035, 32146};
    const auto& units = MenuContext.Tables().UnitsMenuTexts;
    for (int column = 7; column <= 9; ++column) {
        TMenuItem* items = MenuItemAt(menu, {column});
        if (!items) continue;
        for (int i = 0; i < 4; ++i)
            SetCaptionAt(MenuItemAt(items, {i}), A(plain[i]));
        for (int i = 0; i < 5; ++i)
            SetCaptionAt(MenuItemAt(items, {4 + i}), JoinCut(A(dialogs[i]), M(5), kColumnLength));
        SetCaptionAt(MenuItemAt(items, {9}), A(32257));
        SetCaptionAt(MenuItemAt(items, {10}), M(0));
        SetCaptionAt(MenuItemAt(items, {11}), A(32812));
        SetCaptionAt(MenuItemAt(items, {12}), A(32923));
        // The texts lie at a fixed stride, so the offset is computed: entry 10 is at 8353 + 21 *
        // 10 = 8563, and the next list starts one stride later at 8584. Changing a list's length
        // or stride moves the lists behind it.
        for (int j = 0; j < kValueCounts[0]; ++j)
            SetCaptionAt(MenuItemAt(items, {0, j}), M(8353 + 21 * j));
        for (int j = 0; j < kValueCounts[1]; ++j)
            SetCaptionAt(MenuItemAt(items, {1, j}), M(8584 + 21 * j));
        // The units come from a table that may be shorter than the submenu. The second condition
        // stops at its end, and items beyond it keep their index as caption.
        for (int j = 0; j < kValueCounts[2] && j <= units.HighIndex; ++j)
            SetCaptionAt(MenuItemAt(items, {2, j}), units[j].Caption);
        for (int j = 0; j < kValueCounts[3]; ++j)
            SetCaptionAt(MenuItemAt(items, {3, j}), M(9396 + 16 * j));
    }
}

} // namespace

// An index outside the table yields an empty string, which SetVoltMeterRangeCaptions takes as the
// sign to use the voltage table instead. The two bytes appended are the UTF-8 form of the ohm
// sign.
std::string OhmRangeCaption(int index) {
    static const Extended ohms[kOhmRanges] = {200, 1e3, 2e3, 10e3, 20e3, 100e3, 200e3, 1e6, 2e6};
    if (index < 0 || index >= kOhmRanges) return {};
    return FormatSIValue(0, ohms[index]) + "\xCE\xA9";
}

std::string AmpRangeCaption(int index) {
    static const Extended amperes[kAmpRanges] = {0.02, 0.2, 0.4};
    if (index < 0 || index >= kAmpRanges) return {};
    return FormatSIValue(0, amperes[index]) + "A";
}

void CreateVoltMeterMenus(TVoltMeter* v) {
    v->MainMenu = new TMainMenu(v);
    v->MainMenu->SetName("MainMenu");
    TMenuItem* bar = v->MainMenu->Items();
    // The component names do not follow the bar positions: position 4 holds MainMenuItem07 and
    // position 6 holds MainMenuItem04. Look items up by position here, not by the number in the
    // name.
    for (const char* name :
         {"MainMenuItem00", "MainMenuItem01", "MainMenuItem02", "MainMenuItem03", "MainMenuItem07",
          "MainMenuItem08", "MainMenuItem04", "MainMenuItem05", "MainMenuItem06"})
        Designed(v, bar, name);

    TMenuItem* file = bar->Items(kFileMenu);
    for (int i = 0; i <= 5; ++i)
        Designed(v, file, "FileMenuItem0" + std::to_string(i), &TVoltMeter::FileMenuItemClick);

    TMenuItem* measure = bar->Items(kMeasureMenu);
    TVoltHandler measureClick = &TVoltMeter::MeasureMenuItemClick;
    Designed(v, measure, "MeasureMenuItem00", measureClick);
    Designed(v, measure, "MeasureMenuItem01", measureClick);
    // The two nameless items are channels 3 and 4. They shift the rest, so MeasureMenuItem02
    // stands at position 4 and MeasureMenuItem05 at position 7.
    Designed(v, measure, "", measureClick);
    Designed(v, measure, "", measureClick);
    for (int i = 2; i <= 5; ++i)
        Designed(v, measure, "MeasureMenuItem0" + std::to_string(i), measureClick);

    TMenuItem* acquisition = bar->Items(kAcquisitionMenu);
    Designed(v, acquisition, "AcqMenuItem00", &TVoltMeter::AcqMenuItemClick);
    Designed(v, acquisition, "AcqMenuItem01", &TVoltMeter::AcqMenuItemClick)->SetEnabled(false);
    TMenuItem* write = Designed(v, acquisition, "AcqMenuItem02");
    Designed(v, write, "AcqWriteMenuItem00", &TVoltMeter::SaveAquisitionClick);
    // The printed log is the voltmeter's print command: Ctrl+P, as the
    // print tool button.
    Designed(v, write, "AcqWriteMenuItem01", &TVoltMeter::PrintAquisitionClick)
        ->SetShortCut(ShortCut('P', ssCtrl));

    TMenuItem* settings = bar->Items(kSettingsMenu);
    TVoltHandler settingsClick = &TVoltMeter::SettingsMenuItemClick;
    for (int i = 0; i <= 2; ++i)
        Designed(v, settings, "SettingsMenuItem0" + std::to_string(i), settingsClick);
    TMenuItem* range = Designed(v, settings, "SettingsMenuItem03");
    // These two must stay the last entries of the submenu: captions and the frequency choice find
    // them by counting back from the end, and whatever stands before them is taken as a fixed
    // frequency.
    Designed(v, range, "frScope", &TVoltMeter::SampleFrequencyClick);
    Designed(v, range, "frAuto", &TVoltMeter::SampleFrequencyClick);
    Designed(v, settings, "SettingsMenuItem04", settingsClick)->SetEnabled(false);
    Designed(v, settings, "SettingsMenuItem05", settingsClick)->SetChecked(true);
    Designed(v, settings, "SettingsMenuItem06", settingsClick);

    TMenuItem* help = bar->Items(kHelpMenu);
    Designed(v, help, "HelpMenuItem00", &TVoltMeter::HelpMenuItemClick);
    Designed(v, help, "HelpMenuItem01", &TVoltMeter::HelpMenuItemClick);
    Designed(v, help, "HelpMenuItem02", &TVoltMeter::HelpMenuItemClick);
}

// Items are appended to whatever the channel menus hold, so a second run would add ten more to
// each while the index paths still led to the first ten.
void BuildVoltMeterMenus() {
    TVoltMeter* v = MenuContext.VoltMeter;
    if (!v || !v->MainMenu) return;
    for (int m = kFirstChannelMenu; m <= kLastChannelMenu; ++m) {
        TMenuItem* menu = Top(v, m);
        if (!menu) continue;
        for (int k = 0; k < kChannelItems; ++k) {
            TMenuItem* item = Numbered(v, menu);
            switch (k) {
            case 0:
                // The range routine finds this item again through the path menuIndex, 0, which
                // works because Numbered has already put it into the menu.
                BuildVoltMeterRangeMenu(static_cast<uint16_t>(m));
                break;
            case 1:
                AddNumbered(v, item, 2, &TVoltMeter::CouplingSpeedButtonClick);
                break;
            case 2:
                item->OnClick = ScopeChannelAdjust;
                break;
            case 3:
                for (int i = 0; i < 4; ++i)
                    Numbered(v, item, Bind(v, &TVoltMeter::ChModeClick))->SetTag(1 << i);
                item->SetVisible(false);
                break;
            case 5:
                item->OnClick = Bind(v, &TVoltMeter::ResetMinMaxBtnClick);
                break;
            case 7:
            case 8:
            case 9:
                BuildDisplayColumn(v, item);
                break;
            default:
                break;
            }
        }
    }
    // With one channel, menu 2 loses values 1 to 3; with two, menus 2 and 3 lose values 2 and 3.
    // Other counts, including 0 without a driver, leave the lists whole.
    switch (ChannelCount()) {
    case 1:
        HideDisplayValues(v, 2, 1);
        break;
    case 2:
        HideDisplayValues(v, 2, 2);
        HideDisplayValues(v, 3, 2);
        break;
    default:
        break;
    }
}

void BuildVoltMeterRangeMenu(uint16_t menuIndex) {
    TVoltMeter* v = MenuContext.VoltMeter;
    if (!v || menuIndex < kFirstChannelMenu || menuIndex > kLastChannelMenu) return;
    TMenuItem* ranges = MenuItemAt(v->MainMenu, {menuIndex, 0});
    if (!ranges) return;
    // Freeing an item takes it out of the submenu.
    while (ranges->Count() > 0)
        ranges->Items(ranges->Count() - 1)->Free();
    // The fresh items show their index until SetVoltMeterRangeCaptions runs for the same menu, so
    // a rebuild has to be followed by captioning.
    AddNumbered(v, ranges, RangeItemCount(menuIndex), &TVoltMeter::InputRangePopupClicked);
}

void SetVoltMeterRangeCaptions(uint16_t menuIndex) {
    TVoltMeter* v = MenuContext.VoltMeter;
    if (!v) return;
    TMenuItem* ranges = MenuItemAt(v->MainMenu, {menuIndex, 0});
    if (!ranges || ranges->Count() == 0) return;
    // The items present decide, whatever the driver counts: channel 2 holds
    // fewer in the ohm and ampere modes.
    const int last = ranges->Count() - 1;
    // Channel 2 alone can be in ohm or ampere mode; the other menus are treated as voltage
    // whatever the setting says.
    const TCh2MeasureMode mode = menuIndex == 3 ? Channel2Mode() : VoltMeasure;
    const auto& table = MenuContext.Tables().SensitivityMenuValues;
    for (int i = 0; i < last; ++i) {
        std::string caption;
        if (mode == OhmMeasure) caption = OhmRangeCaption(i);
        if (mode == AmpMeasure) caption = AmpRangeCaption(i);
        // In voltage mode the caption is still empty here, so the sensitivity table supplies it.
        // An index past that table leaves the caption empty.
        if (caption.empty() && i <= table.HighIndex) caption = table[i].Caption;
        ranges->Items(i)->SetCaption(caption);
    }
    ranges->Items(last)->SetCaption(M(2519));
}

void SetVoltMeterMenuCaptions() {
    TVoltMeter* v = MenuContext.VoltMeter;
    if (!v || !v->MainMenu) return;

    TMenuItem* file = Top(v, kFileMenu);
    SetCaptionAt(file, M(914));
    SetCaptionAt(MenuItemAt(file, {0}), DialogCaption(1310, kJoinedLength));
    SetCaptionAt(MenuItemAt(file, {1}), DialogCaption(1361, kJoinedLength));
    SetCaptionAt(MenuItemAt(file, {2}), M(0));
    SetCaptionAt(MenuItemAt(file, {3}), DialogCaption(1846, kJoinedLength));
    SetCaptionAt(MenuItemAt(file, {4}), M(0));
    SetCaptionAt(MenuItemAt(file, {5}), M(1882));

    TMenuItem* measure = Top(v, kMeasureMenu);
    SetCaptionAt(measure, M(950));
    for (int ch = 1; ch <= 4; ++ch)
        SetCaptionAt(MenuItemAt(measure, {ch - 1}), ReplaceChannelMark(M(2000), ch));
    SetCaptionAt(MenuItemAt(measure, {4}), M(2036));
    SetCaptionAt(MenuItemAt(measure, {5}), M(0));
    // Item 6 switches between running and holding, so its text depends on the mode at this moment
    // and goes stale until the captions are set again. The settings must be reachable here; there
    // is no fallback as in Channel2Mode.
    bool continuous = MenuContext.Settings().amAcquisitionMode() == amContinuous;
    SetCaptionAt(MenuItemAt(measure, {6}), M(continuous ? 2144 : 2108));
    SetCaptionAt(MenuItemAt(measure, {7}), M(2180));

    for (int m = kFirstChannelMenu; m <= kLastChannelMenu; ++m)
        CaptionChannelMenu(v, m);

    TMenuItem* acquisition = Top(v, kAcquisitionMenu);
    SetCaptionAt(acquisition, M(9559));
    SetCaptionAt(MenuItemAt(acquisition, {0}), DialogCaption(9661, kJoinedLength));
    SetCaptionAt(MenuItemAt(acquisition, {1}), DialogCaption(9610, kJoinedLength));
    SetCaptionAt(MenuItemAt(acquisition, {2}), M(9712));
    SetCaptionAt(MenuItemAt(acquisition, {2, 0}), DialogCaption(9763, kJoinedLength));
    SetCaptionAt(MenuItemAt(acquisition, {2, 1}), DialogCaption(9814, kJoinedLength));

    TMenuItem* settings = Top(v, kSettingsMenu);
    SetCaptionAt(settings, M(1238));
    const int32_t dialogs[3] = {9967, 9865, 9916};
    for (int i = 0; i < 3; ++i)
        SetCaptionAt(MenuItemAt(settings, {i}), DialogCaption(dialogs[i], kJoinedLength));
    const int32_t plain[4] = {3686, 10018, 10069, 6014};
    for (int i = 0; i < 4; ++i)
        SetCaptionAt(MenuItemAt(settings, {3 + i}), M(plain[i]));
    if (TMenuItem* range = MenuItemAt(settings, {3})) {
        // Counted from the end: with 14 items, 0 to 11 get offsets 8962 to 9303, item 12 gets 9334
        // and item 13 gets 9365. With just the two designed items the loop is skipped and they get
        // the last two texts.
        const int count = range->Count();
        if (count >= 3)
            for (int i = 0; i <= count - 3; ++i)
                range->Items(i)->SetCaption(M(8962 + 31 * i));
        if (count >= 2) range->Items(count - 2)->SetCaption(M(9334));
        if (count >= 1) range->Items(count - 1)->SetCaption(M(9365));
    }

    TMenuItem* help = Top(v, kHelpMenu);
    SetCaptionAt(help, M(1274));
    SetCaptionAt(MenuItemAt(help, {0}), M(5942));
    SetCaptionAt(MenuItemAt(help, {1}), M(0));
    SetCaptionAt(MenuItemAt(help, {2}), DialogCaption(5978, kJoinedLength));

    // What the instrument lacks.
    const TKX520* driver = MenuContext.Driver();
    if (driver && !driver->bHasDCLevel)
        for (int m = kFirstChannelMenu; m <= kLastChannelMenu; ++m)
            SetVisibleAt(MenuItemAt(Top(v, m), {2}), false);
    // A count other than 1, 2 or 4 returns early and leaves the visibility of the channel menus as
    // it was, so all of them stay usable without a driver.
    int shown = 0;
    switch (ChannelCount()) {
    case 1:
        shown = 1;
        break;
    case 2:
        shown = 2;
        break;
    case 4:
        shown = 4;
        break;
    default:
        return;
    }
    // Channel m - 1 is compared with the count: with two channels, menus 2 and 3 are shown and
    // menus 4 and 5 hidden.
    for (int m = kFirstChannelMenu; m <= kLastChannelMenu; ++m)
        SetVisibleAt(Top(v, m), m - 1 <= shown);
}

} // namespace kardeno
