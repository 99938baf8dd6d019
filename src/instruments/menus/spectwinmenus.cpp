// The spectrum analyzer window's menus (members of TSpectrum, declared in
// src/instruments/spectrum/spectrum.h): the bar made, built from the
// oscilloscope's popups and captioned, the check marks when a menu opens,
// its popups' commands, the forwarders to the menu routines, and the
// window-function button, which opens the window-function dialog.
#include "instruments/spectrum/spectlocal.h"
#include "instruments/spectrum/spectrum.h"

#include "core/appset.h"
#include "core/services.h"
#include "core/settings.h"
#include "instruments/menus/hndlmenu.h"
#include "instruments/menus/hndlmnu2.h"
#include "instruments/menus/menudialogs.h"
#include "instruments/menus/refmenu.h"
#include "instruments/menus/spectrummenus.h"
#include "instruments/shared/fft.h"
#include "instruments/shared/peers.h"
#include "instruments/spectrum/spectrlogic.h"
#include "menucore/menucore.h"
#include "platform/application.h"

namespace kardeno {

using namespace spectlocal;

void TSpectrum::CreateMenus() {
    CreateSpectrumMainMenu(this);
}

// Does nothing without settings or while bDFTRunning is set. The dialog starts from the present
// window function, and a cancelled dialog leaves the setting, the measurement and the controls as
// they were.
void TSpectrum::WindowButtonClick(TObject*) {
    TSettings* s = Live();
    if (!s || bDFTRunning) return;
    TMenuDialogRequest request;
    request.Kind = TMenuDialogKind::FFTWindow;
    request.Value = static_cast<int>(s->wtWindowtype());
    request.CenteredOver = this;
    if (!RunMenuDialog(request)) return;
    // The dialog hands its choice back as a number, so it is rounded to a whole one before the
    // cast, the reverse of the cast that filled the request. The setting has to be stored before
    // the measurement is processed again.
    s->SetwtWindowtype(static_cast<TWindowType>(RoundClamped(request.Value)));
    ProcessNewMeasurement();
    UpdateSpectrumControls();
}

// ------------------------------------------------------------ menus

void TSpectrum::WndProc(TMessage& Message) {
    // Windows sends this message just before a menu is shown, with the menu's handle in WParam.
    // The marks are set before the form handles the message, and the message is still passed on.
    if (Message.Msg == WM_INITMENUPOPUP)
        UpdateSpectrumMenuPopup(static_cast<HMENU>(Message.WParam));
    TForm::WndProc(Message);
}

void TSpectrum::BuildSpectrumPopupMenus() {
    // The items are appended, so a second run would double them; bMenusBuilt prevents that.
    // BuildSpectrumMainMenu works on MenuContext.Spectrum, which therefore has to be this window.
    if (bMenusBuilt || MenuContext.Spectrum != this) return;
    // The bar menu first: the popups copy its items.
    BuildSpectrumMainMenu();
    // The paths below are positions in the bar: 1 is Measure, 2 is Ch1 and 6 is Timebase.
    TMenuItem* bar = MainMenu->Items();
    // Copies of the Timebase and Ch1 menus.
    if (TMenuItem* timebase = MenuItemAt(bar, {6}))
        CopyMenuItems(HorizontalMenu, timebase, HorizontalMenu->Items());
    // One popup serves four channels. It is copied from Ch1 only, and VertMenuPopup adapts
    // captions and marks to the channel whose control opened it.
    if (TMenuItem* ch1 = MenuItemAt(bar, {2})) CopyMenuItems(VertMenu, ch1, VertMenu->Items());
    // One item per harmonics choice.
    TMenuItem* thd = MenuItemAt(THDMenu, {0});
    // Filled only while empty. Item i stands for HarmonicChoices[i], hence HighIndex + 1 items: a
    // HighIndex of 8 gives nine, numbered 0 to 8.
    if (thd && thd->Count() == 0)
        AddNewMenuItems(THDMenu, thd, HarmonicChoices.HighIndex + 1,
                        [this](TObject* sender) { THDMenuItemClick(sender); });
    // The averaging counts, as the Measure menu has them.
    if (const TMenuItem* averages = MenuItemAt(bar, {1, 9}))
        for (int i = 0; i < averages->Count(); ++i) {
            // The new item belongs to the popup but carries the Measure item's handler, so a click
            // in either place runs the same command.
            TMenuItem* item = NewMenuItem(AverageMenu, averages->Items(i)->OnClick);
            item->SetCaption(averages->Items(i)->Caption());
            AverageMenu->Items()->Add(item);
        }
    bMenusBuilt = true;
}

// Needs the built menus, since captions are set by position. The bar goes first because three of
// the popups take their texts from it.
void TSpectrum::RefreshSpectrumPopupMenus() {
    if (MenuContext.Spectrum != this) return;
    TMenuItem* bar = MainMenu->Items();
    // The bar menu's captions, then the popups' from it.
    SetSpectrumMenuCaptions();
    CopyCaptions(MenuItemAt(bar, {6}), HorizontalMenu->Items(), true);
    // The view hints after their first "|", without the popup mark.
    const int32_t views[4] = {21157, 21601, 21268, 21490};
    for (int i = 0; i < 4; ++i)
        SetCaptionAt(MenuItemAt(VertViewMenu, {i}), SpectrumViewMenuCaption(A(views[i]), A(20158)));
    CopyCaptions(MenuItemAt(bar, {2}), VertMenu->Items(), true);
    // The distortion popup's harmonics.
    SetCaptionAt(MenuItemAt(THDMenu, {0}), M(7613));
    for (int i = 0; i <= HarmonicChoices.HighIndex; ++i)
        SetCaptionAt(MenuItemAt(THDMenu, {0, i}), HarmonicChoices[i].Caption);
    // Set after the loop so that this caption wins for item 8 should the table reach that far.
    SetCaptionAt(MenuItemAt(THDMenu, {0, 8}), UserDefinedItemCaption());
    SetDisplayMenuCaptions(Display);
    // The window functions.
    for (int i = 0; i < 8; ++i)
        SetCaptionAt(MenuItemAt(WindowMenu, {i}),
                     A(WindowFunctionNameOffset(static_cast<TWindowType>(i))));
    CopyCaptions(MenuItemAt(bar, {1, 9}), AverageMenu->Items(), false);
}

// ------------------------------------------------------------ popups

void TSpectrum::HorizontalMenuPopup(TObject* Sender) {
    SpectrumHorizontalMenuPopupHandler(Sender);
}

namespace {

// The channel of the control that opened a popup among controls[1..4]; 1
// when none matches.
template <class T>
int OpenerChannel(const TPopupMenu* menu, const TBoundedArray<T*, 1, 4>& controls) {
    // Without a menu or an opener the result is 1. The null test in the loop also keeps a missing
    // opener from matching an empty control slot.
    const TComponent* opener = menu ? menu->PopupComponent() : nullptr;
    for (int k = 1; k <= 4; ++k)
        if (opener && opener == controls[k]) return k;
    return 1;
}

} // namespace

// The old mark is cleared even when there are no settings, in which case no view is marked.
void TSpectrum::VertViewMenuPopup(TObject*) {
    TMenuItem* items = VertViewMenu->Items();
    UncheckAll(items);
    const TSettings* s = Live();
    if (!s) return;
    const int ch = OpenerChannel(VertViewMenu, FullViewButtons);
    // The view is not stored but worked out from the channel's offset, gain and sensitivity. View
    // numbers start at 1 and items at 0, so view 1 marks item 0.
    const int view =
        SpectrumViewNumber(s->GetSpectrumOffset(ch), s->GetSpectrumGain(ch), s->GetSensitivity(ch));
    SetCheckedAt(MenuItemAt(items, {view - 1}), true);
}

// Unlike OpenerChannel, this has no fallback to channel 1: if none of the four buttons opened the
// popup, the click is ignored.
void TSpectrum::VertViewMenuItemClick(TObject* Sender) {
    if (bDFTRunning) return;
    const TComponent* opener = VertViewMenu->PopupComponent();
    TSpeedButton* button = nullptr;
    for (int k = 1; k <= 4; ++k)
        if (opener == FullViewButtons[k]) button = FullViewButtons[k];
    if (!button) return;
    // Tag per item position: item 0 gives 4, items 1 to 3 give 1 to 3. The tag is written before
    // the button's own click handler is called, so a menu choice takes the same path as the
    // button.
    const int tags[4] = {4, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
        if (Sender == MenuItemAt(VertViewMenu, {i})) {
            button->SetTag(tags[i]);
            FullViewButtonClick(button);
        }
}

void TSpectrum::VertMenuPopup(TObject*) {
    const TSettings* s = Live();
    TLauncherServices* svc = Svc();
    if (!s || !svc) return;
    // The channel of the axis or unit label that opened it.
    const TComponent* opener = VertMenu->PopupComponent();
    // Channel 1 applies when the opener is neither an axis nor a unit label of the display.
    int k = 1;
    for (int ch = 1; ch <= 4; ++ch)
        if (opener && (opener == Display->VerticalAxis(ch) || opener == UnitLabels[ch])) k = ch;
    // The oscilloscope's menu channel is switched along with the popup, provided there is a place
    // to store it.
    if (int32_t* channel = ScopePeerOf(ProgramScope()).MenuChannel) *channel = k;
    TMenuItem* menu = VertMenu->Items();
    // Channel k is top item k + 1 of the bar: channel 1 is item 2, channel 4 is item 5.
    const TMenuItem* source = MenuItemAt(MainMenu->Items(), {k + 1});
    // Captions of channel k.
    for (int i : {0, 5})
        if (const TMenuItem* from = MenuItemAt(source, {i}))
            SetCaptionAt(MenuItemAt(menu, {i}), from->Caption());
    // Two texts for each channel, appended to the two coupling captions. The caption is taken
    // afresh from the bar on each opening, so the additions do not pile up in the popup.
    const int32_t couplings[4][2] = {{150, 170}, {290, 310}, {430, 450}, {510, 530}};
    for (int i = 0; i < 2; ++i)
        if (const TMenuItem* from = MenuItemAt(source, {1, i}))
            SetCaptionAt(MenuItemAt(menu, {1, i}), from->Caption() + M(couplings[k - 1][i]));
    const TMenuTables& t = svc->MenuTables;
    // Input ranges.
    if (TMenuItem* ranges = MenuItemAt(menu, {0})) {
        UncheckAll(ranges);
        // With auto ranging the last item is marked. Otherwise the item whose table value equals
        // the channel's sensitivity is marked, and none if the table does not hold it.
        if (s->GetAutoRanging(k)) {
            if (ranges->Count() > 0) ranges->Items(ranges->Count() - 1)->SetChecked(true);
        } else {
            for (int i = 0; i < ranges->Count() && i <= t.SensitivityMenuValues.HighIndex; ++i)
                if (t.SensitivityMenuValues[i].Value == s->GetSensitivity(k))
                    ranges->Items(i)->SetChecked(true);
        }
    }
    // Coupling and axis type.
    SetCheckedAt(MenuItemAt(menu, {1, 0}), s->GetCoupling(k) == 0);
    // Items 0 and 1 stand for the values 0 and 1, for coupling as for axis type; with another
    // value neither is marked.
    SetCheckedAt(MenuItemAt(menu, {1, 1}), s->GetCoupling(k) == 1);
    SetCheckedAt(MenuItemAt(menu, {5, 0}), s->GetAxisType(k) == 0);
    SetCheckedAt(MenuItemAt(menu, {5, 1}), s->GetAxisType(k) == 1);
    // Units and mouse sensitivity: the first match, else the last item.
    CheckFirstMatch(MenuItemAt(menu, {6}), [&](int i) {
        // The index is tested first because the menu may have more items than the table has
        // entries. The same order is needed in the other matches below.
        return i <= t.UnitsMenuTexts.HighIndex && t.UnitsMenuTexts[i].Units == s->GetUnits(k);
    });
    if (const TApplicationSettings* as = AppSet())
        CheckFirstMatch(MenuItemAt(menu, {10}), [&](int i) {
            return i <= t.MouseSensMenuValues.HighIndex &&
                   t.MouseSensMenuValues[i].Value == as->GetnMouseAdjustSensCh(k);
        });
}

void TSpectrum::THDMenuPopup(TObject*) {
    const TSettings* s = Live();
    if (!s) return;
    // A number of harmonics that the table does not hold ends up at the last item.
    CheckFirstMatch(MenuItemAt(THDMenu, {0}), [&](int i) {
        return i <= HarmonicChoices.HighIndex &&
               RoundClamped(HarmonicChoices[i].Value) == s->nNrHarmonics();
    });
}

// Serves two lists with the same order, the popup's and Measure's item 14. Both are cleared and
// the clicked item is marked, so the one mark left gives the position in HarmonicChoices,
// whichever list was used.
void TSpectrum::THDMenuItemClick(TObject* Sender) {
    TSettings* s = Live();
    if (!s || bDFTRunning) return;
    TMenuItem* popup = MenuItemAt(THDMenu, {0});
    TMenuItem* measure = MenuItemAt(MainMenu->Items(), {1, 14});
    UncheckAll(popup);
    UncheckAll(measure);
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) item->SetChecked(true);
    int i = -1;
    for (const TMenuItem* list : {popup, measure})
        for (int k = 0; list && k < list->Count() && i < 0; ++k)
            if (list->Items(k)->Checked()) i = k;
    // No mark was found, because the sender is in neither list, or the position lies beyond the
    // table.
    if (i < 0 || i > HarmonicChoices.HighIndex) return;
    const int32_t count = RoundClamped(HarmonicChoices[i].Value);
    // A table value other than 0 is the number itself and is stored at once. A 0 asks for a number
    // from 2 to 100, and cancelling keeps the old one.
    if (count != 0) {
        s->SetnNrHarmonics(count);
        return;
    }
    TMenuDialogRequest request;
    request.Kind = TMenuDialogKind::NumberInput;
    request.Prompt = A(19048);
    request.bFloat = false;
    request.bSpinner = false;
    request.MinValue = 2;
    request.MaxValue = 100;
    request.Value = s->nNrHarmonics();
    request.CenteredOver = this;
    if (RunMenuDialog(request)) s->SetnNrHarmonics(RoundClamped(request.Value));
}

void TSpectrum::WindowMenuPopup(TObject*) {
    const TSettings* s = Live();
    if (!s) return;
    const int type = static_cast<int>(s->wtWindowtype());
    // The popup has eight window functions, at positions 0 to 7. A higher type is passed as -1,
    // which names no item.
    CheckExactlyOne(WindowMenu->Items(), type <= 7 ? type : -1);
}

void TSpectrum::WindowMenuItemClick(TObject* Sender) {
    TSettings* s = Live();
    if (!s || bDFTRunning) return;
    TMenuItem* items = WindowMenu->Items();
    UncheckAll(items);
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) item->SetChecked(true);
    // The position of the marked item is cast straight to TWindowType, so the items must stay in
    // the order of that type, as their captions do in RefreshSpectrumPopupMenus.
    for (int i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Checked()) {
            s->SetwtWindowtype(static_cast<TWindowType>(i));
            break;
        }
}

void TSpectrum::AverageMenuPopup(TObject*) {
    const TSettings* s = Live();
    if (!s) return;
    // The averaging setting is used as a position in the list, not as a count: a value of 3 marks
    // the fourth item.
    CheckExactlyOne(AverageMenu->Items(), s->nFFTAveragingNumber());
}

// The members from here on only pass the sender along; what these clicks do is decided in the
// routines they call.
void TSpectrum::AverageMenuClick(TObject* Sender) {
    SpectrumAverageMenuClickHandler(Sender);
}
void TSpectrum::THDPresentMenuItemClick(TObject* Sender) {
    ThdPresentMenuItemClickHandler(Sender);
}
void TSpectrum::AxisTypeMenuClick(TObject* Sender) {
    SpectrumAxisTypeMenuClickHandler(Sender);
}
void TSpectrum::HorAxisTypeMenuClick(TObject* Sender) {
    SpectrumHorAxisTypeClickHandler(Sender);
}
void TSpectrum::LogRangeMenuClick(TObject* Sender) {
    SpectrumLogRangeMenuClickHandler(Sender);
}
void TSpectrum::InterpolationMenuClick(TObject* Sender) {
    SpectrumInterpolationMenuClickHandler(Sender);
}

} // namespace kardeno
