/*
 * Keeps the spectrum analyzer's menus in step with the settings and carries out the help,
 * settings, axis type and THD commands of the instrument menus. When a submenu opens, its window
 * handle is turned into a path of item positions, and the path selects which marks and enabled
 * states are recomputed. Clicks go the other way: the clicked item is compared with the items at
 * fixed positions of the bars, and a match changes the settings and, where needed, the displays.
 * Both directions share the windows, settings and driver held by MenuContext, and both depend on
 * the menus keeping their item order.
 */
#include "instruments/menus/hndlmnu2.h"

#include "components/graph.h"
#include "dialogs/comment.h"
#include "dialogs/compdisp.h"
#include "driver/adkx520.h"
#include "instruments/files/fileio.h"
#include "instruments/menus/cursmenu.h"
#include "instruments/menus/hndlmenu.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/fft.h"
#include "instruments/spectrum/spectrum.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/buttons.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/scopeexit.h"

#include <cmath>
#include <vector>

namespace kardeno {

namespace {

// The spectrum bar's items.
enum : int {
    kFile = 0,
    kMeasure = 1,
    // Channels 1 to 4 occupy items 2 to 5, up to kHorizontal, so channel ch sits at kChannel1 + ch
    // - 1.
    kChannel1 = 2,
    kHorizontal = 6,
    kCursors = 7,
    kReferences = 8,
    kSettings = 9,
};

// The channel is kept in the oscilloscope even when a spectrum menu chose it, because the channel
// commands read it there. Without an oscilloscope the choice is dropped.
void SetMenuChannel(int ch) {
    if (MenuContext.Scope) MenuContext.Scope->MenuChannel = ch;
}

// With up to two channels, items 0, 1 and 4 form one exclusive choice; with more, items 0 to 3 are
// independent marks, one per channel, and item 4 is hidden. A missing driver counts as two
// channels.
void CheckMeasure(TMenuItem* menu) {
    const TSettings& settings = MenuContext.Settings();
    const TKX520* driver = MenuContext.Driver();
    int channels = driver ? driver->nChannels : 2;
    if (channels <= 2) {
        SetVisibleAt(MenuItemAt(menu, {4}), true);
        int item = -1;
        switch (settings.mMeasureMode()) {
        case mCh1:
            item = 0;
            break;
        case mCh2:
            item = 1;
            break;
        // XY measures both channels too, so it shares the mark of the two-channel item.
        case mCh12:
        case mXY:
            item = 4;
            break;
        default:
            break;
        }
        // A mode without a case above leaves item at -1, and the marks stay as they were.
        if (item >= 0)
            for (int i : {0, 1, 4})
                SetCheckedAt(MenuItemAt(menu, {i}), i == item);
    } else {
        for (int ch = 1; ch <= 4; ++ch)
            SetCheckedAt(MenuItemAt(menu, {ch - 1}), MenuContext.ChannelInMeasureMode(ch));
        SetVisibleAt(MenuItemAt(menu, {4}), false);
    }
    SetCheckedAt(MenuItemAt(menu, {11}), settings.bFFTMaxValues());
    SetCheckedAt(MenuItemAt(menu, {17}), settings.bIsolateHarmonics());
}

// Reads the spectrum window without testing it, so call this only while MenuContext.Spectrum is
// set; UpdateSpectrumMenuPopup returns early otherwise. The index is tested against HighIndex
// before the choice is read, since the menu may hold more items than the list. Choices are stored
// as floating-point values and rounded before they are compared with the whole count.
void CheckHarmonics(TMenuItem* menu) {
    const TSpectrum* f = MenuContext.Spectrum;
    int32_t count = MenuContext.Settings().nNrHarmonics();
    CheckFirstMatch(
        menu,
        [&](int i) {
            return i <= f->HarmonicChoices.HighIndex &&
                   std::llround(f->HarmonicChoices[i].Value) == count;
        },
        8);
}

void CheckSpectrumSampleFrequency(TMenuItem* menu) {
    const auto& table = MenuContext.Tables().SampleFreqMenuValues;
    Extended fs = MenuContext.Settings().rSampleFrequency();
    CheckFirstMatch(
        menu, [&](int i) { return ValueAt(table, i, fs); }, UserItem(table, 0));
}

void CheckFFTLength(TMenuItem* menu) {
    const auto& table = MenuContext.Tables().FFTLengthMenuValues;
    // The length comes from the global FFTLength, not from the settings as the other marks do.
    Extended length = FFTLength;
    CheckFirstMatch(menu, [&](int i) { return ValueAt(table, i, length); });
}

void CheckAxisType(TMenuItem* menu) {
    TSpectrumAxisType type = MenuContext.Settings().atSpectrumHorAxisType();
    // The enum's value doubles as the item's position, so the axis types and the submenu must keep
    // the same order. A value above atThirdOctaves leaves the marks alone.
    if (type <= atThirdOctaves) CheckExactlyOne(menu, static_cast<int>(type));
}

} // namespace

// Each axis type has a least transform length, and shorter lengths are disabled. With octaves 1024
// is off and 2048 on; with third octaves 4096 is off and 8192 on. Linear and logarithmic axes have
// a least of 0, which admits every length in the table. The menu passed is either the bar's
// horizontal item or the root of the horizontal popup, as both have the same layout.
void EnableSpectrumHorizontalItems(TMenuItem* menu) {
    if (!menu) return;
    TSpectrumAxisType type = MenuContext.Settings().atSpectrumHorAxisType();
    Extended least = 0;
    switch (type) {
    case atLinear:
    case atLogarithmic:
        least = 0;
        break;
    case atOctaves:
        least = 2048;
        break;
    case atThirdOctaves:
        least = 8192;
        break;
    default:
        return;
    }
    // The sample frequency can be chosen only on linear and logarithmic axes;
    // SpectrumHorAxisTypeClickHandler sets a fixed one for the octave axes.
    SetEnabledAt(MenuItemAt(menu, {0}), least == 0);
    const auto& table = MenuContext.Tables().FFTLengthMenuValues;
    TMenuItem* lengths = MenuItemAt(menu, {1});
    // Items past the end of the table are disabled on every axis, and the index test must come
    // first to keep the read in range. A missing length submenu ends the loop at once.
    for (int i = 0; lengths && i < lengths->Count(); ++i)
        lengths->Items(i)->SetEnabled(i <= table.HighIndex && table[i].Value >= least);
}

void UpdateSpectrumMenuPopup(HMENU handle) {
    TSpectrum* f = MenuContext.Spectrum;
    if (!f || !f->MainMenu) return;
    TMenuItem* bar = f->MainMenu->Items();
    // Stands before the handle lookup so that the print item is updated whichever submenu opens.
    SetEnabledAt(MenuItemAt(bar, {kFile, 9}), MenuContext.bPrinterPresent());

    std::vector<int> path = HandlePath(bar, handle);
    // Only the bar's own submenus (one position) and those directly below them (two positions) are
    // handled; an unknown handle or a deeper one ends here.
    if (path.empty() || path.size() > 2) return;
    TMenuItem* menu = MenuItemAt(bar, std::span<const int>(path));
    const TSettings& settings = MenuContext.Settings();
    const TApplicationSettings& app = MenuContext.AppSettings();
    const TKX520* driver = MenuContext.Driver();
    int channels = driver ? driver->nChannels : 2;
    int top = path[0];
    // Top item 2 gives channel 1 and item 5 gives channel 4. Items 1 and 6 give 0 and 5, which the
    // range test below rejects, so other menus are not taken for a channel.
    int ch = top - kChannel1 + 1; // a channel menu's channel
    // Channels the driver does not have are excluded: with two channels, top item 4 gives channel
    // 3 and its menus are ignored.
    bool channelMenu = ch >= 1 && ch <= 4 && ch <= channels;

    if (path.size() == 1) {
        switch (top) {
        case kMeasure:
            CheckMeasure(menu);
            break;
        case kHorizontal:
            EnableSpectrumHorizontalItems(menu);
            break;
        case kCursors:
            CheckExactlyOne(menu, CursorItem(settings.ctSpectrumCursorType()));
            break;
        case kReferences:
            // References 1 to 4 sit at items 2 to 5, hence n + 1.
            for (int n = 1; n <= 4; ++n)
                SetCheckedAt(MenuItemAt(menu, {n + 1}), MenuContext.ReferenceInReferenceMode(n));
            SetEnabledAt(MenuItemAt(menu, {6}), MenuContext.ReferencesFromFile());
            SetCheckedAt(MenuItemAt(menu, {7}), settings.bScaleReferences());
            break;
        default:
            // Opening a channel's menu already stores its channel, so commands that act on
            // MenuChannel address the channel last opened.
            if (channelMenu) SetMenuChannel(ch);
            break;
        }
        return;
    }

    int sub = path[1];
    if (top == kFile && sub == 3) {
        CheckFileType(menu);
    } else if (top == kFile && sub == 4) {
        CheckReadMode(menu);
    } else if (top == kMeasure && sub == 9) {
        // The averaging setting is itself an item position, so it is used without a table lookup.
        CheckExactlyOne(menu, settings.nFFTAveragingNumber());
    } else if (top == kMeasure && sub == 14) {
        CheckHarmonics(menu);
    } else if (top == kMeasure && sub == 15) {
        bool dB = settings.THDPresentation() == tpdB;
        SetCheckedAt(MenuItemAt(menu, {0}), dB);
        SetCheckedAt(MenuItemAt(menu, {1}), !dB);
    } else if (channelMenu) {
        switch (sub) {
        case 0:
            SetMenuChannel(ch);
            CheckInputRange(menu, ch);
            break;
        case 1:
            SetMenuChannel(ch);
            CheckCoupling(menu, ch);
            break;
        case 5: {
            SetMenuChannel(ch);
            uint8_t type = settings.GetAxisType(ch);
            // Only types 0 and 1 have an item; with a higher value both marks stay as they are.
            if (type <= 1) {
                SetCheckedAt(MenuItemAt(menu, {0}), type == 0);
                SetCheckedAt(MenuItemAt(menu, {1}), type == 1);
            }
            break;
        }
        case 6:
            CheckUnits(menu, ch);
            break;
        case 10:
            SetMenuChannel(ch);
            CheckMouseSens(menu, ch);
            break;
        default:
            break;
        }
    } else if (top == kHorizontal && sub == 0) {
        CheckSpectrumSampleFrequency(menu);
    } else if (top == kHorizontal && sub == 1) {
        CheckFFTLength(menu);
    } else if (top == kHorizontal && sub == 5) {
        CheckAxisType(menu);
    } else if (top == kSettings && sub == 3) {
        SetCheckedAt(MenuItemAt(menu, {0}), app.bRealisticLogRange());
        SetCheckedAt(MenuItemAt(menu, {1}), !app.bRealisticLogRange());
    } else if (top == kSettings && sub == 4) {
        TInterpolationType type = app.itSpectrumInterpolation();
        // This submenu is marked for step and linear only; another interpolation type leaves its
        // marks unchanged.
        if (type == itStep || type == itLinear) CheckExactlyOne(menu, type == itStep ? 0 : 1);
    }
}

// The popup repeats the layout of the bar's horizontal menu: sample frequency at 0, lengths at 1,
// axis type at 5. It has no handle to select by, so all three submenus are brought up to date in
// one go when it opens.
void SpectrumHorizontalMenuPopupHandler(TObject* Sender) {
    auto* popup = dynamic_cast<TPopupMenu*>(Sender);
    if (!popup || !MenuContext.Spectrum) return;
    TMenuItem* items = popup->Items();
    EnableSpectrumHorizontalItems(items);
    CheckSpectrumSampleFrequency(MenuItemAt(items, {0}));
    CheckFFTLength(MenuItemAt(items, {1}));
    CheckAxisType(MenuItemAt(items, {5}));
}

// ------------------------------------------------------------ help and settings

namespace {

// The scope's and the recorder's Help and Settings items.
enum : int {
    kScopeSettings = 11,
    kScopeHelp = 12,
    kSpectrumHelp = 10,
};

// Gives null when the window or its menu does not exist. Together with Is, this lets the click
// handlers compare a Sender with the items of all three windows without first testing which are
// open.
TMenuItem* ScopeBar(std::initializer_list<int> path) {
    TScope* s = MenuContext.Scope;
    return s && s->MainMenu ? MenuItemAt(s->MainMenu, path) : nullptr;
}
TMenuItem* TransBar(std::initializer_list<int> path) {
    TTrans* t = MenuContext.Trans;
    return t && t->MainMenu ? MenuItemAt(t->MainMenu, path) : nullptr;
}
TMenuItem* SpectrumBar(std::initializer_list<int> path) {
    TSpectrum* f = MenuContext.Spectrum;
    return f && f->MainMenu ? MenuItemAt(f->MainMenu, path) : nullptr;
}

// Two nulls do not match. Without these tests a null Sender would equal the item of a window that
// is not there, and the handlers would go on to use that window.
bool Is(const TObject* sender, const TMenuItem* item) {
    return sender && item && sender == item;
}

// The window that owns the clicked menu: the item's owner, or its owner's
// owner when that is a menu.
TControl* OwnerWindow(TObject* sender) {
    auto* item = dynamic_cast<TComponent*>(sender);
    if (!item) return nullptr;
    TComponent* owner = item->Owner();
    // An item may belong to its menu instead of the window, which takes one more step up. A null
    // owner fails both casts, and the result is then null.
    if (dynamic_cast<TMenu*>(owner)) owner = owner->Owner();
    return dynamic_cast<TControl*>(owner);
}

void ShowAboutBox(TObject* sender) {
    TLauncherServices& launcher = MenuContext.Launcher();
    TForm* main = launcher.LauncherForm();
    const TFormStyle style = main ? main->FormStyle() : fsNormal;
    if (main) main->SetFormStyle(fsNormal);
    // The launcher's form style is normal only while the box is shown. The guard puts the old
    // style back on leaving the function, also when the dialog throws, so it has to be created
    // before RunMenuDialog.
    TAtExit restore{[main, style] {
        if (main) main->SetFormStyle(style);
    }};
    TMenuDialogRequest request;
    request.Kind = TMenuDialogKind::AboutBox;
    request.CenteredOver = OwnerWindow(sender);
    // The instruments go on measuring behind it.
    RunMenuDialog(request);
}

// Returns a reference into the given settings, so assigning through it changes them in place. A
// device other than recorder and spectrum gets the oscilloscope's lines.
TCommentLines& CommentsOf(TSettings& settings, TDeviceType device) {
    switch (device) {
    case dtTrans:
        return settings.sTransComment();
    case dtSpectrum:
        return settings.sSpectrumComment();
    default:
        return settings.sScopeComment();
    }
}

void EditTitleComment(TDeviceType device, TForm* window) {
    TSettings& live = MenuContext.Settings();
    TCommentLines& lines = CommentsOf(live, device);
    TMenuDialogRequest request;
    request.Kind = TMenuDialogKind::CommentInput;
    request.Prompt = AppTextN(13054);
    request.Lines = {lines[1], lines[2], lines[3]};
    request.CenteredOver = window;
    if (!RunMenuDialog(request)) return;
    // Lines the dialog did not return are emptied: with two returned, i = 3 tests 2 < 2 and stores
    // an empty string. Longer lines are cut to CommentLineLength.
    for (int i = 1; i <= 3; ++i)
        lines[i] = i - 1 < static_cast<int>(request.Lines.size())
                       ? JoinCut(request.Lines[i - 1], "", CommentLineLength)
                       : "";
    // Outside continuous acquisition the measured settings are a separate set that would otherwise
    // keep the old comment, so they get the same lines.
    if (live.amAcquisitionMode() != amContinuous)
        CommentsOf(MenuContext.MeasuredSettings(), device) = lines;
    // The lines go into the measurement settings file of the data file the
    // window shows.
    TLauncherServices& launcher = MenuContext.Launcher();
    const int kind = static_cast<int>(device);
    // The device number indexes ShownDataFiles, so its range is tested before the read. An empty
    // name means there is no data file to write beside, and the comment then stays in the settings
    // only.
    if (kind < 1 || kind > 4 || launcher.ShownDataFiles[kind].empty()) return;
    const std::string name = CommentFileName(launcher.ShownDataFiles[kind], AppTextN(5424));
    if (!live.WriteComments(name, device)) ShowWriteFailure(name, TFailReason::Other);
}

// Rise-time marks of scope and recorder, from either item: the setting
// flips, both items and both displays follow it.
void ToggleRiseTime() {
    // Scope and recorder share one setting, so the new state is computed once and then applied to
    // both, not toggled in each.
    TSettings& settings = MenuContext.Settings();
    const bool show = !settings.bScopeShowRiseTime();
    settings.SetbScopeShowRiseTime(show);
    SetCheckedAt(ScopeBar({kScopeSettings, 2}), show);
    SetCheckedAt(TransBar({kScopeSettings, 2}), show);
    for (TCompleteDisplay* display : {MenuContext.Scope ? MenuContext.Scope->Display : nullptr,
                                      MenuContext.Trans ? MenuContext.Trans->Display : nullptr}) {
        if (!display) continue;
        // The flag goes to the graph before the refresh, which would otherwise draw with the old
        // state.
        if (display->GraphDisplay) display->GraphDisplay->SetbShowRiseTime(show);
        display->RefreshDisplay();
    }
}

void ChooseFFTWindow() {
    TSpectrum* f = MenuContext.Spectrum;
    TMenuDialogRequest request;
    request.Kind = TMenuDialogKind::FFTWindow;
    request.Value = MenuContext.Settings().wtWindowtype();
    request.CenteredOver = f;
    if (!RunMenuDialog(request)) return;
    // The request carries the window type as a number in Value, so it is rounded back to the enum.
    // The setting is stored even with no spectrum window; only the recalculation needs one.
    MenuContext.Settings().SetwtWindowtype(static_cast<TWindowType>(std::lround(request.Value)));
    if (f) {
        f->ProcessNewMeasurement();
        f->UpdateSpectrumControls();
    }
}

// Interpolation item k (0 step, 1 linear, 2 quadratic): the button is down
// for linear and quadratic, which its Tag then holds.
TInterpolationType SetInterpolationButton(TSpeedButton* button, int k) {
    // Relies on step, linear and quadratic having consecutive enum values in the order of the
    // items: k = 2 gives itStep + 2.
    const auto type = static_cast<TInterpolationType>(itStep + k);
    if (button) {
        button->SetDown(type != itStep);
        // Step leaves the Tag alone, so the button still holds the last linear or quadratic choice
        // while it is up.
        if (type != itStep) button->SetTag(type);
    }
    return type;
}

} // namespace

void HelpMenuItemClickHandler(TObject* Sender) {
    if (Is(Sender, ScopeBar({kScopeHelp, 0}))) {
        Application.HelpJump("OscilloscopeTag");
    } else if (Is(Sender, TransBar({kScopeHelp, 0}))) {
        Application.HelpJump("TransientRecorderTag");
    } else if (Is(Sender, SpectrumBar({kSpectrumHelp, 0}))) {
        Application.HelpJump("SpectrumAnalyzerTag");
    } else if (Is(Sender, ScopeBar({kScopeHelp, 2})) || Is(Sender, TransBar({kScopeHelp, 2})) ||
               Is(Sender, SpectrumBar({kSpectrumHelp, 2}))) {
        ShowAboutBox(Sender);
    }
}

// The tests are independent, but a Sender is a single item, so at most one of them matches. A
// match also proves that the window exists, since the bar functions give null without it; that is
// why s, t and f are used here untested.
void SettingsMenuItemClickHandler(TObject* Sender) {
    TScope* s = MenuContext.Scope;
    TTrans* t = MenuContext.Trans;
    TSpectrum* f = MenuContext.Spectrum;
    if (Is(Sender, ScopeBar({kScopeSettings, 0}))) EditTitleComment(dtScope, s);
    if (Is(Sender, TransBar({kScopeSettings, 0}))) EditTitleComment(dtTrans, t);
    if (Is(Sender, SpectrumBar({kSettings, 0}))) EditTitleComment(dtSpectrum, f);
    if (Is(Sender, ScopeBar({kScopeSettings, 1}))) s->CommentButtonClick(Sender);
    if (Is(Sender, TransBar({kScopeSettings, 1}))) t->CommentButtonClick(Sender);
    if (Is(Sender, SpectrumBar({kSettings, 1}))) f->CommentButtonClick(Sender);
    if (Is(Sender, ScopeBar({kScopeSettings, 2})) || Is(Sender, TransBar({kScopeSettings, 2})))
        ToggleRiseTime();
    if (Is(Sender, SpectrumBar({kSettings, 2}))) ChooseFFTWindow();
    for (int k = 0; k <= 2; ++k) {
        if (Is(Sender, ScopeBar({kScopeSettings, 3, k}))) {
            // The argument is evaluated first: the button is brought into line, and the type it
            // returns is then stored. The redraw follows so that it uses the new setting.
            MenuContext.AppSettings().SetitScopeInterpolation(
                SetInterpolationButton(s->InterpolationButton, k));
            s->DrawMeasurement();
        }
        if (Is(Sender, TransBar({kScopeSettings, 4, k}))) {
            MenuContext.AppSettings().SetitTransInterpolation(
                SetInterpolationButton(t->InterpolationButton, k));
            t->DrawSignals();
        }
    }
    // Scope [11][4], spectrum [9][5] and recorder [11][5] have no effect.
}

} // namespace kardeno

namespace kardeno {

// The same command sits in the bar and in the horizontal popup; k becomes the axis item 0 to 3
// from whichever holds the Sender, or -1 when neither does.
void SpectrumHorAxisTypeClickHandler(TObject* Sender) {
    TSpectrum* sp = MenuContext.Spectrum;
    if (!sp) return;
    TSettings& settings = MenuContext.Settings();
    int k = -1;
    for (int i = 0; i <= 3 && k < 0; ++i)
        if (IsItemAt(Sender, sp->MainMenu, {kHorizontal, 5, i}) ||
            (sp->HorizontalMenu && IsItemAt(Sender, sp->HorizontalMenu, {5, i})))
            k = i;
    const bool bands = k >= 2;
    // Has to be read before the switch below overwrites the axis type. It keeps a change between
    // the two octave axes from replacing the saved user time base with the octave one.
    const bool hadBands = settings.atSpectrumHorAxisType() == atOctaves ||
                          settings.atSpectrumHorAxisType() == atThirdOctaves;
    // The octave axes set their own time base; the user's is kept for the
    // way back to a linear or logarithmic axis.
    if (k >= 0 && bands && !hadBands)
        sp->TimeBaseBeforeBands =
            TSpectrum::TTimeBaseBeforeBands{settings.rSampleFrequency(), settings.lRecordLength()};
    switch (k) {
    case 0:
        settings.SetatSpectrumHorAxisType(atLinear);
        break;
    case 1:
        settings.SetatSpectrumHorAxisType(atLogarithmic);
        break;
    case 2:
        settings.SetatSpectrumHorAxisType(atOctaves);
        // Octaves only raise a record that is too short: 1024 becomes 2048, while 4096 stays.
        // Third octaves always set 8192, the one minimum EnableSpectrumHorizontalItems allows
        // there.
        if (settings.lRecordLength() < 2048) settings.SetlRecordLength(2048);
        settings.SetrSampleFrequency(45254);
        break;
    case 3:
        settings.SetatSpectrumHorAxisType(atThirdOctaves);
        settings.SetlRecordLength(8192);
        settings.SetrSampleFrequency(45254);
        break;
    default:
        break;
    }
    // A user at length 1024 who goes from linear to third octaves (8192), then octaves (still
    // 8192) and back to linear gets 1024 again. With nothing saved, as when the settings already
    // held an octave axis, the time base stays as it is. The reset makes the next change to an
    // octave axis save afresh.
    if (k >= 0 && !bands && hadBands && sp->TimeBaseBeforeBands) {
        settings.SetrSampleFrequency(sp->TimeBaseBeforeBands->SampleFrequency);
        settings.SetlRecordLength(sp->TimeBaseBeforeBands->RecordLength);
        sp->TimeBaseBeforeBands.reset();
    }
    // The spectrum transforms the whole record, as its record length list
    // sets it: the length keys step from there.
    if (k >= 0) settings.SetlPostSamples(settings.lRecordLength());
    // The lengths and sample frequencies the new axis allows, at once: the
    // length keys click the menu bar's items, and the menus that offered the
    // axis were enabled for the one before.
    if (k >= 0) {
        EnableSpectrumHorizontalItems(MenuItemAt(sp->MainMenu, {kHorizontal}));
        if (sp->HorizontalMenu) EnableSpectrumHorizontalItems(sp->HorizontalMenu->Items());
    }
    // In hold the record already measured is processed again, so the new axis shows without
    // waiting for another measurement.
    if (settings.amAcquisitionMode() == amHold) sp->ProcessNewMeasurement();
}

// Only the setting changes here; the two marks follow in UpdateSpectrumMenuPopup when the submenu
// next opens.
void ThdPresentMenuItemClickHandler(TObject* Sender) {
    TSpectrum* sp = MenuContext.Spectrum;
    if (!sp) return;
    if (IsItemAt(Sender, sp->MainMenu, {kMeasure, 15, 0}))
        MenuContext.Settings().SetTHDPresentation(tpdB);
    else if (IsItemAt(Sender, sp->MainMenu, {kMeasure, 15, 1}))
        MenuContext.Settings().SetTHDPresentation(tpPercentage);
}

} // namespace kardeno
