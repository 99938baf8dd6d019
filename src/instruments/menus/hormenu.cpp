/*
 * Turns clicks on the horizontal and view menus of the oscilloscope, recorder and spectrum
 * analyzer into settings changes, and sets the menus' check marks from those settings. A click
 * handler finds which window's popup or bar holds the sender, takes a table value or asks for one
 * in a dialog, and writes it to the shared settings. The plain rules in the middle do the
 * arithmetic for limits, rounding and clamping without touching a window. Record-length changes
 * run with notification off and in a fixed order: length, value tables, post samples, view offset,
 * then padding of the samples beyond the old length. The popup handlers go the other way and read
 * the settings to choose the item to mark.
 */
#include "instruments/menus/hormenu.h"

#include "components/graph.h"
#include "components/scrolbar.h"
#include "components/trigpos.h"
#include "dialogs/compdisp.h"
#include "driver/adkx520.h"
#include "instruments/menus/menudialogs.h"
#include "instruments/menus/scopemenus.h"
#include "instruments/recorder/trans.h"
#include "instruments/recorder/transfr.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/fft.h"
#include "instruments/spectrum/spectrum.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/buttons.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kardeno {

namespace {

// The same position holds in the oscilloscope's popup and in its bar copy.
constexpr int kMouseSensItem = 9;

// The inverse of HorMouseSensSteps: 100, 20 and 4 steps give items 0, 1 and 3. Both 10 and a value
// that is not in the list give item 2, so one item is marked whatever is stored.
int MouseSensItem(int32_t steps) {
    switch (steps) {
    case 100:
        return 0;
    case 20:
        return 1;
    case 4:
        return 3;
    default:
        return 2;
    }
}

// The channel of the full-view button that opened a popup; 0 for another.
int FullViewChannel(const TComponent* opener) {
    // Without this test a null opener would equal the null that FindComponent gives for a name it
    // does not find, and channel 1 would be reported.
    if (!opener) return 0;
    for (int n = 1; n <= 4; ++n) {
        std::string name = "Ch" + std::to_string(n) + "FullViewBtn";
        if (MenuContext.Scope && opener == MenuContext.Scope->FindComponent(name)) return n;
        if (MenuContext.Trans && opener == MenuContext.Trans->FindComponent(name)) return n;
    }
    return 0;
}

// Null both for a missing window and for a channel without such a button, so callers must test
// their opener for null before comparing it with the result.
TComponent* FullViewButton(TComponent* window, int ch) {
    return window ? window->FindComponent("Ch" + std::to_string(ch) + "FullViewBtn") : nullptr;
}

// Positions in a horizontal menu.
enum : int {
    // The first four are positions inside a horizontal menu; kHorizontalBarItem is the place of
    // that menu in the window's main menu.
    kSampleFrequency = 0,
    kRecordLength = 1,
    kOffset = 3,
    kGain = 4,
    kHorizontalBarItem = 6,
};

TMenuItem* PopupItems(TPopupMenu* popup) {
    return popup ? popup->Items() : nullptr;
}

// The horizontal menus of each window: its popup and its bar copy.
struct THorizontalMenus {
    // Both stay null when the window is missing.
    TMenuItem* Popup = nullptr;
    TMenuItem* Bar = nullptr;
    // Matches the item at the position itself, in either copy. Choices one level deeper, such as a
    // single record length, are looked up with IsSubItemOf.
    bool Holds(const TObject* sender, int position) const {
        return IsItemAt(sender, Popup, {position}) || IsItemAt(sender, Bar, {position});
    }
};

// The command handler uses the window pointer directly after a Holds match, so a missing window
// must give the empty pair here; the same goes for the two functions below.
THorizontalMenus ScopeMenus() {
    TScope* s = MenuContext.Scope;
    if (!s) return {};
    return {PopupItems(s->HorizontalMenu), MenuItemAt(s->MainMenu, {kHorizontalBarItem})};
}

THorizontalMenus SpectrumMenus() {
    TSpectrum* sp = MenuContext.Spectrum;
    if (!sp) return {};
    return {PopupItems(sp->HorizontalMenu), MenuItemAt(sp->MainMenu, {kHorizontalBarItem})};
}

THorizontalMenus TransMenus() {
    TTrans* t = MenuContext.Trans;
    if (!t) return {};
    return {PopupItems(t->HorizontalMenu), MenuItemAt(t->MainMenu, {kHorizontalBarItem})};
}

// Whether sender is one of the sub-items of menu.
bool IsSubItemOf(const TObject* sender, const TMenuItem* menu) {
    // Compares by identity and looks at direct children, not at deeper levels.
    if (!sender || !menu) return false;
    for (int i = 0; i < menu->Count(); ++i)
        if (menu->Items(i) == sender) return true;
    return false;
}

// Every list unchecked, sender checked, and the first index checked in any
// of them (-1: none).
int CheckInLists(const std::vector<TMenuItem*>& lists, TObject* sender) {
    // Clearing comes first, so the mark found below can only be the sender's. A sender outside the
    // lists still gets its own mark, but the scan then finds nothing: the lists stay unmarked and
    // the answer is -1.
    for (TMenuItem* list : lists)
        UncheckAll(list);
    if (auto* item = dynamic_cast<TMenuItem*>(sender)) item->SetChecked(true);
    // The lists may differ in length, so the scan runs to the longest one and skips a list that
    // has ended. A click on item 2 of the second list gives 2.
    int count = 0;
    for (const TMenuItem* list : lists)
        if (list) count = std::max(count, list->Count());
    for (int i = 0; i < count; ++i)
        for (const TMenuItem* list : lists)
            if (list && i < list->Count() && list->Items(i)->Checked()) return i;
    return -1;
}

// Gives the other copies of a menu the mark that CheckInLists left on the clicked one.
void CheckInAll(const std::vector<TMenuItem*>& lists, int index) {
    for (TMenuItem* list : lists)
        SetCheckedAt(MenuItemAt(list, {index}), true);
}

// Without a driver the limit is one less than the buffer size, because PadSamples also writes the
// word at the index equal to the new length.
int32_t MaxRecordLength() {
    const TKX520* driver = MenuContext.Driver();
    return driver ? driver->lMaxRecordLength : kChannelBufferWords - 1;
}

// Zero without a driver, which makes PaddedChannelCount answer 0, so no reference is padded.
int DriverChannels() {
    const TKX520* driver = MenuContext.Driver();
    return driver ? driver->nChannels : 0;
}

// Callers copy the chosen table entry into a local before this call and do not read the tables
// again after it.
void RefreshValueTables() {
    MenuContext.Launcher().FillMenuContents();
    SetScopeMenuTexts();
}

// The channel records and then the references past their lengths, up to
// the new record length.
void PadRecords(int32_t oldLength, int referenceChannels) {
    // Needs the new length already in the settings. Going from 4096 to 8192 samples fills words
    // 4096 to 8192 of the channels; a shorter or equal length leaves them alone. The references
    // are measured against their own stored length, not against oldLength.
    const TSettings& settings = MenuContext.Settings();
    int32_t length = settings.lRecordLength();
    if (length > oldLength)
        if (TKX520* driver = MenuContext.Driver())
            for (int ch = 1; ch <= PaddedChannelCount(driver->nChannels); ++ch)
                if (uint16_t* data = driver->ChannelData[ch])
                    PadSamples(std::span<uint16_t>(data, kChannelBufferWords), oldLength, length);
    int32_t referenceLength = MenuContext.ReferenceSettings().lRecordLength();
    if (length > referenceLength)
        for (int n = 1; n <= referenceChannels; ++n)
            PadSamples(MenuContext.ReferenceBuffers(n), referenceLength, length);
}

// The user's record length: 10 .. the driver's maximum.
bool AskRecordLength(const TControl* over, int32_t& length) {
    TMenuDialogRequest request =
        MenuDialogRequest(TMenuDialogKind::NumberInput, AppTextN(9946), over);
    // Whole numbers are wanted, so a fraction that still comes back is cut off below: 1000.7 gives
    // 1000. On cancel the caller's length keeps its value.
    request.bFloat = false;
    request.MaxValue = MaxRecordLength();
    request.MinValue = 10;
    request.Value = MenuContext.Settings().lRecordLength();
    if (!RunNumberDialog(request)) return false;
    length = ClampRecordLength(std::trunc(request.Value), MaxRecordLength());
    return true;
}

// ProcessMessages can run other queued handlers, so the commands call this as their last step,
// when the new gain is already stored.
void RefreshScrollBar(TSizableScrollBar* bar) {
    Application.ProcessMessages();
    if (!bar) return;
    bar->MarkChangePending();
    bar->EnableOnChange();
}

// The recorder and the spectrum analyzer take their gain limit from the oscilloscope's graph too.
// A width of 630 gives 60; without a graph the limit is 1, which leaves the dialog no range.
Extended GraphWidthGainLimit() {
    TScope* s = MenuContext.Scope;
    if (!s || !s->Display || !s->Display->GraphDisplay) return 1;
    return s->Display->GraphDisplay->Width() / 10.5L;
}

// The three values travel as interval, total time and points, in that order, both into the dialog
// and back. An interval of 0.01 with 1000 points starts with a total of 10.
void MeasuringTimeCommand() {
    TTrans* t = MenuContext.Trans;
    TSettings& settings = MenuContext.Settings();
    TMenuDialogRequest request =
        MenuDialogRequest(TMenuDialogKind::MeasuringTime, AppTextN(15163), t);
    Extended interval = settings.rTransSampleTime();
    int32_t points = settings.lRecordLength();
    request.Values = {interval, points * interval, static_cast<Extended>(points)};
    bool ok = RunMenuDialog(request, [](TMenuDialogRequest& r) {
        auto* dlg = Create<TTransFreqDlg>(&Application);
        dlg->SetCaption(AppTextN(15163));
        dlg->TitleLabel->SetCaption(AppTextN(15163));
        dlg->RadioButton1->SetCaption(AppTextN(15274));
        dlg->RadioButton2->SetCaption(AppTextN(15496));
        dlg->RadioButton3->SetCaption(AppTextN(15385));
        dlg->OKBtn->SetCaption(AppTextN(6765));
        dlg->CancelBtn->SetCaption(AppTextN(6796));
        dlg->rSampleInterval = r.Values[0];
        dlg->rTotalTime = r.Values[1];
        dlg->lPoints = static_cast<int32_t>(r.Values[2]);
        CenterFormOverControl(const_cast<TControl*>(r.CenteredOver), dlg);
        bool accepted = dlg->ShowModal() == mrOk;
        // Written back on OK alone, and before Release, since the fields belong to the form.
        if (accepted)
            r.Values = {dlg->rSampleInterval, dlg->rTotalTime, static_cast<Extended>(dlg->lPoints)};
        dlg->Release();
        return accepted;
    });
    // The three values are indexed below, so a shorter answer counts as a cancel.
    if (!ok || request.Values.size() < 3) return;
    WithNotificationOff(settings, [&] {
        // Read before the length is set, so that the restore below writes the offset from before
        // the change.
        const int32_t offset = settings.lHorOffset();
        settings.SetrTransSampleTime(request.Values[0]);
        settings.SetlRecordLength(ClampRecordLength(request.Values[2], MaxRecordLength()));
        // The settings are the next record's: the view of the record shown
        // stays.
        if (t && t->HoldsRecord()) settings.SetlHorOffset(offset);
    });
}

// The offset of the oscilloscope (sampleTime 1 / fs) or the recorder, on
// the record of timeBase (its length and post samples).
void TimeOffsetCommand(const TControl* over, Extended sampleTime, const TSettings& timeBase) {
    // Only length and post samples come from timeBase; gain and offset are those of the live
    // settings. This lets the recorder pass the record it shows while the view being moved is the
    // current one.
    TSettings& settings = MenuContext.Settings();
    TMenuDialogRequest request =
        MenuDialogRequest(TMenuDialogKind::NumberInput, AppTextN(9502), over);
    const int32_t length = timeBase.lRecordLength(), post = timeBase.lPostSamples();
    TEntryLimits limits =
        HorOffsetLimits(length, post, sampleTime, settings.rHorGain(), settings.lHorOffset());
    request.MinValue = limits.Min;
    request.MaxValue = limits.Max;
    request.Value = limits.Initial;
    // The conversion back uses the same length, post samples and sample time as the limits, so an
    // unchanged entry returns the offset it started from.
    if (!RunNumberDialog(request)) return;
    settings.SetlHorOffset(HorOffsetFromTime(length, post, sampleTime, request.Value));
}

// Works like TimeOffsetCommand, but in frequency and on the spectrum's own gain and offset.
// SpectrumBins must match the present FFT length, which RecLenMenuItemClickHandler keeps up to
// date.
void SpectrumOffsetCommand() {
    TSettings& settings = MenuContext.Settings();
    TMenuDialogRequest request =
        MenuDialogRequest(TMenuDialogKind::NumberInput, AppTextN(16384), MenuContext.Spectrum);
    Extended fs = settings.rSampleFrequency();
    TEntryLimits limits = SpectrumOffsetLimits(fs, SpectrumBins, settings.rSpectrumHorGain(),
                                               settings.lSpectrumHorOffset());
    request.MinValue = limits.Min;
    request.MaxValue = limits.Max;
    request.Value = limits.Initial;
    if (!RunNumberDialog(request)) return;
    settings.SetlSpectrumHorOffset(SpectrumOffsetFromFrequency(fs, SpectrumBins, request.Value));
}

// A gain dialog from 1 to max; answers whether OK gave value.
bool AskGain(const TControl* over, Extended max, Extended initial, Extended& value) {
    // A gain of 1 shows the whole width, hence the lower limit. On cancel value is left untouched,
    // and the callers return without refreshing their scroll bar.
    TMenuDialogRequest request =
        MenuDialogRequest(TMenuDialogKind::NumberInput, AppTextN(9613), over);
    request.MaxValue = max;
    request.MinValue = 1;
    request.Value = initial;
    if (!RunNumberDialog(request)) return false;
    value = request.Value;
    return true;
}

} // namespace

// ------------------------------------------------------------ plain rules

TEntryLimits HorOffsetLimits(int32_t length, int32_t post, Extended sampleTime, Extended gain,
                             int32_t offset) {
    // With length 1000, post 600, 0.001 s, gain 4 and offset 500, pre is 400 and the limits run
    // from -0.4 to 0.6 - 0.25 = 0.35, starting at 0.1. The upper limit is sample 750, where the
    // 250 visible samples end exactly at the record's end. Gain must not be 0.
    Extended pre = static_cast<Extended>(length) - post;
    TEntryLimits limits;
    limits.Min = -pre * sampleTime;
    limits.Max = post * sampleTime - (length / gain) * sampleTime;
    limits.Initial = (offset - pre) * sampleTime;
    return limits;
}

int32_t HorOffsetFromTime(int32_t length, int32_t post, Extended sampleTime, Extended value) {
    return RoundTo<int32_t>(static_cast<Extended>(length) - post + Round(value / sampleTime));
}

// For fs 1000 and gain 4 the upper limit is 500 - 125 = 375, so the visible quarter still ends at
// fs / 2.
TEntryLimits SpectrumOffsetLimits(Extended fs, int32_t bins, Extended gain, int32_t offset) {
    TEntryLimits limits;
    limits.Min = 0;
    limits.Max = fs / 2 - (fs / 2) / gain;
    // The guard avoids a division by zero while there are no bins. The cast keeps the fraction,
    // which an integer division would lose.
    limits.Initial = bins > 0 ? static_cast<Extended>(offset) / bins * fs / 2 : 0;
    return limits;
}

// With fs 1000 and 2048 bins, 375 gives bin 1536, which SpectrumOffsetLimits turns back into 375.
// fs must not be 0.
int32_t SpectrumOffsetFromFrequency(Extended fs, int32_t bins, Extended value) {
    return RoundTo<int32_t>(value * bins * 2 / fs);
}

// The spectrum's three values are half the oscilloscope's, because SampleFrequencyOfEntry doubles
// the entry. With fmax 1000 the oscilloscope may enter up to 1000 and the spectrum up to 500, the
// same sample frequency; double rate makes these 2000 and 1000.
TEntryLimits UserSampleFrequencyLimits(bool spectrum, Extended fmax, bool doubleRate,
                                       Extended current) {
    TEntryLimits limits;
    if (spectrum) {
        limits.Min = 0.005L;
        limits.Max = doubleRate ? fmax : fmax / 2;
        limits.Initial = current / 2;
    } else {
        limits.Min = 0.01L;
        limits.Max = doubleRate ? fmax * 2 : fmax;
        limits.Initial = current;
    }
    return limits;
}

// Must stay the counterpart of the halving in UserSampleFrequencyLimits.
Extended SampleFrequencyOfEntry(bool spectrum, Extended value) {
    return spectrum ? value * 2 : value;
}

// CheckInLists answers -1 when nothing matched; that becomes 0 here, which the click handler takes
// as nothing to store.
int32_t HorMouseSensSteps(int item) {
    static constexpr int32_t steps[] = {100, 20, 10, 4};
    return item >= 0 && item < 4 ? steps[item] : 0;
}

TSpectrumRecordLength SpectrumRecordLength(int32_t length, int32_t post, Extended fft,
                                           int32_t maxLength) {
    // The ratio of record to post samples is kept. Length 4000 with post 1000 stretches by 4, so
    // an FFT length of 2048 asks for 8192 samples, of which 2048 follow the trigger.
    Extended stretch = post > 0 ? static_cast<Extended>(length) / post : 1;
    Extended n = Round(stretch * fft);
    TSpectrumRecordLength result;
    // Compared before the cast, so a product too large for an int32_t never reaches it.
    if (n <= maxLength) {
        result.RecordLength = static_cast<int32_t>(n);
        return result;
    }
    result.RecordLength = maxLength;
    result.bPreTrigSet = true;
    result.PreTrigKind = ptPercentage;
    // Truncating lowers the pre-trigger share, so the rest still holds the FFT length: 8192 in a
    // maximum of 10000 gives 18 percent, leaving 8200 samples.
    result.PreTrigValue = std::trunc((1 - fft / maxLength) * 100);
    return result;
}

int32_t ClampRecordLength(Extended points, int32_t maxLength) {
    if (!(points >= 10)) return 10; // NaN too
    // The limits are tested before the cast because a value out of range for int32_t could not be
    // converted. The lower limit of 10 wins even over a smaller maxLength. Within the limits a
    // fraction is dropped: 12.9 gives 12.
    if (points > maxLength) return std::max<int32_t>(maxLength, 10);
    return static_cast<int32_t>(points);
}

void PadSamples(std::span<uint16_t> buffer, int32_t from, int32_t to) {
    if (buffer.empty() || from < 0 || to < from) return;
    // The end is included but held to the last word, so a length equal to the buffer size does not
    // write past it. A start beyond the end writes nothing.
    int32_t last = std::min<int32_t>(to, static_cast<int32_t>(buffer.size()) - 1);
    for (int32_t i = from; i <= last; ++i)
        buffer[i] = 0x7FFF;
}

// Rounds down to 4, 2, 1 or 0, so three channels count as two.
int PaddedChannelCount(int channels) {
    if (channels >= 4) return 4;
    if (channels >= 2) return 2;
    return channels >= 1 ? 1 : 0;
}

// A return inside body leaves the body alone, so the early exits of the record-length handlers
// still reach EnableNotification. An exception is passed on after notification is back on.
void WithNotificationOff(TSettings& settings, const std::function<void()>& body) {
    settings.DisableNotification();
    try {
        body();
    } catch (...) {
        settings.EnableNotification();
        throw;
    }
    settings.EnableNotification();
}

void CheckSampleFrequency(TMenuItem* menu) {
    const auto& table = MenuContext.Tables().SampleFreqMenuValues;
    Extended fs = MenuContext.Settings().rSampleFrequency();
    // The fallback is the first 0 entry, the same value SamplFreqMenuItemClickHandler takes as a
    // request for the user's own frequency.
    CheckFirstMatch(
        menu, [&](int i) { return ValueAt(table, i, fs); }, UserItem(table, 0));
}

void CheckRecordLength(TMenuItem* menu) {
    const auto& table = MenuContext.Tables().RecLenMenuValues;
    Extended length = MenuContext.Settings().lRecordLength();
    // No fallback item is passed, unlike for the sample frequency.
    CheckFirstMatch(menu, [&](int i) { return ValueAt(table, i, length); });
}

void CheckPreTrigger(TMenuItem* menu) {
    const auto& table = MenuContext.Tables().PreTrigMenuValues;
    Extended value = MenuContext.Settings().rPreTrigValue();
    CheckFirstMatch(menu, [&](int i) {
        // The menu may have more items than the table, so the index is tested before the entry is
        // read. The tolerance absorbs rounding in the stored percentage or time.
        return i <= table.HighIndex && std::fabs(table[i].Value - value) < 1e-9L;
    });
}

// The three value submenus are refreshed in the popup alone, while the mouse sensitivity is set in
// the bar copy as well.
void HorizontalMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->HorizontalMenu) return;
    CheckSampleFrequency(MenuItemAt(s->HorizontalMenu, {0}));
    CheckRecordLength(MenuItemAt(s->HorizontalMenu, {1}));
    CheckPreTrigger(MenuItemAt(s->HorizontalMenu, {2}));
    UpdateHorMouseSensChecks();
}

void UpdateHorMouseSensChecks() {
    TScope* s = MenuContext.Scope;
    if (!s) return;
    // Reads the stored steps rather than the old marks, so both copies agree even after a click
    // that marked just one of them.
    int item = MouseSensItem(MenuContext.AppSettings().nMouseAdjustSensHor());
    CheckExactlyOne(MenuItemAt(s->HorizontalMenu, {kMouseSensItem}), item);
    CheckExactlyOne(MenuItemAt(s->MainMenu, {6, kMouseSensItem}), item);
}

void TransHorizontalMenuPopupHandler(TObject*) {
    TTrans* t = MenuContext.Trans;
    if (!t || !t->HorizontalMenu) return;
    const auto& table = MenuContext.Tables().TransRecLenMenuValues;
    // This is the length set for the next record, which can differ from the record shown.
    Extended length = MenuContext.Settings().lRecordLength();
    CheckFirstMatch(MenuItemAt(t->HorizontalMenu, {1}),
                    [&](int i) { return ValueAt(table, i, length); });
    // At gain 1 the two limits of HorOffsetLimits coincide at minus the pre-trigger time, so there
    // would be no offset to choose.
    SetEnabledAt(MenuItemAt(t->HorizontalMenu, {3}), MenuContext.Settings().rHorGain() != 1);
}

int TimebaseViewOfSettings() {
    const TSettings& settings = MenuContext.Settings();
    Extended length = settings.lRecordLength();
    // The pre-trigger share in percent: length 1000 with 500 post samples gives 50. Dividing as
    // Extended keeps the fraction.
    Extended pct = (length - settings.lPostSamples()) / length * 100;
    auto gain = [&](Extended g) { return std::fabs(settings.rHorGain() - g) < 0.01L; };
    auto pre = [&](Extended p) { return std::fabs(pct - p) < 0.1L; };
    Extended offset = settings.lHorOffset();
    // Offsets are compared exactly, gain and share within a tolerance. For length 1000 and a share
    // of 50, offset 0 at gain 1 is view 2 and offset 500 at gain 2 is view 1; a combination that
    // fits none of the four is view 5.
    if (offset == 0 && gain(1) && pre(50)) return 2;
    if (offset == length * 0.5L && gain(2) && pre(50)) return 1;
    if (offset == 0 && gain(1) && pre(0)) return 3;
    if (offset == 0 && gain(1) && pre(100)) return 4;
    return 5;
}

void HorViewMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->HorViewMenu) return;
    int view = TimebaseViewOfSettings();
    // The tag holds the view number from 1 to 5, while the menu counts from 0.
    if (s->TimebaseFullViewButton) s->TimebaseFullViewButton->SetTag(view);
    CheckExactlyOne(s->HorViewMenu->Items(), view - 1);
}

void VertViewMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->VertViewMenu) return;
    int ch = FullViewChannel(s->VertViewMenu->PopupComponent());
    // The same fallback as in VertViewMenuItemClickHandler, so the mark describes the channel a
    // click would change.
    if (!ch) ch = 1;
    const TSettings& settings = MenuContext.Settings();
    Extended offset = settings.GetOffset(ch);
    Extended gain = settings.GetGain(ch);
    // The half views shift the trace by half the sensitivity at gain 0.5. With sensitivity 2,
    // offset 1 marks item 1 and offset -1 marks item 2; any other pairing, such as gain 0.5 with
    // offset 0, is item 3.
    Extended half = settings.GetSensitivity(ch) * 0.5L;
    int item = 3;
    if (offset == 0 && gain == 1)
        item = 0;
    else if (offset == half && gain == 0.5L)
        item = 1;
    else if (offset == -half && gain == 0.5L)
        item = 2;
    CheckExactlyOne(s->VertViewMenu->Items(), item);
}

} // namespace kardeno

namespace kardeno {

// ------------------------------------------------------------ commands

void HorizontalMenuClickHandler(TObject* Sender) {
    TScope* s = MenuContext.Scope;
    TTrans* t = MenuContext.Trans;
    TSpectrum* sp = MenuContext.Spectrum;
    TSettings& settings = MenuContext.Settings();
    THorizontalMenus scope = ScopeMenus(), trans = TransMenus(), spectrum = SpectrumMenus();
    // Position 0 is a command in the recorder's menu; in the other two it is a submenu whose items
    // go to SamplFreqMenuItemClickHandler. A sender that matches no branch changes nothing.
    if (trans.Holds(Sender, kSampleFrequency)) {
        MeasuringTimeCommand();
    } else if (scope.Holds(Sender, kOffset)) {
        // The oscilloscope's time base is the live settings, so its sample time is the inverse of
        // the sample frequency.
        TimeOffsetCommand(s, 1 / settings.rSampleFrequency(), settings);
    } else if (trans.Holds(Sender, kOffset)) {
        // On the record shown, whatever is set for the next one.
        TimeOffsetCommand(t, t->ShownSampleTime(), t->RecordSettings());
    } else if (spectrum.Holds(Sender, kOffset)) {
        SpectrumOffsetCommand();
    } else if (scope.Holds(Sender, kGain)) {
        // The oscilloscope's limit comes from its own scroll bar; the other two windows use
        // GraphWidthGainLimit.
        Extended max = s->SizableScrollBar1 ? s->SizableScrollBar1->rMaxGain() : 1;
        Extended gain = 0;
        if (!AskGain(s, max, settings.rHorGain(), gain)) return;
        settings.SetrHorGain(gain);
        RefreshScrollBar(s->SizableScrollBar1);
    } else if (trans.Holds(Sender, kGain)) {
        Extended gain = 0;
        if (!AskGain(t, GraphWidthGainLimit(), settings.rHorGain(), gain)) return;
        settings.SetrHorGain(gain);
        RefreshScrollBar(t->ScrollBar);
    } else if (spectrum.Holds(Sender, kGain)) {
        Extended gain = 0;
        // The spectrum has a gain of its own, so zooming it leaves the time views unchanged.
        if (!AskGain(sp, GraphWidthGainLimit(), settings.rSpectrumHorGain(), gain)) return;
        settings.SetrSpectrumHorGain(gain);
        RefreshScrollBar(sp->ScrollBar);
    }
}

void HorMouseSensMenuItemClickHandler(TObject* Sender) {
    TScope* s = MenuContext.Scope;
    if (!s) return;
    THorizontalMenus scope = ScopeMenus();
    std::vector<TMenuItem*> lists = {MenuItemAt(scope.Popup, {kMouseSensItem}),
                                     MenuItemAt(scope.Bar, {kMouseSensItem})};
    // After this the clicked copy alone carries a mark; UpdateHorMouseSensChecks sets both again
    // from the stored steps.
    int index = CheckInLists(lists, Sender);
    int32_t steps = HorMouseSensSteps(index);
    // Zero means the sender was in neither copy, and the stored sensitivity is kept.
    if (steps == 0) return;
    MenuContext.AppSettings().SetnMouseAdjustSensHor(steps);
    if (s->TriggerPosBar1) s->TriggerPosBar1->SetNumberOfSteps(steps);
}

void SamplFreqMenuItemClickHandler(TObject* Sender) {
    THorizontalMenus scope = ScopeMenus(), spectrum = SpectrumMenus();
    TMenuItem* scopePopup = MenuItemAt(scope.Popup, {kSampleFrequency});
    TMenuItem* scopeBar = MenuItemAt(scope.Bar, {kSampleFrequency});
    // Decides the dialog's owner and title, and whether a typed value is a sample frequency or a
    // bandwidth to be doubled.
    bool isScope = IsSubItemOf(Sender, scopePopup) || IsSubItemOf(Sender, scopeBar);
    std::vector<TMenuItem*> lists = {scopePopup, scopeBar,
                                     MenuItemAt(spectrum.Popup, {kSampleFrequency}),
                                     MenuItemAt(spectrum.Bar, {kSampleFrequency})};
    int index = CheckInLists(lists, Sender);
    if (index < 0) return;
    // The four submenus share one table, so the same index is marked in each.
    CheckInAll(lists, index);
    TSettings& settings = MenuContext.Settings();
    const auto& table = MenuContext.Tables().SampleFreqMenuValues;
    // A 0 entry and an index past the table both lead to the dialog.
    Extended entry = index <= table.HighIndex ? table[index].Value : 0;
    if (entry != 0) {
        // Table entries are sample frequencies for both windows; the doubling applies to typed
        // values alone.
        settings.SetrSampleFrequency(entry);
    } else {
        const TKX520* driver = MenuContext.Driver();
        Extended fmax = driver ? driver->rMaxSampleFreq : 0;
        bool doubleRate = driver && driver->bDoubleRate;
        TEntryLimits limits =
            UserSampleFrequencyLimits(!isScope, fmax, doubleRate, settings.rSampleFrequency());
        const TControl* over = isScope ? static_cast<TControl*>(MenuContext.Scope)
                                       : static_cast<TControl*>(MenuContext.Spectrum);
        TMenuDialogRequest request =
            MenuDialogRequest(TMenuDialogKind::NumberInput, AppTextN(isScope ? 9724 : 9835), over);
        request.MinValue = limits.Min;
        request.MaxValue = limits.Max;
        request.Value = limits.Initial;
        if (RunNumberDialog(request))
            settings.SetrSampleFrequency(SampleFrequencyOfEntry(!isScope, request.Value));
    }
    RefreshValueTables();
}

void RecLenMenuItemClickHandler(TObject* Sender) {
    THorizontalMenus scope = ScopeMenus(), spectrum = SpectrumMenus();
    TMenuItem* spectrumBar = MenuItemAt(spectrum.Bar, {kRecordLength});
    TMenuItem* spectrumPopup = MenuItemAt(spectrum.Popup, {kRecordLength});
    bool isSpectrum = IsSubItemOf(Sender, spectrumBar) || IsSubItemOf(Sender, spectrumPopup);
    std::vector<TMenuItem*> lists = {MenuItemAt(scope.Popup, {kRecordLength}),
                                     MenuItemAt(scope.Bar, {kRecordLength}), spectrumBar,
                                     spectrumPopup};
    TSettings& settings = MenuContext.Settings();
    // Length, offset and hold state are read before anything is written, because the padding and
    // the restored view below need the old values.
    const int32_t oldLength = settings.lRecordLength();
    const int32_t offset = settings.lHorOffset();
    const bool held = settings.amAcquisitionMode() == amHold;
    WithNotificationOff(settings, [&] {
        int index = CheckInLists(lists, Sender);
        // Leaves the body alone; notification is still switched on again.
        if (index < 0) return;
        const TMenuTables& tables = MenuContext.Tables();
        Extended entry =
            index <= tables.RecLenMenuValues.HighIndex ? tables.RecLenMenuValues[index].Value : 0;
        // The spectrum's choice: the samples after the trigger it transforms.
        Extended fft = 0;
        // A typed length leaves fft at 0, and the spectrum then takes the whole record as post
        // samples further down.
        if (entry != 0) {
            if (!isSpectrum) {
                settings.SetlRecordLength(RoundTo<int32_t>(entry));
            } else {
                // The record-length table only tells whether this is the user item; for the
                // spectrum the value itself comes from the FFT table at the same index.
                fft = index <= tables.FFTLengthMenuValues.HighIndex
                          ? tables.FFTLengthMenuValues[index].Value
                          : 0;
                // Uses the length and post samples from before the change, since their ratio sets
                // how much longer than the FFT length the record must be.
                TSpectrumRecordLength next = SpectrumRecordLength(
                    settings.lRecordLength(), settings.lPostSamples(), fft, MaxRecordLength());
                settings.SetlRecordLength(next.RecordLength);
                if (next.bPreTrigSet) {
                    settings.SetptPreTrigKind(next.PreTrigKind);
                    settings.SetrPreTrigValue(next.PreTrigValue);
                }
            }
        } else {
            const TControl* over = isSpectrum ? static_cast<TControl*>(MenuContext.Spectrum)
                                              : static_cast<TControl*>(MenuContext.Scope);
            int32_t length = 0;
            if (AskRecordLength(over, length)) settings.SetlRecordLength(length);
        }
        RefreshValueTables();
        // The part after the trigger holds the lines chosen, and the part
        // before it stays that of the record the oscilloscope beside it
        // shows (none when the spectrum measures alone).
        if (isSpectrum)
            settings.SetlPostSamples(fft > 0 && fft < settings.lRecordLength()
                                         ? static_cast<int32_t>(fft)
                                         : settings.lRecordLength());
        // A held record keeps its samples and the window's view of them: the
        // length is the next record's.
        if (held) settings.SetlHorOffset(offset);
        // Comes after the length is final, since PadRecords reads the new length from the
        // settings.
        PadRecords(oldLength, PaddedChannelCount(DriverChannels()));
        // The FFT unit reads the live settings it was given; until the
        // spectrum window gave them, these.
        TSettings* given = SpectrumInput.Setting;
        // A pointer that was already given is used as it is; the substitute lasts for the one call
        // below and is then taken back.
        if (!given) SpectrumInput.Setting = &settings;
        FFTLength = GetFFTLength();
        SpectrumInput.Setting = given;
        // Half the FFT length, and so dependent on the line above; the spectrum's offset
        // conversions and the transform below need the new value.
        SpectrumBins = FFTLength / 2;
        TSpectrum* sp = MenuContext.Spectrum;
        // In hold the record is transformed again at the new length, so this must follow the
        // update of FFTLength and SpectrumBins.
        if (sp && sp->Visible() && held) sp->ProcessNewMeasurement();
    });
}

void TransRecLenMenuItemClickHandler(TObject* Sender) {
    THorizontalMenus trans = TransMenus();
    std::vector<TMenuItem*> lists = {MenuItemAt(trans.Popup, {kRecordLength}),
                                     MenuItemAt(trans.Bar, {kRecordLength})};
    bool isTrans = IsSubItemOf(Sender, lists[0]) || IsSubItemOf(Sender, lists[1]);
    TSettings& settings = MenuContext.Settings();
    const int32_t oldLength = settings.lRecordLength();
    const int32_t offset = settings.lHorOffset();
    // The record shown keeps its samples and its view: the length is the
    // next record's.
    TTrans* t = MenuContext.Trans;
    const bool shown = t && t->HoldsRecord();
    // Padding starts beyond both the old setting and the record shown, so samples on screen are
    // not overwritten. With 1000 set, 4000 shown and 8000 chosen it starts at 4000; with 2000
    // chosen nothing is padded.
    const int32_t kept = shown ? std::max(oldLength, t->ShownRecordLength()) : oldLength;
    WithNotificationOff(settings, [&] {
        int index = CheckInLists(lists, Sender);
        if (index < 0) return;
        const auto& table = MenuContext.Tables().TransRecLenMenuValues;
        Extended entry = index <= table.HighIndex ? table[index].Value : 0;
        if (entry != 0) {
            settings.SetlRecordLength(RoundTo<int32_t>(entry));
        } else {
            int32_t length = 0;
            if (AskRecordLength(MenuContext.Trans, length)) settings.SetlRecordLength(length);
        }
        RefreshValueTables();
        // The recorder's records have no part before the trigger, so post samples follow the
        // length and must be set after it.
        if (isTrans) settings.SetlPostSamples(settings.lRecordLength());
        if (shown) settings.SetlHorOffset(offset);
        // Two references are padded here whatever the driver's channel count, unlike in
        // RecLenMenuItemClickHandler.
        PadRecords(kept, 2);
    });
}

void HorViewMenuItemClickHandler(TObject* Sender) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->HorViewMenu) return;
    TMenuItem* items = s->HorViewMenu->Items();
    UncheckAll(items);
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) item->SetChecked(true);
    for (int i = 0; i < items->Count() && i < 5; ++i) {
        if (items->Items(i) != Sender) continue;
        if (!s->TimebaseFullViewButton) return;
        // The tag gets the item's index, one less than the view number HorViewMenuPopupHandler
        // stores: the item of view 3 sets 2. It must be set before the click routine is called.
        s->TimebaseFullViewButton->SetTag(i);
        s->TimebaseFullViewButtonClick(s->TimebaseFullViewButton);
        return;
    }
}

void VertViewMenuItemClickHandler(TObject* Sender) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->VertViewMenu) return;
    // Each tag is the place before the item's own in a cycle of 1 to 4: item 0 gets 4, item 1 gets
    // 1, item 3 gets 3.
    static constexpr intptr_t tags[] = {4, 1, 2, 3};
    TMenuItem* items = s->VertViewMenu->Items();
    int index = -1;
    for (int i = 0; i < items->Count() && i < 4; ++i)
        if (items->Items(i) == Sender) index = i;
    // A sender that is not one of the first four items changes nothing.
    if (index < 0) return;
    TComponent* opener = s->VertViewMenu->PopupComponent();
    TTrans* t = MenuContext.Trans;
    for (int ch = 1; ch <= 4; ++ch) {
        TComponent* button = FullViewButton(s, ch);
        // The opener is tested first because a missing button is null too and would otherwise
        // match a missing opener.
        if (opener && opener == button) {
            button->SetTag(tags[index]);
            s->FullViewButtonClick(button);
            return;
        }
    }
    // The popup is shared with the recorder, whose buttons are searched next and answered by the
    // recorder's own click routine.
    for (int ch = 1; ch <= 4; ++ch) {
        TComponent* button = FullViewButton(t, ch);
        if (opener && opener == button) {
            button->SetTag(tags[index]);
            t->FullViewBtnClick(button);
            return;
        }
    }
    // An opener that is no full-view button acts on channel 1 of the oscilloscope.
    if (TComponent* button = FullViewButton(s, 1)) {
        button->SetTag(tags[index]);
        s->FullViewButtonClick(button);
    }
}

} // namespace kardeno
