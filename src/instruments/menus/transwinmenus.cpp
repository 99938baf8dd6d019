// The recorder window's part of its menus: the captions of the bar from the
// language texts (mostly the oscilloscope's own captions, since the bar is
// largely a copy of its menus), the check marks and enabled states of each
// submenu as it opens, and the click handlers the window owns or forwards.
#include "instruments/recorder/trans.h"

#include "core/global.h"
#include "driver/adkx520.h"
#include "instruments/menus/cursmenu.h"
#include "instruments/menus/hndlmenu.h"
#include "instruments/menus/hormenu.h"
#include "instruments/menus/refmenu.h"
#include "instruments/menus/transmenus.h"
#include "instruments/scope/scope.h"
#include "menucore/menucore.h"

#include <string>
#include <vector>

namespace kardeno {

namespace {

// The recorder bar's top items.
enum : int {
    // These must follow the order in which CreateTransMenus adds the top items. Channels 1 to 4
    // take positions 2 to 5, which is why the numbers jump from kChannel1 to kTimebase.
    kFile = 0,
    kMeasure = 1,
    kChannel1 = 2,
    kTimebase = 6,
    kTrigger = 7,
    kCursors = 8,
    kMath = 9,
    kReferences = 10,
    kSettings = 11,
    kHelp = 12,
};

// Positions inside a channel menu.
enum : int {
    // Positions in the oscilloscope's channel menu, of which the recorder's channel menus are
    // copies; the numbers not named here get no marks in UpdateSubmenu.
    kRange = 0,
    kCoupling = 1,
    kDCLevel = 2,
    kInvert = 5,
    kUnits = 6,
    kMouseSens = 10,
};

// Measure's scroll-mode item and the run of six behind item 6.
constexpr int kScrollMode = 12;

// An item that opens a dialog: text offset and the dialog mark, cut to n.
constexpr size_t kTimebaseCut = 54;
constexpr size_t kDialogCut = 39;

std::string M(int32_t offset) {
    return MenuTextN(offset);
}

void CaptionItem(TMenuItem* item, const std::string& caption) {
    SetCaptionAt(item, caption);
}

void CaptionChannelMenus(TMenuItem* bar, const TMenuItem* scopeBar) {
    const std::string notAvailable = M(2519);
    const TKX520* driver = MenuContext.Driver();
    for (int ch = 1; ch <= 4; ++ch) {
        TMenuItem* menu = MenuItemAt(bar, {kChannel1 + ch - 1});
        if (!menu) continue;
        // The captions have to be copied before the loop below, which compares the copied texts.
        // An entry that reads as not available in the oscilloscope's bar is hidden here instead of
        // shown with that text.
        CopyCaptions(MenuItemAt(scopeBar, {kChannel1 + ch - 1}), menu, true);
        for (int p = 0; p < menu->Count(); ++p) {
            TMenuItem* item = menu->Items(p);
            for (int r = 0; r < item->Count(); ++r)
                if (item->Items(r)->Caption() == notAvailable) item->Items(r)->SetVisible(false);
        }
        SetVisibleAt(MenuItemAt(menu, {11}), false);
        SetVisibleAt(MenuItemAt(menu, {12}), false);
        // Hidden only when a driver is there and reports no DC level; without a driver the item
        // stays as it is.
        if (driver && !driver->bHasDCLevel) SetVisibleAt(MenuItemAt(menu, {kDCLevel}), false);
    }
}

// Measure opens: the channel items from the measure mode, automatic start.
void CheckMeasure(TMenuItem* menu) {
    const TSettings& settings = MenuContext.Settings();
    const TKX520* driver = MenuContext.Driver();
    // Two channels are assumed while there is no driver.
    const int channels = driver ? driver->nChannels : 2;
    const TMeasureMode mode = settings.mMeasureMode();
    bool marks[5] = {};
    // Both modes use channels 1 and 2. With more than two channels, items 0 and 1 are marked
    // separately; with two, the single item 4 stands for the pair. In other modes item ch - 1 is
    // marked for each channel that takes part.
    if (mode == mCh12 || mode == mXY) {
        if (channels > 2)
            marks[0] = marks[1] = true;
        else
            marks[4] = true;
    } else {
        for (int ch = 1; ch <= 4; ++ch)
            marks[ch - 1] = MenuContext.ChannelInMeasureMode(ch);
    }
    // All five items are set on each opening, marked or not, so that no mark is left over from an
    // earlier mode.
    for (int i = 0; i < 5; ++i)
        SetCheckedAt(MenuItemAt(menu, {i}), marks[i]);
    SetCheckedAt(MenuItemAt(menu, {15}), settings.bTransAutoStart());
}

// A channel's input range: the first item of the present sensitivity, else
// the last one.
void CheckRange(TMenuItem* menu, int ch) {
    const auto& table = MenuContext.Tables().SensitivityMenuValues;
    const Extended sensitivity = MenuContext.Settings().GetSensitivity(ch);
    CheckFirstMatch(menu, [&](int i) { return ValueAt(table, i, sensitivity); });
}

// The record-length list: the first item of the present length, else the
// last one (the item for lengths the table does not hold).
void CheckRecordLengths(TMenuItem* menu) {
    const auto& table = MenuContext.Tables().TransRecLenMenuValues;
    // The length is held as Extended to be compared with the table's values; item i stands for
    // table entry i.
    const Extended length = MenuContext.Settings().lRecordLength();
    CheckFirstMatch(menu, [&](int i) { return ValueAt(table, i, length); });
}

void CheckInterpolation(TMenuItem* menu) {
    // Item 0 is also what remains for a value the switch does not name. No interpolation and step
    // interpolation share it.
    int item = 0;
    switch (MenuContext.AppSettings().itTransInterpolation()) {
    case itNone:
    case itStep:
        item = 0;
        break;
    case itLinear:
        item = 1;
        break;
    case itQuadratic:
        item = 2;
        break;
    }
    CheckExactlyOne(menu, item);
}

void UpdateTopMenu(TScope* scope, TMenuItem* menu, int top) {
    const TSettings& settings = MenuContext.Settings();
    // Worked out for any top item, but only 1 to 4 are channels: top 4 gives channel 3, while File
    // gives -1 and Timebase 5, which the range test in the default case drops.
    const int ch = top - kChannel1 + 1;
    switch (top) {
    case kMeasure:
        CheckMeasure(menu);
        break;
    case kCursors:
        CheckExactlyOne(menu, CursorItem(settings.ctTransCursorType()));
        break;
    case kMath: {
        const bool ch12 = settings.mMeasureMode() == mCh12;
        // Math items 2 to 4 can be chosen only while exactly the mode for channels 1 and 2 is set;
        // in other modes they are greyed but may still carry the mark.
        for (int i = 2; i <= 4; ++i)
            SetEnabledAt(MenuItemAt(menu, {i}), ch12);
        CheckExactlyOne(menu, MathItem(settings.mmMathMode()));
        break;
    }
    case kReferences:
        // Reference n is item n + 1, so references 1 to 4 are items 2 to 5.
        for (int n = 1; n <= 4; ++n)
            SetCheckedAt(MenuItemAt(menu, {n + 1}), MenuContext.ReferenceInReferenceMode(n));
        SetEnabledAt(MenuItemAt(menu, {6}), MenuContext.ReferencesFromFile());
        SetCheckedAt(MenuItemAt(menu, {7}), settings.bScaleReferences());
        // The recorder's own item says whether the references show while it
        // records, from the start (a settings file may have changed it).
        SetCheckedAt(MenuItemAt(menu, {8}), settings.bTransShowReferences());
        break;
    case kSettings:
        SetCheckedAt(MenuItemAt(menu, {2}), settings.bScopeShowRiseTime());
        // The two time axis types are marked when Settings itself opens, one level early;
        // UpdateSubmenu handles only the interpolation list there.
        SetCheckedAt(MenuItemAt(menu, {3, 0}), settings.afTransTimebase() == afRealTime);
        SetCheckedAt(MenuItemAt(menu, {3, 1}), settings.afTransTimebase() == afSampleTime);
        break;
    default:
        // A channel menu: its commands concern this channel from now on.
        if (ch >= 1 && ch <= 4 && scope) scope->MenuChannel = ch;
        break;
    }
}

// Here menu is the submenu that opens, so the paths below start inside it. Submenus without marks
// or states fall through untouched.
void UpdateSubmenu(TScope* scope, TMenuItem* menu, int top, int sub) {
    const int ch = top - kChannel1 + 1;
    if (top == kFile && sub == 3) {
        CheckFileType(menu);
    } else if (top == kFile && sub == 4) {
        CheckReadMode(menu);
    } else if (top == kMeasure && sub == kScrollMode) {
        // A mode other than tmScan marks the second item, so exactly one of the two is marked.
        const bool scan = MenuContext.Settings().tmTransScrollMode() == tmScan;
        SetCheckedAt(MenuItemAt(menu, {0}), scan);
        SetCheckedAt(MenuItemAt(menu, {1}), !scan);
    } else if (ch >= 1 && ch <= 4) {
        // Only the five submenus with marks go on; the others return before the channel is set.
        if (sub != kRange && sub != kCoupling && sub != kInvert && sub != kUnits &&
            sub != kMouseSens)
            return;
        if (scope) scope->MenuChannel = ch;
        switch (sub) {
        case kRange:
            CheckRange(menu, ch);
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
        // The test above lets five positions through and four are handled, so this is the mouse
        // sensitivity.
        default:
            CheckMouseSens(menu, ch);
            break;
        }
    } else if (top == kTimebase && sub == 1) {
        CheckRecordLengths(menu);
    } else if (top == kSettings && sub == 4) {
        CheckInterpolation(menu);
    }
}

} // namespace

// ------------------------------------------------------------ captions

void TTrans::ApplyLanguageMenus() {
    // Captions are placed by position, so the bar must be built first. The oscilloscope's captions
    // must be up to date as well, since several menus copy them.
    if (MenuContext.Trans != this || !MenuContext.Services() || !MainMenu) return;
    TMenuItem* bar = MainMenu->Items();
    TScope* scope = MenuContext.Scope;
    const TMenuItem* scopeBar = scope && scope->MainMenu ? scope->MainMenu->Items() : nullptr;

    // The top items.
    const int32_t top[] = {914, 950, 0, 0, 0, 0, 1022, 1094, 1130, 1166, 1202, 1238, 1274};
    for (int i = 0; i < 13; ++i) {
        if (i >= kChannel1 && i < kChannel1 + 4)
            CaptionItem(MenuItemAt(bar, {i}), ReplaceChannelMark(M(986), i - kChannel1 + 1));
        else
            CaptionItem(MenuItemAt(bar, {i}), M(top[i]));
    }

    // File: the oscilloscope's captions; the export item captioned, then
    // hidden.
    TMenuItem* file = MenuItemAt(bar, {kFile});
    CopyCaptions(MenuItemAt(scopeBar, {kFile}), file, true);
    // Set after the copy, so that these fixed texts replace what came from the oscilloscope.
    CaptionItem(MenuItemAt(file, {7}), "Export waveform");
    CaptionItem(MenuItemAt(file, {7, 0}), "DasyLab .ASC");
    SetVisibleAt(MenuItemAt(file, {7}), false);

    // Measure.
    TMenuItem* measure = MenuItemAt(bar, {kMeasure});
    for (int ch = 1; ch <= 4; ++ch)
        CaptionItem(MenuItemAt(measure, {ch - 1}), ReplaceChannelMark(M(2000), ch));
    CaptionItem(MenuItemAt(measure, {4}), M(2036));
    CaptionItem(MenuItemAt(measure, {6}), M(950));
    const int32_t runOfSix[] = {8563, 8353, 8395, 8374, 8416, 8437};
    for (int i = 0; i < 6; ++i)
        CaptionItem(MenuItemAt(measure, {6, i}), M(runOfSix[i]));
    CaptionItem(MenuItemAt(measure, {7}), M(3686));
    CaptionItem(MenuItemAt(measure, {9}), M(5690));
    CaptionItem(MenuItemAt(measure, {10}), M(5726));
    CaptionItem(MenuItemAt(measure, {kScrollMode}), M(2339));
    CaptionItem(MenuItemAt(measure, {kScrollMode, 0}), M(2375));
    CaptionItem(MenuItemAt(measure, {kScrollMode, 1}), M(2411));
    CaptionItem(MenuItemAt(measure, {15}), M(2303));
    CaptionItem(MenuItemAt(measure, {14}), DialogCaption(2252, 54));

    // Channels.
    CaptionChannelMenus(bar, scopeBar);

    // Time base.
    TMenuItem* timebase = MenuItemAt(bar, {kTimebase});
    CaptionItem(MenuItemAt(timebase, {0}), DialogCaption(5762, kTimebaseCut));
    CaptionItem(MenuItemAt(timebase, {1}), M(3722));
    SetVisibleAt(MenuItemAt(timebase, {2}), false);
    CaptionItem(MenuItemAt(timebase, {3}), DialogCaption(3794, kTimebaseCut));
    CaptionItem(MenuItemAt(timebase, {4}), DialogCaption(3845, kTimebaseCut));
    SetVisibleAt(MenuItemAt(timebase, {5}), false);
    SetVisibleAt(MenuItemAt(timebase, {9}), false);
    // Trims the bar's own list; the popup's list is trimmed in SetTransHorizontalMenuCaptions,
    // called at the end.
    CaptionTransRecordLengths(MenuItemAt(timebase, {1}));

    // Trigger.
    TMenuItem* trigger = MenuItemAt(bar, {kTrigger});
    CaptionItem(MenuItemAt(trigger, {0}), M(4220));
    // The channels are items 0 to 3 of the source list and the other sources items 5 to 9; item 4
    // between them gets no text here.
    for (int ch = 1; ch <= 4; ++ch)
        CaptionItem(MenuItemAt(trigger, {0, ch - 1}), ReplaceChannelMark(M(2000), ch));
    const int32_t sources[] = {4292, 4328, 4364, 4400, 4436};
    for (int i = 0; i < 5; ++i)
        CaptionItem(MenuItemAt(trigger, {0, 5 + i}), M(sources[i]));
    CaptionItem(MenuItemAt(trigger, {1}), M(4616));
    // The nine texts lie 36 apart in the language table: item 0 is at 4652 and item 8 at 4652 +
    // 288 = 4940.
    for (int i = 0; i < 9; ++i)
        CaptionItem(MenuItemAt(trigger, {1, i}), M(4652 + 36 * i));
    // Channel ch has its dialog at item 1 + ch, which makes items 2 to 5.
    for (int ch = 1; ch <= 4; ++ch)
        CaptionItem(MenuItemAt(trigger, {1 + ch}),
                    JoinCut(ReplaceChannelMark(M(4976), ch), M(5), kDialogCut));
    CaptionItem(MenuItemAt(trigger, {6}), M(5048));
    CaptionItem(MenuItemAt(trigger, {7}), M(5084));

    // Cursors, Math, References: the oscilloscope's; one item more in
    // References.
    for (int i : {kCursors, kMath, kReferences})
        CopyCaptions(MenuItemAt(scopeBar, {i}), MenuItemAt(bar, {i}), false);
    // The added item comes right after the copied ones, so its position is the oscilloscope's item
    // count: with eight items there, it is item 8, the one UpdateTopMenu marks. The two lists must
    // therefore agree in length.
    if (const TMenuItem* scopeReferences = MenuItemAt(scopeBar, {kReferences}))
        CaptionItem(MenuItemAt(bar, {kReferences, scopeReferences->Count()}), M(5639));

    // Settings and Help.
    TMenuItem* settings = MenuItemAt(bar, {kSettings});
    CaptionItem(MenuItemAt(settings, {0}), DialogCaption(7075, kDialogCut));
    CaptionItem(MenuItemAt(settings, {1}), M(7700));
    CaptionItem(MenuItemAt(settings, {2}), M(7219));
    CaptionItem(MenuItemAt(settings, {3}), M(7490));
    CaptionItem(MenuItemAt(settings, {3, 0}), M(7572));
    CaptionItem(MenuItemAt(settings, {3, 1}), M(7531));
    CaptionItem(MenuItemAt(settings, {4}), M(5798));
    CaptionItem(MenuItemAt(settings, {4, 0}), M(5834));
    CaptionItem(MenuItemAt(settings, {4, 1}), M(5870));
    CaptionItem(MenuItemAt(settings, {4, 2}), M(5906));
    CaptionItem(MenuItemAt(settings, {5}), M(6014));
    TMenuItem* help = MenuItemAt(bar, {kHelp});
    CaptionItem(MenuItemAt(help, {0}), M(5942));
    // Text 0 is the separator, as used for Measure when the bar is built.
    CaptionItem(MenuItemAt(help, {1}), M(0));
    CaptionItem(MenuItemAt(help, {2}), DialogCaption(5978, 54));

    // The horizontal popup and the display's popup have captions of their own and follow each
    // language change of the bar.
    ApplyLanguageHorizontalMenu();
    ApplyLanguageDisplayMenu();
}

void TTrans::BuildHorizontalMenu() {
    BuildTransHorizontalMenu();
}

void TTrans::ApplyLanguageHorizontalMenu() {
    SetTransHorizontalMenuCaptions();
}

void TTrans::ApplyLanguageDisplayMenu() {
    SetTransDisplayMenuCaptions();
}

// ------------------------------------------------------------ check marks

void TTrans::WndProc(TMessage& Message) {
    // A stored number of 0 means there is no such message yet. Without the first test, WM_NULL,
    // which is 0, would be taken for it. The message is used up here and does not reach the form.
    if (FMemoQuestionMessage != 0 && Message.Msg == FMemoQuestionMessage) {
        AskToRemoveMemos();
        return;
    }
    // The states are set before the form handles the message, so that the menu appears with them.
    if (Message.Msg == WM_INITMENUPOPUP) InitMenuPopup(static_cast<HMENU>(Message.WParam));
    TForm::WndProc(Message);
}

void TTrans::InitMenuPopup(HMENU handle) {
    if (!MainMenu || !MenuContext.Services()) return;
    TMenuItem* bar = MainMenu->Items();
    // Printing needs a printer and waits while a record runs.
    const TLauncherServices* launcher = MenuContext.Services();
    // Done before the path is known, so whichever menu opens brings the File item up to date.
    SetEnabledAt(MenuItemAt(bar, {kFile, 9}),
                 MenuContext.bPrinterPresent() && !launcher->bTransientRecording);

    // The positions leading from the bar to the opening menu. {2} is channel 1's menu and {2, 0}
    // its range list; an empty path gives nothing to update, and deeper levels have no states to
    // set.
    const std::vector<int> path = HandlePath(bar, handle);
    if (path.empty() || path.size() > 2) return;
    TMenuItem* menu = MenuItemAt(bar, std::span<const int>(path));
    if (path.size() == 1)
        UpdateTopMenu(MenuContext.Scope, menu, path[0]);
    else
        UpdateSubmenu(MenuContext.Scope, menu, path[0], path[1]);
}

// ------------------------------------------------------------ clicks

void TTrans::HorizontalMenuPopup(TObject* Sender) {
    TransHorizontalMenuPopupHandler(Sender);
}

void TTrans::RecordLengthMenuItemClick(TObject* Sender) {
    TransRecLenMenuItemClickHandler(Sender);
}

void TTrans::HorAxisTypeMenuClick(TObject* Sender) {
    TransHorAxisTypeMenuClickHandler(Sender);
}

// The choice is told by the item's place in the bar, not by its caption; another sender leaves the
// mode alone. The marks follow when the submenu opens next.
void TTrans::ScrollMenuItemClick(TObject* Sender) {
    if (!MenuContext.Services() || !MainMenu) return;
    TSettings& settings = MenuContext.Settings();
    if (IsItemAt(Sender, MainMenu, {kMeasure, kScrollMode, 0}))
        settings.SettmTransScrollMode(tmScan);
    else if (IsItemAt(Sender, MainMenu, {kMeasure, kScrollMode, 1}))
        settings.SettmTransScrollMode(tmRoll);
}

void TTrans::CreateMenus() {
    CreateTransMenus(this);
}

// BuildTransMainMenu appends without checking, so bMenusBuilt keeps a second call from doubling
// the items. It also works on MenuContext.Trans, which has to be this window.
void TTrans::BuildMenus() {
    if (bMenusBuilt || MenuContext.Trans != this) return;
    BuildTransMainMenu();
    bMenusBuilt = true;
}

} // namespace kardeno
