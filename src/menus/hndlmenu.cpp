/*
 * Brings the oscilloscope menus' marks, enabled states and captions in line with the settings just
 * before they show. For the bar, the opening submenu's handle is turned into a path of item
 * positions, and the length and values of that path select the block to run; the popup handlers
 * pass their own items to many of the same helpers. The routines share MenuContext and the scope's
 * MenuChannel. Items are found by position, so the menu layout and the position constants have to
 * change together.
 */
#include "menus/hndlmenu.h"

#include "components/compdisp.h"
#include "driver/adkx520.h"
#include "menus/cursmenu.h"
#include "menus/hormenu.h"
#include "menus/menucore.h"
#include "menus/trigmenu.h"
#include "recorder/trans.h"
#include "scope/scope.h"

#include <string>
#include <vector>

namespace kardeno {

namespace {

// The scope bar's items.
enum : int {
    kFile = 0,
    kMeasure = 1,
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
    kInvert = 5,
    kUnits = 6,
    kMouseSens = 10,
    kShowChannel = 12,
};

// Either argument may be null: the bar's two envelope submenus open separately and each passes
// only itself, while the popup passes both. MenuItemAt and SetCheckedAt therefore have to accept a
// missing menu. If no table value equals the envelope number, no count stays checked.
void CheckEnvelope(TMenuItem* mode, TMenuItem* counts) {
    const TSettings& settings = MenuContext.Settings();
    SetCheckedAt(MenuItemAt(mode, {0}), settings.bEnvelopeMode());
    SetCheckedAt(MenuItemAt(mode, {1}), !settings.bEnvelopeMode());
    if (!counts) return;
    UncheckAll(counts);
    const auto& table = MenuContext.Tables().EnvelopeMenuValues;
    for (int i = 0; i < counts->Count(); ++i)
        if (ValueAt(table, i, settings.nEnvelopeNumber())) {
            counts->Items(i)->SetChecked(true);
            break;
        }
}

// Gathers six marks first, so the items that do not apply are cleared in the same pass. In mCh12 a
// driver with more than two channels gets items 0 and 1 checked, otherwise the single item 4;
// without a driver two channels are assumed. Modes other than mCh12 and mXY ask channel by channel
// and leave items 4 and 5 unchecked.
void CheckMeasure(TMenuItem* menu) {
    const TSettings& settings = MenuContext.Settings();
    const TKX520* driver = MenuContext.Driver();
    int channels = driver ? driver->nChannels : 2;
    bool marks[6] = {};
    switch (settings.mMeasureMode()) {
    case mCh12:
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

// Stores the channel when the channel menu itself opens; the blocks for its nested submenus take
// the channel from the path and do not store it.
void UpdateChannelMenu(TScope* s, TMenuItem* menu, int ch) {
    s->MenuChannel = ch;
    SetCheckedAt(MenuItemAt(menu, {kShowChannel}), MenuContext.Settings().GetShowChannel(ch));
}

} // namespace

// The null test is needed because Count is called on the menu directly. Auto-ranging takes
// precedence over the stored sensitivity: in a menu of 13 items it checks position 12 and the
// table is not searched.
void CheckInputRange(TMenuItem* menu, int ch) {
    const TSettings& settings = MenuContext.Settings();
    if (!menu) return;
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
        // The bounds are tested first, so a menu item beyond the table's end does not index it.
        return i >= table.LowIndex && i <= table.HighIndex && table[i].Units == units;
    });
}

void CheckMouseSens(TMenuItem* menu, int ch) {
    const auto& table = MenuContext.Tables().MouseSensMenuValues;
    Extended steps = MenuContext.AppSettings().GetnMouseAdjustSensCh(ch);
    CheckFirstMatch(menu, [&](int i) { return ValueAt(table, i, steps); });
}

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

void UpdateScopeMenuPopup(HMENU handle) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->MainMenu) return;
    TMenuItem* bar = s->MainMenu->Items();
    // Done before the handle is looked up, so the print item is refreshed even if the handle leads
    // to none of the blocks below.
    SetEnabledAt(MenuItemAt(bar, {kFile, 9}), MenuContext.bPrinterPresent());

    std::vector<int> path = HandlePath(bar, handle);
    // One position means a submenu of the bar, two a submenu inside that one. Anything else has no
    // block here, and path[0] below needs a path that is not empty.
    if (path.empty() || path.size() > 2) return;
    TMenuItem* menu = MenuItemAt(bar, std::span<const int>(path));
    const TSettings& settings = MenuContext.Settings();
    const TApplicationSettings& app = MenuContext.AppSettings();
    int top = path[0];
    // Bar position 4 gives 4 - 2 + 1 = channel 3. File, measure and horizontal give -1, 0 and 5,
    // so testing for 1 to 4 keeps them out of the channel blocks.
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
            // The three combining items are enabled only in mCh12, but the mark follows the math
            // mode whether or not its item is enabled.
            bool ch12 = settings.mMeasureMode() == mCh12;
            for (int i = 2; i <= 4; ++i)
                SetEnabledAt(MenuItemAt(menu, {i}), ch12);
            CheckExactlyOne(menu, MathItem(settings.mmMathMode()));
            break;
        }
        case kReferences:
            // Reference n sits at position n + 1, so references 1 to 4 use items 2 to 5.
            for (int n = 1; n <= 4; ++n)
                SetCheckedAt(MenuItemAt(menu, {n + 1}), MenuContext.ReferenceInReferenceMode(n));
            SetEnabledAt(MenuItemAt(menu, {6}), MenuContext.ReferencesFromFile());
            SetCheckedAt(MenuItemAt(menu, {7}), settings.bScaleReferences());
            break;
        case kSettings:
            SetCheckedAt(MenuItemAt(menu, {2}), settings.bScopeShowRiseTime());
            break;
        default:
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
        CheckEnvelope(menu, nullptr);
    } else if (top == kMeasure && sub == 12) {
        CheckEnvelope(nullptr, menu);
    } else if (top == kMeasure && sub == 13) {
        if (s->AverageMenu) UncheckAll(s->AverageMenu->Items());
        // The setting is itself the item position, so no table is searched: 3 selects the fourth
        // item.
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
        UpdateHorMouseSensChecks();
    } else if (top == kTrigger && sub == 0) {
        CheckExactlyOne(menu, TriggerSourceItem(settings.tsTriggerSource()));
    } else if (top == kTrigger && sub == 1) {
        CheckExactlyOne(menu, TriggerKindItem(settings.tkTriggerKind()));
    } else if (top == kSettings && sub == 3) {
        TInterpolationType type = app.itScopeInterpolation();
        // Positions count from itStep, which gives item 0. For itNone the marks stay as they were.
        if (type != itNone) CheckExactlyOne(menu, type - itStep);
    }
}

// File type and read mode sit at positions 3 and 4 here as in the bar's File menu, so the same two
// checks serve both.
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

void ChannelAdjustMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->ChannelAdjustMenu) return;
    TPopupMenu* popup = s->ChannelAdjustMenu;
    const TComponent* opener = popup->PopupComponent();

    // 1. The channel, and what kind of component opened the popup.
    int ch = 0;
    bool scopeVertAxis = false, scopeHorAxis = false, unitLabel = false;
    // Stops at the first match and is skipped without an opener, so a label that is not found
    // cannot match as null. A recorder axis sets only the channel; the flags stay false, which
    // later affects the range marks and the visibility of one item.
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
    // This axis also gives channel 1, but with its flag set, so the steps below treat it as a
    // scope axis, unlike an unknown opener.
    if (!ch && opener && s->Display && opener == s->Display->HorAxis) {
        ch = 1;
        scopeHorAxis = true;
    }
    // Any other opener: channel 1, for the popup and its commands alike.
    if (!ch) ch = 1;
    s->MenuChannel = ch;
    bool scopeAxis = scopeVertAxis || scopeHorAxis;

    // 2. The channel's own captions from its bar menu.
    TMenuItem* items = popup->Items();
    if (s->MainMenu) {
        TMenuItem* barMenu = MenuItemAt(s->MainMenu, {kChannel1 + ch - 1});
        // The popup and the channel menu share these positions, so one path finds both items. For
        // channel 3 the source is bar item 2 + 3 - 1 = 4. A caption is copied only where both
        // items exist.
        for (auto path : {std::vector<int>{kRange}, std::vector<int>{kCoupling, 0},
                          std::vector<int>{kCoupling, 1}, std::vector<int>{kInvert}}) {
            TMenuItem* from = MenuItemAt(barMenu, std::span<const int>(path));
            TMenuItem* to = MenuItemAt(items, std::span<const int>(path));
            if (from && to) to->SetCaption(from->Caption());
        }
    }

    // 3. Input range: the automatic item from the scope's axes, else every
    // item of the present range.
    const TSettings& settings = MenuContext.Settings();
    TMenuItem* range = MenuItemAt(items, {kRange});
    if (range && range->Count() > 0) {
        UncheckAll(range);
        // For a unit label or a recorder axis the present sensitivity is marked even while
        // auto-ranging is on. That search does not stop at a match, so equal table entries each
        // get their item checked.
        if (settings.GetAutoRanging(ch) && scopeAxis) {
            range->Items(range->Count() - 1)->SetChecked(true);
        } else {
            const auto& table = MenuContext.Tables().SensitivityMenuValues;
            for (int i = 0; i < range->Count(); ++i)
                if (ValueAt(table, i, settings.GetSensitivity(ch)))
                    range->Items(i)->SetChecked(true);
        }
        // 4. The item of the measuring mode shown only from the scope.
        int concerned = range->Count() - 1;
        if (settings.AVOMeasureMode() == OhmMeasure) concerned = 9;
        if (settings.AVOMeasureMode() == AmpMeasure) concerned = 3;
        SetVisibleAt(MenuItemAt(range, {concerned}), scopeAxis || unitLabel);
    }

    // 5.-8.
    CheckCoupling(MenuItemAt(items, {kCoupling}), ch);
    CheckInvert(MenuItemAt(items, {kInvert}), ch);
    CheckUnits(MenuItemAt(items, {kUnits}), ch);
    CheckMouseSens(MenuItemAt(items, {kMouseSens}), ch);

    // 9. Show channel, only from the scope's vertical axes and unit labels.
    if (scopeVertAxis || unitLabel)
        SetCheckedAt(MenuItemAt(items, {kShowChannel}), settings.GetShowChannel(ch));
}

} // namespace kardeno
