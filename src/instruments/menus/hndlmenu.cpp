/*
 * Carries out the commands of the file, measure, envelope and channel menus, and sets the check
 * marks when those menus open. The same command can sit in a popup and in several windows' bars,
 * so a click handler first searches these menus for Sender, which yields the window, the position
 * and, for channel commands, the channel. It then writes the settings or calls the window, driver
 * or launcher. A popup's position does not tell the channel, so the handler that opens it leaves
 * the channel in the scope's MenuChannel for the click to read. Numbers and texts are asked for
 * through RunMenuDialog, which fills the caller's request on OK.
 */
#include "instruments/menus/hndlmenu.h"

#include "components/graph.h"
#include "components/vertaxis.h"
#include "dialogs/about.h"
#include "dialogs/comment.h"
#include "dialogs/compdisp.h"
#include "dialogs/numinput.h"
#include "dialogs/strinput.h"
#include "driver/adkx520.h"
#include "instruments/files/autodsk.h"
#include "instruments/files/fileio.h"
#include "instruments/files/hardcopy.h"
#include "instruments/files/setfiles.h"
#include "instruments/menus/cursmenu.h"
#include "instruments/menus/hormenu.h"
#include "instruments/menus/trigmenu.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/spectrum/fftwin.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"
#include "platform/dialogs.h"
#include "platform/filelisting.h"
#include "platform/scopeexit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kardeno {

namespace {

// The scope bar's items.
enum : int {
    kFile = 0,
    kMeasure = 1,
    // Positions 2 to 5 are the menus of channels 1 to 4, so channel ch sits at kChannel1 + ch - 1.
    kChannel1 = 2,
    kHorizontal = 6,
    kTrigger = 7,
    kCursors = 8,
    kMath = 9,
    kReferences = 10,
    kSettings = 11,
};

// Positions inside a channel menu (bar item and popup alike).
enum : int {
    kRange = 0,
    kCoupling = 1,
    // In the spectrum's channel menus this position holds the axis type instead, which is why
    // InvertMenuClickHandler and SpectrumAxisTypeMenuClickHandler search different windows.
    kInvert = 5,
    kUnits = 6,
    kMouseSens = 10,
    kShowChannel = 12,
};

// Ticks the on/off pair and the count list. The bar opens these as two separate submenus and
// passes null for the other one; the popup passes both.
void CheckEnvelope(TMenuItem* mode, TMenuItem* counts) {
    const TSettings& settings = MenuContext.Settings();
    SetCheckedAt(MenuItemAt(mode, {0}), settings.bEnvelopeMode());
    SetCheckedAt(MenuItemAt(mode, {1}), !settings.bEnvelopeMode());
    if (!counts) return;
    UncheckAll(counts);
    const auto& table = MenuContext.Tables().EnvelopeMenuValues;
    // Stops at the first match, so two equal table values still give one tick; a number missing
    // from the table gives none.
    for (int i = 0; i < counts->Count(); ++i)
        if (ValueAt(table, i, settings.nEnvelopeNumber())) {
            counts->Items(i)->SetChecked(true);
            break;
        }
}

void CheckMeasure(TMenuItem* menu) {
    const TSettings& settings = MenuContext.Settings();
    const TKX520* driver = MenuContext.Driver();
    // Without a driver the menu is ticked as for a two-channel instrument.
    int channels = driver ? driver->nChannels : 2;
    // Items 0 to 3 are the single channels, 4 is channels 1 and 2 together and 5 is XY.
    bool marks[6] = {};
    switch (settings.mMeasureMode()) {
    case mCh12:
        // With more than two channels the items are separate toggles, so both channels get a tick;
        // with two they are exclusive choices and the combined item gets it.
        if (channels > 2)
            marks[0] = marks[1] = true;
        else
            marks[4] = true;
        break;
    case mXY:
        marks[5] = true;
        break;
    default:
        for (int ch = 1; ch <= 4; ++ch)
            marks[ch - 1] = MenuContext.ChannelInMeasureMode(ch);
        break;
    }
    for (int i = 0; i < 6; ++i)
        SetCheckedAt(MenuItemAt(menu, {i}), marks[i]);
    SetCheckedAt(MenuItemAt(menu, {16}), settings.bScopeAutoStart());
}

// Opening the menu also records its channel in MenuChannel, besides ticking the show item.
void UpdateChannelMenu(TScope* s, TMenuItem* menu, int ch) {
    s->MenuChannel = ch;
    SetCheckedAt(MenuItemAt(menu, {kShowChannel}), MenuContext.Settings().GetShowChannel(ch));
}

} // namespace

void CheckInputRange(TMenuItem* menu, int ch) {
    const TSettings& settings = MenuContext.Settings();
    if (!menu) return;
    // Automatic ranging hides which fixed range is in use: the last item, the automatic one, is
    // ticked and the table is not consulted.
    if (settings.GetAutoRanging(ch)) {
        CheckExactlyOne(menu, menu->Count() - 1);
        return;
    }
    const auto& table = MenuContext.Tables().SensitivityMenuValues;
    Extended sensitivity = settings.GetSensitivity(ch);
    CheckFirstMatch(menu, [&](int i) { return ValueAt(table, i, sensitivity); });
}

void CheckUnits(TMenuItem* menu, int ch) {
    const auto& table = MenuContext.Tables().UnitsMenuTexts;
    const std::string& units = MenuContext.Settings().GetUnits(ch);
    CheckFirstMatch(menu, [&](int i) {
        // The bounds test comes first because the menu can hold items beyond the table, and
        // indexing the table with those must not happen.
        return i >= table.LowIndex && i <= table.HighIndex && table[i].Units == units;
    });
}

void CheckMouseSens(TMenuItem* menu, int ch) {
    const auto& table = MenuContext.Tables().MouseSensMenuValues;
    // The step count comes from the application settings, unlike range and units, which belong to
    // the measurement settings.
    Extended steps = MenuContext.AppSettings().GetnMouseAdjustSensCh(ch);
    CheckFirstMatch(menu, [&](int i) { return ValueAt(table, i, steps); });
}

// Value 0 ticks the first item and other values the second, matching what CouplingMenuClickHandler
// stores.
void CheckCoupling(TMenuItem* menu, int ch) {
    bool ac = MenuContext.Settings().GetCoupling(ch) == 0;
    SetCheckedAt(MenuItemAt(menu, {0}), ac);
    SetCheckedAt(MenuItemAt(menu, {1}), !ac);
}

void CheckInvert(TMenuItem* menu, int ch) {
    bool inverted = MenuContext.Settings().GetInvert(ch);
    SetCheckedAt(MenuItemAt(menu, {0}), inverted);
    SetCheckedAt(MenuItemAt(menu, {1}), !inverted);
}

void CheckFileType(TMenuItem* menu) {
    bool binary = MenuContext.AppSettings().ftDataFileType() == ftBinary;
    SetCheckedAt(MenuItemAt(menu, {0}), binary);
    SetCheckedAt(MenuItemAt(menu, {1}), !binary);
}

void CheckReadMode(TMenuItem* menu) {
    bool current = MenuContext.AppSettings().bReadCurrentSignals();
    SetCheckedAt(MenuItemAt(menu, {0}), !current);
    SetCheckedAt(MenuItemAt(menu, {1}), current);
}

// Refreshes the menu about to open on the scope's bar. The window handle is turned into a path of
// positions, and the path's length tells a bar menu (1) from a submenu (2).
void UpdateScopeMenuPopup(HMENU handle) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->MainMenu) return;
    TMenuItem* bar = s->MainMenu->Items();
    // Done before the path test, so the print item is up to date whichever menu opens.
    SetEnabledAt(MenuItemAt(bar, {kFile, 9}), MenuContext.bPrinterPresent());

    std::vector<int> path = HandlePath(bar, handle);
    // An unknown handle gives an empty path, and menus nested deeper than two levels have no marks
    // to set here.
    if (path.empty() || path.size() > 2) return;
    TMenuItem* menu = MenuItemAt(bar, std::span<const int>(path));
    const TSettings& settings = MenuContext.Settings();
    const TApplicationSettings& app = MenuContext.AppSettings();
    int top = path[0];
    // Top position 4 gives channel 3. Other menus give numbers outside 1..4, so ch must be
    // range-checked before use.
    int ch = top - kChannel1 + 1; // a channel menu's channel

    if (path.size() == 1) {
        switch (top) {
        case kMeasure:
            CheckMeasure(menu);
            break;
        case kCursors:
            CheckExactlyOne(menu, CursorItem(settings.ctScopeCursorType()));
            break;
        case kMath: {
            // The sum and difference items need both channels measured and are greyed in other
            // modes.
            bool ch12 = settings.mMeasureMode() == mCh12;
            for (int i = 2; i <= 4; ++i)
                SetEnabledAt(MenuItemAt(menu, {i}), ch12);
            CheckExactlyOne(menu, MathItem(settings.mmMathMode()));
            break;
        }
        case kReferences:
            // Reference n stands at position n + 1, so references 1 to 4 use items 2 to 5.
            for (int n = 1; n <= 4; ++n)
                SetCheckedAt(MenuItemAt(menu, {n + 1}), MenuContext.ReferenceInReferenceMode(n));
            SetEnabledAt(MenuItemAt(menu, {6}), MenuContext.ReferencesFromFile());
            SetCheckedAt(MenuItemAt(menu, {7}), settings.bScaleReferences());
            break;
        case kSettings:
            SetCheckedAt(MenuItemAt(menu, {2}), settings.bScopeShowRiseTime());
            break;
        default:
            // Reached for the menus without a case of their own as well, hence the range check on
            // the channel.
            if (ch >= 1 && ch <= 4) UpdateChannelMenu(s, menu, ch);
            break;
        }
        return;
    }

    int sub = path[1];
    if (top == kFile && sub == 3) {
        CheckFileType(menu);
    } else if (top == kFile && sub == 4) {
        CheckReadMode(menu);
    } else if (top == kMeasure && sub == 11) {
        // One half of the envelope marks per submenu, as each opens on its own.
        CheckEnvelope(menu, nullptr);
    } else if (top == kMeasure && sub == 12) {
        CheckEnvelope(nullptr, menu);
    } else if (top == kMeasure && sub == 13) {
        // The averaging popup loses its marks here; in the bar's list the stored averaging number
        // is itself the item position.
        if (s->AverageMenu) UncheckAll(s->AverageMenu->Items());
        CheckExactlyOne(menu, settings.nAveragingNumber());
    } else if (ch >= 1 && ch <= 4) {
        switch (sub) {
        case kRange:
            CheckInputRange(menu, ch);
            break;
        case kCoupling:
            CheckCoupling(menu, ch);
            break;
        case kInvert:
            CheckInvert(menu, ch);
            break;
        case kUnits:
            CheckUnits(menu, ch);
            break;
        case kMouseSens:
            CheckMouseSens(menu, ch);
            break;
        default:
            break;
        }
    } else if (top == kHorizontal && sub == 0) {
        CheckSampleFrequency(menu);
    } else if (top == kHorizontal && sub == 1) {
        CheckRecordLength(menu);
    } else if (top == kHorizontal && sub == 2) {
        CheckPreTrigger(menu);
    } else if (top == kHorizontal && sub == 9) {
        // Takes no menu argument, unlike its neighbours.
        UpdateHorMouseSensChecks();
    } else if (top == kTrigger && sub == 0) {
        CheckExactlyOne(menu, TriggerSourceItem(settings.tsTriggerSource()));
    } else if (top == kTrigger && sub == 1) {
        CheckExactlyOne(menu, TriggerKindItem(settings.tkTriggerKind()));
    } else if (top == kSettings && sub == 3) {
        TInterpolationType type = app.itScopeInterpolation();
        // The list begins with itStep, so the type is shifted to make that item 0. For itNone
        // there is no item, and the marks stay as they were.
        if (type != itNone) CheckExactlyOne(menu, type - itStep);
    }
}

// The popup's file type and read mode submenus stand at the same positions, 3 and 4, as in the
// bar's File menu.
void FileMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->FileMenu) return;
    CheckFileType(MenuItemAt(s->FileMenu, {3}));
    CheckReadMode(MenuItemAt(s->FileMenu, {4}));
}

void EnvelopeMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->EnvelopeMenu) return;
    CheckEnvelope(MenuItemAt(s->EnvelopeMenu, {0}), MenuItemAt(s->EnvelopeMenu, {1}));
}

// Prepares the one channel popup for whichever component opened it: finds the channel, copies that
// channel's captions from the bar, then sets marks and hides items that do not apply there.
void ChannelAdjustMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->ChannelAdjustMenu) return;
    TPopupMenu* popup = s->ChannelAdjustMenu;
    const TComponent* opener = popup->PopupComponent();

    // The channel, and what kind of component opened the popup.
    int ch = 0;
    // These flags record the scope's own components. A recorder axis sets none of them, so the
    // scope-only items below are hidden for it.
    bool scopeVertAxis = false, scopeHorAxis = false, unitLabel = false;
    // The test on ch ends the loop at the first match; a null opener skips it altogether.
    for (int n = 1; n <= 4 && !ch && opener; ++n) {
        if (s->Display && opener == s->Display->VerticalAxis(n)) {
            ch = n;
            scopeVertAxis = true;
        } else if (opener == s->FindComponent("UnitLabel" + std::to_string(n))) {
            ch = n;
            unitLabel = true;
        } else if (MenuContext.Trans && MenuContext.Trans->Display &&
                   opener == MenuContext.Trans->Display->VerticalAxis(n)) {
            ch = n;
        }
    }
    // The horizontal axis belongs to no channel and uses channel 1, but it counts as a scope axis
    // for the range items.
    if (!ch && opener && s->Display && opener == s->Display->HorAxis) {
        ch = 1;
        scopeHorAxis = true;
    }
    // Any other opener: channel 1, for the popup and its commands alike.
    if (!ch) ch = 1;
    // Needed by the click handlers: FindChannelItem returns this channel for a click in the popup.
    s->MenuChannel = ch;
    bool scopeAxis = scopeVertAxis || scopeHorAxis;

    // The channel's own captions from its bar menu.
    TMenuItem* items = popup->Items();
    if (s->MainMenu) {
        TMenuItem* barMenu = MenuItemAt(s->MainMenu, {kChannel1 + ch - 1});
        // The two menus share positions, so one path finds both the source and the target. A
        // caption is copied only when both exist.
        for (auto path : {std::vector<int>{kRange}, std::vector<int>{kCoupling, 0},
                          std::vector<int>{kCoupling, 1}, std::vector<int>{kInvert}}) {
            TMenuItem* from = MenuItemAt(barMenu, std::span<const int>(path));
            TMenuItem* to = MenuItemAt(items, std::span<const int>(path));
            if (from && to) to->SetCaption(from->Caption());
        }
    }

    // Input range: the automatic item from the scope's axes, else every
    // item of the present range.
    const TSettings& settings = MenuContext.Settings();
    TMenuItem* range = MenuItemAt(items, {kRange});
    if (range && range->Count() > 0) {
        UncheckAll(range);
        // From a unit label or a recorder axis the range in force is ticked instead, even while
        // automatic ranging is on.
        if (settings.GetAutoRanging(ch) && scopeAxis) {
            range->Items(range->Count() - 1)->SetChecked(true);
        } else {
            const auto& table = MenuContext.Tables().SensitivityMenuValues;
            // There is no break here: each item whose table value equals the sensitivity is
            // ticked.
            for (int i = 0; i < range->Count(); ++i)
                if (ValueAt(table, i, settings.GetSensitivity(ch)))
                    range->Items(i)->SetChecked(true);
        }
        // The item of the measuring mode shown only from the scope.
        int concerned = range->Count() - 1;
        // Resistance and current measuring single out another position than the last one, and the
        // visibility rule below is applied to that item.
        if (settings.AVOMeasureMode() == OhmMeasure) concerned = 9;
        if (settings.AVOMeasureMode() == AmpMeasure) concerned = 3;
        SetVisibleAt(MenuItemAt(range, {concerned}), scopeAxis || unitLabel);
    }

    // The checks of coupling, inversion, units and mouse sensitivity.
    CheckCoupling(MenuItemAt(items, {kCoupling}), ch);
    CheckInvert(MenuItemAt(items, {kInvert}), ch);
    CheckUnits(MenuItemAt(items, {kUnits}), ch);
    CheckMouseSens(MenuItemAt(items, {kMouseSens}), ch);

    // Show channel acts on the oscilloscope's traces: it is there (and
    // ticked by the channel's flag) only from the scope's vertical axes and
    // unit labels, not from another window's axes where it would do nothing.
    const bool showChannelHere = scopeVertAxis || unitLabel;
    SetVisibleAt(MenuItemAt(items, {kShowChannel}), showChannelHere);
    if (showChannelHere)
        SetCheckedAt(MenuItemAt(items, {kShowChannel}), settings.GetShowChannel(ch));
}

// ------------------------------------------------------------ command rules

TMeasureMode ToggledMeasureMode(TMeasureMode mode, int item, int channelCount) {
    // Only the first four items stand for channels; a not-found -1 also returns the mode
    // unchanged.
    if (item < 0 || item > 3) return mode;
    // With one or two channels the first two items select instead of toggling, so the other
    // channel goes off.
    if (channelCount <= 2 && item <= 1) return item == 0 ? mCh1 : mCh2;
    if (mode == mNone) return mode;
    // Item 2 is bit 4. Mode 3, channels 1 and 2, becomes 3 ^ 4 = 7 and adds channel 3; a second
    // click gives 3 again.
    const int bit = 1 << item;
    // XY is not treated as a channel mask, so a click leaves it with just the chosen channel on.
    if (mode == mXY) return static_cast<TMeasureMode>(bit);
    if (mode == bit) return mode; // the only measured channel stays on
    return static_cast<TMeasureMode>(mode ^ bit);
}

TReadSignals ReadWaveformSignals(bool readCurrentSignals, TMeasureMode current,
                                 TReferenceMode currentReferences, int channelCount) {
    // Reading into the current signals keeps the measured channels and shown references as they
    // are; otherwise the instrument's size decides and the present selection is ignored.
    if (readCurrentSignals) return {current, currentReferences};
    if (channelCount == 1) return {mCh1, rmRef1};
    if (channelCount == 4) return {mCh1234, rmRef1234};
    // Also covers counts other than 1, 2 and 4.
    return {mCh12, rmRef12};
}

// Cuts a mode down to the channels the instrument has. With two channels the mask is (1 << 2) - 1
// = 3, so mode 7 becomes 3, and mode 12 leaves nothing and falls back to channel 1.
TMeasureMode PresentChannelsMode(TMeasureMode mode, int channelCount) {
    if (mode == mNone || channelCount >= 4) return mode;
    // XY needs two channels; with fewer it becomes channel 1 alone.
    if (mode == mXY) return channelCount >= 2 ? mXY : mCh1;
    const int present = channelCount <= 0 ? 0 : (1 << channelCount) - 1;
    const int left = mode & present;
    return left ? static_cast<TMeasureMode>(left) : mCh1;
}

// The reach grows with the gain only from 1 upward. Sensitivity 8 with gain 2 allows -16..16, or
// -24..24 in the spectrum; with gain 0.5 both allow -8..8.
TNumberLimits OffsetLimits(Extended sensitivity, Extended gain, bool spectrum) {
    Extended reach = sensitivity;
    if (gain >= 1) reach = sensitivity * gain * (spectrum ? 1.5 : 1.0);
    return {-reach, reach};
}

// Sensitivity 8 with gain 2 gives 40 / 16 = 2.5 dB per volt.
Extended DecibelsPerOffsetVolt(Extended sensitivity, Extended gain) {
    const Extended k = 40 / (gain * sensitivity);
    // A zero gain or sensitivity makes the quotient infinite; the 0 returned then tells the caller
    // to stay with volts.
    return std::isfinite(k) && k > 0 ? k : 0;
}

TNumberLimits GainLimits() {
    return {MinDisplayGain, MaxDisplayGain};
}

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               // The bytes come in as unsigned char because std::tolower is undefined for negative
               // values other than EOF, which a signed char above 127 would be.
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

// Builds the comment file's name next to a data file. For "data/run.dat" and "txt" it looks for
// "run.txt" among the siblings, which are bare names without folder. An exact match wins, then one
// differing in the extension's case, such as "run.TXT"; otherwise the plain name is returned,
// ready for a new file.
std::string CommentFileName(const std::string& shownDataFile, const std::string& extension,
                            const std::vector<std::string>& siblings) {
    const size_t slash = shownDataFile.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string dir = shownDataFile.substr(0, start);
    std::string stem = shownDataFile.substr(start);
    // Searched after the folder is cut off, so a dot in a folder name does no harm. Only the last
    // extension goes: "a.b.dat" keeps "a.b".
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos) stem.erase(dot);
    const std::string file = stem + "." + extension;
    if (std::find(siblings.begin(), siblings.end(), file) != siblings.end()) return dir + file;
    // The stem must match exactly, case included; just the extension is compared loosely. Of
    // several matches the first listed is taken.
    for (const std::string& sibling : siblings)
        if (sibling.size() == file.size() && sibling.compare(0, stem.size() + 1, stem + ".") == 0 &&
            SameIgnoringCase(sibling.substr(stem.size() + 1), extension))
            return dir + sibling;
    return dir + file;
}

// Lists the data file's own folder for the siblings. Without a slash the current folder is listed,
// but the result still gets no folder in front.
std::string CommentFileName(const std::string& shownDataFile, const std::string& extension) {
    const size_t slash = shownDataFile.find_last_of('/');
    const std::string dir =
        slash == std::string::npos ? std::string(".") : shownDataFile.substr(0, slash + 1);
    return CommentFileName(shownDataFile, extension, ListFiles(dir, ""));
}

// ------------------------------------------------------------ dialogs

namespace {

// The request keeps its control as a pointer to const, while the centering calls are handed a
// mutable one.
TControl* Over(const TMenuDialogRequest& request) {
    return const_cast<TControl*>(request.CenteredOver);
}

// Uses the program's shared dialog when it exists, else makes one for this call.
bool RunNumberInput(TMenuDialogRequest& request) {
    // Stays empty for the shared dialog and so never frees it; it frees only a dialog created
    // below, on every way out.
    std::unique_ptr<TNumberInputDlg, void (*)(TNumberInputDlg*)> own(
        nullptr, [](TNumberInputDlg* d) { d->Free(); });
    TNumberInputDlg* dlg = NumberInputDlg;
    if (!dlg) {
        own.reset(Create<TNumberInputDlg>(nullptr));
        dlg = own.get();
    }
    // An empty caption leaves the dialog's own title, and a step count of 0 below leaves the
    // spinner's steps.
    if (!request.Caption.empty()) dlg->SetCaption(request.Caption);
    dlg->Label1->SetCaption(request.Prompt);
    dlg->InputEdit->SetTypeOfNumber(request.bFloat ? tnExtended : tnLongInteger);
    dlg->InputEdit->SetSpinnerVisible(request.bSpinner);
    if (request.NumberOfSteps > 0) dlg->InputEdit->SetNumberOfSteps(request.NumberOfSteps);
    // Bounds and start value are handed over as fields before the dialog opens; the result is read
    // from the edit afterwards.
    dlg->LowerBound = request.MinValue;
    dlg->UpperBound = request.MaxValue;
    dlg->Value = request.Value;
    CenterFormOverControl(Over(request), dlg);
    // Other ends than OK return before the request is written, so the caller's value survives a
    // cancel.
    if (dlg->ShowModal() != mrOk) return false;
    request.Value = dlg->InputEdit->Value();
    return true;
}

// Follows the same ownership rule as RunNumberInput: the shared dialog is borrowed, and one made
// here is freed on return.
bool RunStringInput(TMenuDialogRequest& request) {
    std::unique_ptr<TStringInputDlg, void (*)(TStringInputDlg*)> own(
        nullptr, [](TStringInputDlg* d) { d->Free(); });
    TStringInputDlg* dlg = StringInputDlg;
    if (!dlg) {
        own.reset(Create<TStringInputDlg>(nullptr));
        dlg = own.get();
    }
    dlg->Label1->SetCaption(request.Prompt);
    dlg->InputEdit->SetMaxLength(request.MaxLength);
    dlg->InputEdit->SetText(request.Text);
    // Puts the keyboard in the edit, since the shared dialog may have been left on another
    // control.
    dlg->SetActiveControl(dlg->InputEdit);
    CenterFormOverControl(Over(request), dlg);
    if (dlg->ShowModal() != mrOk) return false;
    request.Text = dlg->InputEdit->Text();
    return true;
}

bool RunCommentInput(TMenuDialogRequest& request) {
    // The comment has exactly three lines: missing ones start empty, and lines of the request
    // beyond the third are not shown. After OK the request holds three lines, whatever number came
    // in.
    std::array<std::string, 3> lines;
    for (size_t i = 0; i < lines.size() && i < request.Lines.size(); ++i)
        lines[i] = request.Lines[i];
    if (!AskComment(Over(request), request.Prompt, lines)) return false;
    request.Lines.assign(lines.begin(), lines.end());
    return true;
}

} // namespace

// Runs the dialog for a request and returns true on OK, with the answer in the request. Callers
// must not use the answer after false.
bool RunMenuDialog(TMenuDialogRequest& request) {
    // A ShowDialog hook replaces every built-in dialog, so the callers cannot assume that the
    // dialogs' own limits were applied.
    if (MenuContext.ShowDialog) return MenuContext.ShowDialog(request);
    switch (request.Kind) {
    case TMenuDialogKind::NumberInput:
        return RunNumberInput(request);
    case TMenuDialogKind::StringInput:
        return RunStringInput(request);
    case TMenuDialogKind::CommentInput:
        return RunCommentInput(request);
    case TMenuDialogKind::AutoDisk: {
        // This dialog is not created on demand; without the shared one the command ends as if
        // cancelled.
        if (!AutoDiskDlg) return false;
        if (request.Instrument == dtTrans) AutoDiskDlg->bForRecorder = true;
        CenterFormOverControl(Over(request), AutoDiskDlg);
        return AutoDiskDlg->ShowModal() == mrOk;
    }
    case TMenuDialogKind::AboutBox: {
        auto* box = Create<TAboutBox>(nullptr);
        // Frees the box on every exit, also when something below throws.
        TAtExit release{[box] { box->Free(); }};
        // The generator's picture joins the cycle when the launcher offers
        // a generator window (either generator kind).
        if (const TKX520* driver = MenuContext.Driver())
            box->SetInstrument(driver->sInstrumentName,
                               driver->bGeneratorEnabled || driver->bGeneratorPresent);
        CenterFormOverControl(Over(request), box);
        return box->ShowModal() == mrOk;
    }
    case TMenuDialogKind::FFTWindow: {
        auto* dlg = Create<TFFTWindowDlg>(nullptr);
        TAtExit release{[dlg] { dlg->Free(); }};
        CenterFormOverControl(Over(request), dlg);
        if (dlg->ShowModal() != mrOk) return false;
        // The chosen window type travels back in the numeric Value field.
        request.Value = dlg->SelectedWindow;
        return true;
    }
    default:
        return false;
    }
}

// ------------------------------------------------------------ where a click came from

namespace {

// The menus a Sender is looked for in.
enum class TWin { None, ScopePopup, Scope, Trans, Spectrum, Volt, VertMenu };

// The window code of the file and print routines.
int WindowCode(TWin w) {
    // The spectrum's vertical popup counts as the spectrum; the scope's popup falls under the
    // default with the scope itself.
    switch (w) {
    case TWin::Trans:
        return dtTrans;
    case TWin::Spectrum:
    case TWin::VertMenu:
        return dtSpectrum;
    case TWin::Volt:
        return dtVolt;
    default:
        return dtScope;
    }
}

// Popups have no bar and give null, as does a window that is absent.
TMenu* BarOf(TWin w) {
    switch (w) {
    case TWin::Scope:
        return MenuContext.Scope ? MenuContext.Scope->MainMenu : nullptr;
    case TWin::Trans:
        return MenuContext.Trans ? MenuContext.Trans->MainMenu : nullptr;
    case TWin::Spectrum:
        return MenuContext.Spectrum ? MenuContext.Spectrum->MainMenu : nullptr;
    case TWin::Volt:
        return MenuContext.VoltMeter ? MenuContext.VoltMeter->MainMenu : nullptr;
    default:
        return nullptr;
    }
}

TForm* FormOf(TWin w) {
    switch (w) {
    case TWin::Trans:
        return MenuContext.Trans;
    case TWin::Spectrum:
    case TWin::VertMenu:
        return MenuContext.Spectrum;
    case TWin::Volt:
        return MenuContext.VoltMeter;
    case TWin::None:
        return nullptr;
    default:
        return MenuContext.Scope;
    }
}

TMenuItem* BarItem(TWin w, std::initializer_list<int> path) {
    TMenu* bar = BarOf(w);
    return bar ? MenuItemAt(bar, path) : nullptr;
}

// The position of sender among parent's items; -1 when it is none of them.
int IndexIn(const TObject* sender, const TMenuItem* parent) {
    // Compares pointers among the direct items only, so equal captions in different menus cannot
    // be confused.
    if (!sender || !parent) return -1;
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Items(i) == sender) return i;
    return -1;
}

// The window that owns the clicked menu: the item's owner, or its owner's
// owner when that is a menu.
TControl* OwnerWindow(TObject* sender) {
    auto* item = dynamic_cast<TComponent*>(sender);
    if (!item) return nullptr;
    TComponent* owner = item->Owner();
    // Climbs one level at most: an item owned by a menu leads to that menu's owner. A result that
    // is no control becomes null.
    if (dynamic_cast<TMenu*>(owner)) owner = owner->Owner();
    return dynamic_cast<TControl*>(owner);
}

void StopPolling() {
    if (TKX520* driver = MenuContext.Driver()) driver->StopMeasuring();
}

void StartPolling() {
    if (TKX520* driver = MenuContext.Driver()) driver->StartMeasuring();
}

int DriverChannels() {
    const TKX520* driver = MenuContext.Driver();
    // The driver's own count goes first; the context's count stands in while there is no driver.
    return driver ? driver->nChannels : MenuContext.InstrumentChannelCount();
}

TGraphDisplay* GraphOf(TCompleteDisplay* display) {
    return display ? display->GraphDisplay : nullptr;
}

// The graphs of scope, recorder and spectrum (null where missing).
std::array<TGraphDisplay*, 3> Graphs() {
    // The order is fixed, 0 scope, 1 recorder, 2 spectrum, and SyncTraceSlots relies on it when it
    // indexes the array.
    return {GraphOf(MenuContext.Scope ? MenuContext.Scope->Display : nullptr),
            GraphOf(MenuContext.Trans ? MenuContext.Trans->Display : nullptr),
            GraphOf(MenuContext.Spectrum ? MenuContext.Spectrum->Display : nullptr)};
}

void RefreshDisplays() {
    if (MenuContext.Scope && MenuContext.Scope->Display)
        MenuContext.Scope->Display->RefreshDisplay();
    if (MenuContext.Trans && MenuContext.Trans->Display)
        MenuContext.Trans->Display->RefreshDisplay();
    if (MenuContext.Spectrum && MenuContext.Spectrum->Display)
        MenuContext.Spectrum->Display->RefreshDisplay();
}

// ------------------------------------------------------------ file commands

// The File menu holding sender (sub: the submenu's position, or -1 for the
// menu itself) and sender's index there.
struct TMenuHit {
    TWin Window = TWin::None;
    // Stays -1 together with Window None when Sender was found nowhere.
    int Index = -1;
    int Channel = 0; // channel commands
};

// Looks in the scope's file popup first and then in the bars. The popup's root is itself the File
// menu, so its path lacks the leading kFile that the bar paths need.
TMenuHit FindFileItem(const TObject* sender, int sub) {
    std::vector<int> popupPath, barPath{kFile};
    if (sub >= 0) {
        popupPath.push_back(sub);
        barPath.push_back(sub);
    }
    TScope* s = MenuContext.Scope;
    if (s && s->FileMenu) {
        int i = IndexIn(sender, MenuItemAt(s->FileMenu->Items(), std::span<const int>(popupPath)));
        if (i >= 0) return {TWin::ScopePopup, i};
    }
    for (TWin w : {TWin::Scope, TWin::Trans, TWin::Spectrum, TWin::Volt}) {
        // The voltmeter takes no part in the submenu commands.
        if (w == TWin::Volt && sub >= 0) continue;
        TMenu* bar = BarOf(w);
        if (!bar) continue;
        int i = IndexIn(sender, MenuItemAt(bar->Items(), std::span<const int>(barPath)));
        // Only its first two items, saving and reading settings, mean the same as in the other
        // File menus.
        if (w == TWin::Volt && i > 1) i = -1; // the voltmeter's own items
        if (i >= 0) return {w, i};
    }
    return {};
}

// Puts a combined entry in front of the existing filter. Name "Both" with extensions "a" and "b"
// gives "Both (*.a;*.b)|*.a;*.b", followed by a bar and the old filter. With either extension
// empty the filter comes back unchanged.
std::string SettingsFilterWithLogSettings(const std::string& filter, const std::string& name,
                                          const std::string& settingsExt,
                                          const std::string& logExt) {
    if (settingsExt.empty() || logExt.empty()) return filter;
    const std::string masks = "*." + settingsExt + ";*." + logExt;
    return name + " (" + masks + ")|" + masks + (filter.empty() ? "" : "|" + filter);
}

void SetUpSettingsDialog(TOpenDialog* dialog, int32_t title) {
    dialog->DefaultExt = AppTextN(5432);
    dialog->Filter = AppTextN(5359);
    dialog->InitialDir = MenuContext.AppSettings().StartFolder(TFileKind::Settings);
    dialog->Title = AppTextN(title);
    // The launcher's dialogs are reused, so the name of the previous file is cleared.
    dialog->FileName.clear();
}

void SaveSettingsFileCommand(TWin w) {
    TSaveDialog* dialog = MenuContext.Launcher().SaveDialog1;
    if (dialog) SetUpSettingsDialog(dialog, 11167);
    // The instruments measure while the dialog is open; the file is written
    // with the polling stopped. Before a file is replaced the user is asked,
    // the file named; No goes back to the dialog.
    bool chosen = false;
    // Ends in two ways: a confirmed name sets chosen, and a cancelled dialog leaves it false. The
    // question concerns the name SavedSettingsName returns for the typed one.
    while (dialog && !chosen && dialog->Execute())
        chosen = ConfirmReplacing({SavedSettingsName(dialog->FileName, ProgramFileExtensions())});
    if (chosen) {
        MenuContext.AppSettings().KeepFolderOf(TFileKind::Settings, dialog->FileName);
        StopPolling();
        // The windows store their cursors before the file is written, so that it receives the
        // present positions and not those of an earlier store.
        if (MenuContext.Scope) MenuContext.Scope->StoreCursorState();
        if (MenuContext.Trans) MenuContext.Trans->StoreCursorState();
        if (MenuContext.Spectrum) MenuContext.Spectrum->StoreCursorValues();
        SaveSettingsFile(dialog->FileName);
    }
    // Also reached after a cancel or without a dialog. Commands from the recorder's menu do not
    // start the polling here.
    if (w != TWin::Trans) StartPolling();
}

// Trace slots in line with the live settings after a settings file.
void SyncTraceSlots() {
    const TSettings& settings = MenuContext.Settings();
    auto graphs = Graphs();
    // In XY the scope draws a single trace, in slot 1, so slots 2 to 4 go off. The recorder and
    // spectrum graphs keep their channel slots.
    if (settings.mMeasureMode() == mXY) {
        if (graphs[0]) {
            graphs[0]->TraceVisible[1] = true;
            for (int n = 2; n <= 4; ++n)
                graphs[0]->TraceVisible[n] = false;
        }
    } else {
        for (TGraphDisplay* g : graphs)
            for (int n = 1; g && n <= 4; ++n)
                g->TraceVisible[n] = MenuContext.ChannelInMeasureMode(n);
    }
    // Slots 1 to 4 are channels, 5 to 8 references and 9 the math trace. The math slot is set for
    // the scope and recorder only, indices 0 and 1.
    const bool math = settings.mmMathMode() != mmNone;
    for (int i = 0; i < 2; ++i)
        if (graphs[i]) graphs[i]->TraceVisible[9] = math;
    for (TGraphDisplay* g : graphs)
        for (int n = 1; g && n <= 4; ++n)
            g->TraceVisible[n + 4] = MenuContext.ReferenceInReferenceMode(n);
    RefreshDisplays();
}

void ReadSettingsFileCommand(TWin w) {
    TOpenDialog* dialog = MenuContext.Launcher().OpenDialog1;
    if (dialog) SetUpSettingsDialog(dialog, 11278);
    // The voltmeter reads the settings its log wrote beside the log too.
    if (dialog && w == TWin::Volt)
        dialog->Filter = SettingsFilterWithLogSettings(dialog->Filter, AppTextN(39919),
                                                       AppTextN(5432), AppTextN(5424));
    // The instruments measure while the dialog is open; the file is read
    // with the polling stopped.
    if (dialog && dialog->Execute()) {
        MenuContext.AppSettings().KeepFolderOf(TFileKind::Settings, dialog->FileName);
        StopPolling();
        TSettings& settings = MenuContext.Settings();
        // Notification is off while the file loads, so listeners do not react to settings that are
        // only partly read.
        settings.DisableNotification();
        {
            // The loader switches notification on when it is done; also when
            // it refuses or throws.
            TAtExit enable{[&settings] { settings.EnableNotification(); }};
            LoadSettingsFile(dialog->FileName);
        }
        // Channels the instrument lacks leave the mode through its setter,
        // so driver, flags and saved files agree.
        TMeasureMode present = PresentChannelsMode(settings.mMeasureMode(), DriverChannels());
        // A file made with four channels, mode 15, becomes mode 3 on a two-channel instrument.
        // Equal modes skip the setter.
        if (present != settings.mMeasureMode()) {
            settings.DisableNotification();
            TAtExit enable{[&settings] { settings.EnableNotification(); }};
            settings.SetmMeasureMode(present);
        }
    }
    if (w != TWin::Trans) StartPolling();
    // Runs after a cancel too, where it just brings the slots in line with unchanged settings.
    SyncTraceSlots();
}

void ReadWaveformCommand(TWin w) {
    const TSettings& settings = MenuContext.Settings();
    // Fixed before the dialog opens, from the read mode, the present selection and the number of
    // channels.
    TReadSignals signals =
        ReadWaveformSignals(MenuContext.AppSettings().bReadCurrentSignals(),
                            settings.mMeasureMode(), settings.rmReferenceMode(), DriverChannels());
    TLauncherServices& launcher = MenuContext.Launcher();
    // The recorder takes its start moment from the settings after the dialog returns, and its
    // branch does not start the polling.
    if (w == TWin::Trans) {
        launcher.OpenDataFileDialog(dtTrans, signals.Channels, signals.References);
        if (MenuContext.Trans) MenuContext.Trans->SetStartMoment(settings.MeasureMoment());
        return;
    }
    // The launcher stops the polling once a file is chosen.
    launcher.OpenDataFileDialog(WindowCode(w), signals.Channels, signals.References);
    StartPolling();
}

void WriteWaveformCommand(TWin w) {
    TLauncherServices& launcher = MenuContext.Launcher();
    // As when reading, the recorder's branch leaves without starting the polling.
    if (w == TWin::Trans) {
        launcher.SaveDataFileDialog(dtTrans);
        return;
    }
    // The launcher stops the polling once a name is chosen.
    launcher.SaveDataFileDialog(WindowCode(w));
    StartPolling();
}

} // namespace

// Positions mean the same command in each menu searched, so the window serves only to tell the
// command which instrument it is for.
void FileMenuItemClickHandler(TObject* Sender) {
    TMenuHit hit = FindFileItem(Sender, -1);
    if (hit.Window == TWin::None) return;
    switch (hit.Index) {
    case 0:
        SaveSettingsFileCommand(hit.Window);
        break;
    case 1:
        ReadSettingsFileCommand(hit.Window);
        break;
    case 5:
        WriteWaveformCommand(hit.Window);
        break;
    case 6:
        ReadWaveformCommand(hit.Window);
        break;
    case 9:
        MenuContext.Launcher().PrintHardcopy(WindowCode(hit.Window));
        break;
    case 10:
        SaveWindowAsImage(WindowCode(hit.Window));
        break;
    case 12:
        ShowLauncherWindow();
        break;
    default:
        break;
    }
}

void FileTypeMenuItemClickHandler(TObject* Sender) {
    TMenuHit hit = FindFileItem(Sender, 3);
    // Submenu positions after the two file types are ignored.
    if (hit.Window == TWin::None || hit.Index > 1) return;
    TFileType type = hit.Index == 0 ? ftBinary : ftASCII;
    // The type is kept twice, in the application settings, which CheckFileType reads for the tick,
    // and in the measurement settings; both must change together.
    MenuContext.AppSettings().SetftDataFileType(type);
    MenuContext.Settings().SetftDataFileType(type);
}

void FileReadModeMenuItemClickHandler(TObject* Sender) {
    TMenuHit hit = FindFileItem(Sender, 4);
    if (hit.Window == TWin::None || hit.Index > 1) return;
    // The second item means reading into the current signals, the same order in which
    // CheckReadMode ticks them.
    MenuContext.AppSettings().SetbReadCurrentSignals(hit.Index == 1);
}

// ------------------------------------------------------------ measure commands

namespace {

void ShowAutoDiskDialog(TWin w) {
    TMenuDialogRequest request;
    request.Kind = TMenuDialogKind::AutoDisk;
    request.Instrument = WindowCode(w);
    // May be null when the window is missing; the request passes it on for centering.
    request.CenteredOver = FormOf(w);
    RunMenuDialog(request);
}

void ToggleChannel(int item) {
    TSettings& settings = MenuContext.Settings();
    settings.SetmMeasureMode(
        ToggledMeasureMode(settings.mMeasureMode(), item, MenuContext.InstrumentChannelCount()));
}

// Handles the items that stand at the same positions in the three Measure menus, 0 to 4. A true
// result tells the caller that the item is done.
bool MeasureCommon(TWin w, int i) {
    TSettings& settings = MenuContext.Settings();
    if (i >= 0 && i <= 3) {
        ToggleChannel(i);
        return true;
    }
    if (i == 4) {
        settings.SetmMeasureMode(mCh12);
        return true;
    }
    (void)w;
    return false;
}

// The caller has found Sender in the scope's bar, so the scope exists and s needs no check.
void ScopeMeasureItem(int i) {
    TScope* s = MenuContext.Scope;
    TSettings& settings = MenuContext.Settings();
    if (MeasureCommon(TWin::Scope, i)) return;
    switch (i) {
    case 5:
        settings.SetmMeasureMode(mXY);
        break;
    case 7:
        // The menu goes through the button's own click handler, so both ways run the same code.
        s->AutoSetupButtonClick(s);
        break;
    case 8:
        s->HoldRunButtonClick(s);
        break;
    case 9:
        s->OneShotButtonClick(s);
        break;
    case 15:
        ShowAutoDiskDialog(TWin::Scope);
        break;
    case 16:
        settings.SetbScopeAutoStart(!settings.bScopeAutoStart());
        break;
    default:
        break;
    }
}

// Past the common items the positions differ from the scope's: the automatic start is item 15 here
// and 16 there.
void TransMeasureItem(int i) {
    TTrans* t = MenuContext.Trans;
    TSettings& settings = MenuContext.Settings();
    if (MeasureCommon(TWin::Trans, i)) return;
    switch (i) {
    case 9:
        t->StartButtonClick(t);
        break;
    case 10:
        t->StopButtonClick(t);
        break;
    case 14:
        ShowAutoDiskDialog(TWin::Trans);
        break;
    case 15:
        settings.SetbTransAutoStart(!settings.bTransAutoStart());
        break;
    default:
        break;
    }
}

void SpectrumMeasureItem(int i) {
    TSpectrum* f = MenuContext.Spectrum;
    TScope* s = MenuContext.Scope;
    TSettings& settings = MenuContext.Settings();
    if (MeasureCommon(TWin::Spectrum, i)) return;
    switch (i) {
    case 6:
        // Hold and one-shot act on the scope's acquisition even when picked in the spectrum
        // window; without a scope they do nothing.
        if (s) s->HoldRunButtonClick(s);
        break;
    case 7:
        if (s) s->OneShotButtonClick(s);
        break;
    case 11:
        settings.SetbFFTMaxValues(!settings.bFFTMaxValues());
        break;
    case 13:
        f->THDButtonClick(f);
        break;
    case 17:
        settings.SetbIsolateHarmonics(!settings.bIsolateHarmonics());
        // On hold the data already taken is processed again, so that the new choice shows without
        // a new measurement.
        if (settings.amAcquisitionMode() == amHold) f->ProcessNewMeasurement();
        break;
    default:
        break;
    }
}

// After every Measure command: the measured channels' slots shown (none
// hidden), the scope laid out again and the three displays refreshed.
void MeasureShowChannels() {
    // Slots are switched on but never off here, so a channel just taken out of the mode keeps its
    // slot visible.
    auto graphs = Graphs();
    for (int n = 1; n <= 4; ++n)
        if (MenuContext.ChannelInMeasureMode(n))
            for (TGraphDisplay* g : graphs)
                if (g) g->TraceVisible[n] = true;
    if (MenuContext.Scope) MenuContext.Scope->Realign();
    RefreshDisplays();
}

} // namespace

// The bars are tried in turn and the first holding Sender runs its own command table. The slots
// are updated afterwards even when none did.
void MeasureMenuItemClickHandler(TObject* Sender) {
    if (int i = IndexIn(Sender, BarItem(TWin::Scope, {kMeasure})); i >= 0)
        ScopeMeasureItem(i);
    else if (int j = IndexIn(Sender, BarItem(TWin::Trans, {kMeasure})); j >= 0)
        TransMeasureItem(j);
    else if (int k = IndexIn(Sender, BarItem(TWin::Spectrum, {kMeasure})); k >= 0)
        SpectrumMeasureItem(k);
    MeasureShowChannels();
}

void EnvelopeModeMenuItemClickHandler(TObject* Sender) {
    TScope* s = MenuContext.Scope;
    if (!s) return;
    TMenuItem* popup = s->EnvelopeMenu ? MenuItemAt(s->EnvelopeMenu, {0}) : nullptr;
    TMenuItem* bar = BarItem(TWin::Scope, {kMeasure, 11});
    int i = IndexIn(Sender, popup);
    if (i < 0) i = IndexIn(Sender, bar);
    // The first item switches the envelope on and the second off; a click found in neither menu
    // changes nothing.
    if (i == 0 || i == 1) MenuContext.Settings().SetbEnvelopeMode(i == 0);
}

// The last item of the list asks for a number, the others take theirs from the table.
void EnvelopeNumberMenuItemClickHandler(TObject* Sender) {
    TScope* s = MenuContext.Scope;
    if (!s) return;
    TMenuItem* popup = s->EnvelopeMenu ? MenuItemAt(s->EnvelopeMenu, {1}) : nullptr;
    TMenuItem* bar = BarItem(TWin::Scope, {kMeasure, 12});
    // Remembers which of the two menus was clicked, since the tick and the last-item test below
    // apply to that one.
    TMenuItem* parent = popup;
    int i = IndexIn(Sender, popup);
    if (i < 0) {
        parent = bar;
        i = IndexIn(Sender, bar);
    }
    if (i < 0) return;
    // Both copies are cleared but only the clicked one gets a tick; the other gets its own when it
    // opens, through CheckEnvelope.
    UncheckAll(popup);
    UncheckAll(bar);
    parent->Items(i)->SetChecked(true);

    TSettings& settings = MenuContext.Settings();
    auto& table = MenuContext.Tables().EnvelopeMenuValues;
    // An item without a table entry has no number to set and must not index the table.
    if (i > table.HighIndex) return;
    if (i == parent->Count() - 1) {
        TMenuDialogRequest request;
        request.Kind = TMenuDialogKind::NumberInput;
        request.Prompt = AppTextN(10834);
        request.bFloat = false;
        request.bSpinner = true;
        request.MinValue = -1;
        request.MaxValue = 2147483647.0;
        request.Value = settings.nEnvelopeNumber();
        request.NumberOfSteps = 65535;
        request.CenteredOver = s;
        if (!RunMenuDialog(request)) return;
        // Clamped before the cast, because converting a value outside int32_t's range is
        // undefined. A typed 12.7 becomes 12.
        Extended value = std::clamp<Extended>(std::trunc(request.Value), -1, 2147483647.0);
        settings.SetnEnvelopeNumber(static_cast<int32_t>(value));
        // Writing the number into the last table entry lets CheckEnvelope find it and tick this
        // item next time, unless an earlier entry has the same value.
        table[i].Value = settings.nEnvelopeNumber();
        return;
    }
    settings.SetnEnvelopeNumber(static_cast<int32_t>(std::llround(table[i].Value)));
}

void MainMenuItemClickHandler(TObject*) {}
void EnvelopeMenuItemClickHandler(TObject*) {}

// ------------------------------------------------------------ channel commands

namespace {

// The channel menus a Sender of a channel command is looked for in: the
// oscilloscope's channel popup, channel items 2..5 of the bars the command
// serves and the spectrum's vertical popup; sub is the submenu (-1: the
// channel menu itself).
TMenuHit FindChannelItem(const TObject* sender, int sub, std::initializer_list<TWin> windows) {
    // An empty path means the channel menu itself, for popups and bars alike.
    std::vector<int> path;
    if (sub >= 0) path.push_back(sub);
    TScope* s = MenuContext.Scope;
    const int menuChannel = s ? s->MenuChannel : 0;
    for (TWin w : windows) {
        // A popup is one menu for all channels, so its channel is the one stored in MenuChannel
        // when it opened; in a bar the position of the channel menu gives it.
        if (w == TWin::ScopePopup || w == TWin::VertMenu) {
            TPopupMenu* popup =
                w == TWin::ScopePopup
                    ? (s ? s->ChannelAdjustMenu : nullptr)
                    : (MenuContext.Spectrum ? MenuContext.Spectrum->VertMenu : nullptr);
            if (!popup) continue;
            int i = IndexIn(sender, MenuItemAt(popup->Items(), std::span<const int>(path)));
            if (i >= 0) return {w, i, menuChannel};
            continue;
        }
        TMenu* bar = BarOf(w);
        if (!bar) continue;
        for (int k = kChannel1; k < kChannel1 + 4; ++k) {
            std::vector<int> full{k};
            full.insert(full.end(), path.begin(), path.end());
            int i = IndexIn(sender, MenuItemAt(bar->Items(), std::span<const int>(full)));
            // Bar position 3 gives channel 3 - 2 + 1 = 2.
            if (i >= 0) return {w, i, k - kChannel1 + 1};
        }
    }
    return {};
}

// The channel of a hit: a bar's channel is also stored in MenuChannel; false
// when there is no channel 1..4 to act on.
bool TakeChannel(const TMenuHit& hit) {
    // Also stops a popup click while MenuChannel is 0, the value some channel commands leave
    // behind.
    if (hit.Window == TWin::None || hit.Channel < 1 || hit.Channel > 4) return false;
    if (hit.Window != TWin::ScopePopup && hit.Window != TWin::VertMenu && MenuContext.Scope)
        MenuContext.Scope->MenuChannel = hit.Channel;
    return true;
}

bool IsSpectrum(TWin w) {
    return w == TWin::Spectrum || w == TWin::VertMenu;
}

// Submenu sub in every channel menu (popup, bars, vertical popup).
std::vector<TMenuItem*> AllSubmenus(int sub) {
    // The list can hold null entries for menus that do not exist, so its users must accept null.
    std::vector<TMenuItem*> menus;
    if (TScope* s = MenuContext.Scope; s && s->ChannelAdjustMenu)
        menus.push_back(MenuItemAt(s->ChannelAdjustMenu, {sub}));
    for (TWin w : {TWin::Scope, TWin::Trans, TWin::Spectrum})
        for (int k = kChannel1; k < kChannel1 + 4; ++k)
            menus.push_back(BarItem(w, {k, sub}));
    if (TSpectrum* f = MenuContext.Spectrum; f && f->VertMenu)
        menus.push_back(MenuItemAt(f->VertMenu, {sub}));
    return menus;
}

// Menus of different windows need not be equally long; a position beyond the end is skipped.
void CheckItemIn(TMenuItem* menu, int i) {
    if (menu && i >= 0 && i < menu->Count()) menu->Items(i)->SetChecked(true);
}

// Unchecks submenu sub everywhere and checks the Sender.
void CheckOnlySender(int sub, TObject* sender) {
    // Clears the submenu for all four channels, not only the one being changed. The other channels
    // are ticked again when their menus open.
    for (TMenuItem* menu : AllSubmenus(sub))
        UncheckAll(menu);
    if (auto* item = dynamic_cast<TMenuItem*>(sender)) item->SetChecked(true);
}

TMenuItem* PopupSubmenu(int sub) {
    TScope* s = MenuContext.Scope;
    return s && s->ChannelAdjustMenu ? MenuItemAt(s->ChannelAdjustMenu, {sub}) : nullptr;
}

TMenuItem* VertSubmenu(int sub) {
    TSpectrum* f = MenuContext.Spectrum;
    return f && f->VertMenu ? MenuItemAt(f->VertMenu, {sub}) : nullptr;
}

// Asks for a number for the channel; true with the value on OK.
bool AskChannelNumber(TMenuDialogRequest& request) {
    // The caller supplies prompt, range and start value; kind and number format are set here.
    request.Kind = TMenuDialogKind::NumberInput;
    request.bFloat = true;
    if (!RunMenuDialog(request)) return false;
    // Clamped once more because neither a ShowDialog hook nor RunNumberInput checks the returned
    // number against the range.
    request.Value = std::clamp(request.Value, request.MinValue, request.MaxValue);
    return true;
}

} // namespace

// Handles the direct items of a channel menu. One request is prepared for all, and each case fills
// in prompt, range and value, asks, and stores on OK. The spectrum has its own gain, offset and
// units settings for a channel, so most cases choose between two setters.
void ChannelAdjustMenuItemClickHandler(TObject* Sender) {
    TMenuHit hit = FindChannelItem(
        Sender, -1,
        {TWin::ScopePopup, TWin::Scope, TWin::Trans, TWin::Spectrum, TWin::Volt, TWin::VertMenu});
    if (hit.Window == TWin::Volt && hit.Index != 2) return; // the voltmeter's own items
    if (!TakeChannel(hit)) return;
    const int ch = hit.Channel;
    const bool spectrum = IsSpectrum(hit.Window);
    TSettings& settings = MenuContext.Settings();
    // The spinner gets twice the channel's mouse adjustment steps for its range.
    const int32_t steps = 2 * MenuContext.AppSettings().GetnMouseAdjustSensCh(ch);
    TMenuDialogRequest request;
    request.CenteredOver = OwnerWindow(Sender);
    request.bSpinner = true;
    request.NumberOfSteps = steps;
    switch (hit.Index) {
    case 2: {
        TKX520* driver = MenuContext.Driver();
        // The limit of the DC level is known to the driver alone, so without one the command ends.
        if (!driver) return;
        Extended limit = driver->GetDcLevelLimit(ch);
        request.Prompt = AppTextN(8947);
        request.MinValue = -limit;
        request.MaxValue = limit;
        request.Value = settings.GetDCLevel(ch);
        if (AskChannelNumber(request)) settings.SetDCLevel(ch, request.Value);
        break;
    }
    case 3: {
        TNumberLimits limits = GainLimits();
        request.Prompt = AppTextN(9058);
        request.MinValue = limits.Min;
        request.MaxValue = limits.Max;
        request.Value = spectrum ? settings.GetSpectrumGain(ch) : settings.GetGain(ch);
        if (spectrum) request.CenteredOver = MenuContext.Spectrum;
        if (!AskChannelNumber(request)) break;
        if (spectrum)
            settings.SetSpectrumGain(ch, request.Value);
        else
            settings.SetGain(ch, request.Value);
        break;
    }
    case 4: {
        TNumberLimits limits =
            OffsetLimits(settings.GetSensitivity(ch),
                         spectrum ? settings.GetSpectrumGain(ch) : settings.GetGain(ch), spectrum);
        // Asked in the unit of the axis: decibels on a spectrum's dB axis.
        const Extended perVolt =
            spectrum && settings.GetAxisType(ch) != 0
                ? DecibelsPerOffsetVolt(settings.GetSensitivity(ch), settings.GetSpectrumGain(ch))
                : 0;
        // For a spectrum dB axis with sensitivity 8 and gain 1, 40 / 8 gives 5 dB per volt and the
        // limits -12..12 V are asked as -60..60 dB. Typing 20 stores 20 / 5 = 4 V. In volts the
        // scale is 1.
        const Extended scale = perVolt > 0 ? perVolt : 1;
        request.Prompt = AppTextN(perVolt > 0 ? 58200 : 9169);
        request.MinValue = limits.Min * scale;
        request.MaxValue = limits.Max * scale;
        request.Value =
            (spectrum ? settings.GetSpectrumOffset(ch) : settings.GetOffset(ch)) * scale;
        if (spectrum) request.CenteredOver = MenuContext.Spectrum;
        if (!AskChannelNumber(request)) break;
        // The spectrum's answer is divided back to volts, as the setting does not depend on the
        // axis type.
        if (spectrum)
            settings.SetSpectrumOffset(ch, request.Value / scale);
        else
            settings.SetOffset(ch, request.Value);
        break;
    }
    case 7:
    case 8: {
        const bool gain = hit.Index == 7;
        request.Prompt = AppTextN(gain ? 9280 : 9391);
        request.Caption = AppTextN(709);
        // Units factors are typed without a spinner, so the step count prepared above is dropped
        // as well.
        request.bSpinner = false;
        request.NumberOfSteps = 0;
        request.MinValue = -UnitsLimit;
        request.MaxValue = UnitsLimit;
        if (gain)
            request.Value =
                spectrum ? settings.GetSpectrumUnitsGain(ch) : settings.GetUnitsGain(ch);
        else
            request.Value =
                spectrum ? settings.GetSpectrumUnitsOffset(ch) : settings.GetUnitsOffset(ch);
        if (!AskChannelNumber(request)) break;
        if (gain && spectrum) settings.SetSpectrumUnitsGain(ch, request.Value);
        if (gain && !spectrum) settings.SetUnitsGain(ch, request.Value);
        if (!gain && spectrum) settings.SetSpectrumUnitsOffset(ch, request.Value);
        if (!gain && !spectrum) settings.SetUnitsOffset(ch, request.Value);
        break;
    }
    // The item acts only from the scope's popup or bar; a hit in another window is ignored.
    case 12:
        if (hit.Window == TWin::ScopePopup || hit.Window == TWin::Scope)
            settings.SetShowChannel(ch, !settings.GetShowChannel(ch));
        break;
    default:
        break;
    }
}

// Moves the tick at once, then sets the range. The menus ticked are the clicked one, both popups
// and the channel's own menu in the three bars.
void SensitivityMenuClickHandler(TObject* Sender) {
    TMenuHit hit = FindChannelItem(
        Sender, kRange,
        {TWin::ScopePopup, TWin::Scope, TWin::Trans, TWin::Spectrum, TWin::VertMenu});
    if (!TakeChannel(hit)) return;
    const int ch = hit.Channel;
    const int i = hit.Index;
    CheckOnlySender(kRange, Sender);
    CheckItemIn(PopupSubmenu(kRange), i);
    CheckItemIn(VertSubmenu(kRange), i);
    for (TWin w : {TWin::Scope, TWin::Trans, TWin::Spectrum})
        CheckItemIn(BarItem(w, {kChannel1 + ch - 1, kRange}), i);
    const auto& table = MenuContext.Tables().SensitivityMenuValues;
    if (i <= table.HighIndex) {
        TSettings& settings = MenuContext.Settings();
        const Extended value = table[i].Value;
        // A table value of 0 stands for automatic ranging and must not be set as a sensitivity.
        if (value == 0) {
            settings.SetAutoRanging(ch, true);
        } else {
            // Automatic ranging is off before the chosen range is set, so the fixed choice takes
            // effect in the fixed mode.
            settings.SetAutoRanging(ch, false);
            settings.SetSensitivity(ch, value);
        }
    }
    // Forgets the channel: a further popup click finds none until a menu opening stores one again.
    if (MenuContext.Scope) MenuContext.Scope->MenuChannel = 0;
}

// Sets no ticks itself; CheckCoupling does so from the settings when a menu opens.
void CouplingMenuClickHandler(TObject* Sender) {
    TMenuHit hit = FindChannelItem(
        Sender, kCoupling,
        {TWin::ScopePopup, TWin::Scope, TWin::Trans, TWin::Spectrum, TWin::VertMenu});
    if (!TakeChannel(hit)) return;
    MenuContext.Settings().SetCoupling(hit.Channel, hit.Index == 0 ? 0 : 1);
    if (MenuContext.Scope) MenuContext.Scope->MenuChannel = 0;
}

void InvertMenuClickHandler(TObject* Sender) {
    // The spectrum's menus are left out because this position holds the axis type there.
    TMenuHit hit = FindChannelItem(Sender, kInvert, {TWin::ScopePopup, TWin::Scope, TWin::Trans});
    if (!TakeChannel(hit)) return;
    MenuContext.Settings().SetInvert(hit.Channel, hit.Index == 0);
}

void SpectrumAxisTypeMenuClickHandler(TObject* Sender) {
    TMenuHit hit = FindChannelItem(Sender, kInvert, {TWin::Spectrum, TWin::VertMenu});
    if (!TakeChannel(hit)) return;
    const uint8_t type = hit.Index == 0 ? 0 : 1;
    TSettings& settings = MenuContext.Settings();
    TSpectrum* f = MenuContext.Spectrum;
    // The cursors keep marking their levels, in the new unit.
    if (f) f->CursorLevelsToAxisType(hit.Channel, type);
    // The cursor levels were converted just before, while the settings still held the old axis
    // type; the other order would lose the unit they were in.
    settings.SetAxisType(hit.Channel, type);
    // On hold the reference settings must follow the new axis type, and each shown reference is
    // marked pending so that its spectrum is worked out again.
    if (settings.amAcquisitionMode() == amHold) {
        MenuContext.ReferenceSettings().SetAxisType(hit.Channel, type);
        if (f)
            for (int n = 1; n <= 4; ++n)
                f->RefSpectrumPending[n] = MenuContext.ReferenceInReferenceMode(n);
    }
    // Last, so that the spectrum is processed with the new axis type and pending marks in place.
    if (f) f->ProcessNewMeasurement();
}

// Items with a text in the table set it directly; an empty text, or a position beyond the table,
// asks the user for one.
void UnitsMenuClickHandler(TObject* Sender) {
    TMenuHit hit = FindChannelItem(
        Sender, kUnits,
        {TWin::ScopePopup, TWin::Scope, TWin::Trans, TWin::Spectrum, TWin::VertMenu});
    if (!TakeChannel(hit)) return;
    const int ch = hit.Channel;
    const int q = hit.Index;
    CheckOnlySender(kUnits, Sender);
    CheckItemIn(PopupSubmenu(kUnits), q);
    TSettings& settings = MenuContext.Settings();
    const auto& table = MenuContext.Tables().UnitsMenuTexts;
    std::string text = q <= table.HighIndex ? JoinCut(table[q].Units, "", 5) : std::string();
    if (text.empty()) {
        // The present units are the starting text, so a cancelled dialog stores them back
        // unchanged.
        text = settings.GetUnits(ch);
        TMenuDialogRequest request;
        request.Kind = TMenuDialogKind::StringInput;
        request.Prompt = AppTextN(8836);
        request.MaxLength = 5;
        request.Text = text;
        request.CenteredOver = OwnerWindow(Sender);
        if (RunMenuDialog(request)) text = JoinCut(request.Text, "", 5);
    }
    settings.SetUnits(ch, text);
    for (TWin w : {TWin::Scope, TWin::Trans})
        CheckItemIn(BarItem(w, {kChannel1 + ch - 1, kUnits}), q);
}

// Stores how finely the mouse adjusts this channel. The ticks are moved as in
// SensitivityMenuClickHandler, and MenuChannel is kept.
void MouseSensMenuItemClickHandler(TObject* Sender) {
    TMenuHit hit = FindChannelItem(
        Sender, kMouseSens,
        {TWin::ScopePopup, TWin::Scope, TWin::Trans, TWin::Spectrum, TWin::VertMenu});
    if (!TakeChannel(hit)) return;
    const int ch = hit.Channel;
    const int j = hit.Index;
    CheckOnlySender(kMouseSens, Sender);
    CheckItemIn(PopupSubmenu(kMouseSens), j);
    CheckItemIn(VertSubmenu(kMouseSens), j);
    for (TWin w : {TWin::Scope, TWin::Trans, TWin::Spectrum})
        CheckItemIn(BarItem(w, {kChannel1 + ch - 1, kMouseSens}), j);
    const auto& table = MenuContext.Tables().MouseSensMenuValues;
    // The tick has moved already, but a position without a table value changes no setting.
    if (j > table.HighIndex) return;
    const auto steps = static_cast<int32_t>(std::llround(table[j].Value));
    MenuContext.AppSettings().SetnMouseAdjustSensCh(ch, steps);
    TScope* s = MenuContext.Scope;
    // The scope's axis holds its own step, so the new value is handed to it as well as to the
    // settings.
    if (s && s->Display && s->Display->VerticalAxis(ch))
        s->Display->VerticalAxis(ch)->SetnOffsetStep(steps);
}

void ShowLauncherWindow() {
    TLauncherServices* services = MenuContext.Services();
    // Without launcher services or a launcher form there is nothing to show.
    TForm* main = services ? services->LauncherForm() : nullptr;
    if (!main) return;
    main->Show();
    // Setting the normal state restores a minimized launcher; bringing it to the front comes after
    // it is shown and restored.
    main->SetWindowState(wsNormal);
    main->BringToFront();
}

} // namespace kardeno
