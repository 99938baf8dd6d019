/*
 * Carries out clicks in the trigger and pre-trigger menus of the oscilloscope and, in part, of the
 * recorder. A handler finds the clicked item's position by comparing the Sender with the menus'
 * items or by scanning check marks, then turns that position into a setting or a dialog. Dialogs
 * are loaded from the settings and written back after an accepted run; a cancelled one writes
 * nothing. The three dialog pointers are shared state: null until first use, and null again once
 * the dialog is destroyed.
 */
#include "instruments/menus/trigmenu.h"

#include "instruments/menus/menudialogs.h"
#include "instruments/menus/scopemenus.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/pretrigposdlg.h"
#include "instruments/scope/pxiexttrigdlg.h"
#include "instruments/scope/scope.h"
#include "instruments/scope/triglevhysdlg.h"
#include "menucore/menucore.h"
#include "platform/application.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace kardeno {

TTrigLevHysDlg* TrigLevHysDlg = nullptr;
TPxiExtTrigDlg* PxiExtTrigDlg = nullptr;
TPreTrigPosDlg* PreTrigPosDlg = nullptr;

namespace {

// kTriggerBarItem and kDipTime are both 7 but count different things: the first is the trigger
// menu's place in a main menu, the second an item's place inside the trigger menu.
enum : int { kSources = 0, kKinds = 1, kTimeOut = 6, kDipTime = 7, kTriggerBarItem = 7 };

TMenuItem* ScopeTriggerPopup() {
    TScope* s = MenuContext.Scope;
    return s && s->TriggerMenu ? s->TriggerMenu->Items() : nullptr;
}
TMenuItem* ScopeTriggerBar() {
    TScope* s = MenuContext.Scope;
    return s ? MenuItemAt(s->MainMenu, {kTriggerBarItem}) : nullptr;
}
TMenuItem* TransTriggerBar() {
    TTrans* t = MenuContext.Trans;
    return t ? MenuItemAt(t->MainMenu, {kTriggerBarItem}) : nullptr;
}

// The index of sender among menu's items; -1 when it is none of them.
int IndexIn(const TObject* sender, const TMenuItem* menu) {
    if (!sender || !menu) return -1;
    for (int i = 0; i < menu->Count(); ++i)
        if (menu->Items(i) == sender) return i;
    return -1;
}

// The index of sender in submenu position of the oscilloscope's popup and
// bar and, up to lastTrans, the recorder's bar; -1 when none.
int IndexInTriggerLists(const TObject* sender, int position, int lastTrans) {
    for (TMenuItem* list : {ScopeTriggerPopup(), ScopeTriggerBar()}) {
        int i = IndexIn(sender, MenuItemAt(list, {position}));
        if (i >= 0) return i;
    }
    // Only the recorder's index is limited: with lastTrans 9 its item 9 is accepted and item 10
    // gives -1, while an oscilloscope index is returned as found.
    int i = IndexIn(sender, MenuItemAt(TransTriggerBar(), {position}));
    return i >= 0 && i <= lastTrans ? i : -1;
}

// The dialog in slot, made with owner on first use; the slot is cleared
// when the dialog is freed (with its owner, too).
template <class Form> Form* KeptDialog(Form*& slot, TComponent* owner) {
    if (slot) return slot;
    slot = Create<Form>(owner);
    // An OnDestroy handler already present is kept and run first, while the slot still points at
    // the dialog. Clearing the slot makes the next call create a new dialog instead of returning a
    // freed one.
    TNotifyEvent previous = slot->OnDestroy;
    slot->OnDestroy = [&slot, previous](TObject* sender) {
        if (previous) previous(sender);
        slot = nullptr;
    };
    return slot;
}

TComponent* DialogOwner(bool mainWindow) {
    if (mainWindow && MenuContext.Main)
        if (TForm* form = MenuContext.Main->LauncherForm()) return form;
    return &Application;
}

// Source, switches and slopes are written together after an accepted answer, so a cancelled dialog
// keeps the previous source.
void PxiSourceCommand() {
    TSettings& settings = MenuContext.Settings();
    KeptDialog(PxiExtTrigDlg, DialogOwner(false));
    PxiExtTrigDlg->SetTrigSwitches(settings.byPxiExtTrigSwitches());
    PxiExtTrigDlg->SetTrigSlopes(settings.byPXIExtTrigSlopes());
    TMenuDialogRequest request =
        MenuDialogRequest(TMenuDialogKind::PxiTrigger, "", MenuContext.Scope);
    request.Values = {static_cast<Extended>(PxiExtTrigDlg->GetTrigSwitches()),
                      static_cast<Extended>(PxiExtTrigDlg->GetTrigSlopes())};
    bool ok = RunMenuDialog(request, [](TMenuDialogRequest& r) {
        CenterFormOverControl(const_cast<TControl*>(r.CenteredOver), PxiExtTrigDlg);
        if (PxiExtTrigDlg->ShowModal() != mrOk) return false;
        r.Values = {static_cast<Extended>(PxiExtTrigDlg->GetTrigSwitches()),
                    static_cast<Extended>(PxiExtTrigDlg->GetTrigSlopes())};
        return true;
    });
    if (!ok || request.Values.size() < 2) return;
    settings.SettsTriggerSource(tsPxiExt);
    settings.SetbyPxiExtTrigSwitches(static_cast<uint8_t>(request.Values[0]));
    settings.SetbyPXIExtTrigSlopes(static_cast<uint8_t>(request.Values[1]));
}

// ch is the channel, 1 to 4. One dialog serves all four, so its fields are reloaded from the
// settings at each opening; otherwise it would show the channel edited last.
void LevelCommand(int ch) {
    TSettings& settings = MenuContext.Settings();
    TTrigLevHysDlg* dlg = KeptDialog(TrigLevHysDlg, DialogOwner(true));
    dlg->SetChannelRange(static_cast<double>(settings.GetSensitivity(ch)));
    dlg->SetTriggerKind(settings.tkTriggerKind());
    dlg->SetLevelMode(settings.GetTrigLevelKind(ch));
    dlg->SetHysteresisMode(settings.GetTrigHystKind(ch));
    dlg->SetLevel(static_cast<double>(settings.GetTrigLevel(ch)));
    dlg->SetHysteresis(static_cast<double>(settings.GetTrigHysteresis(ch)));
    dlg->SetAutoLevel(settings.GetTrigLevelPercentage(ch));
    dlg->SetAutoHysteresis(settings.GetTrigHystPercentage(ch));
    SetTrigLevHysDlgCaptions();
    dlg->TitleLabel->SetCaption(ReplaceChannelMark(AppTextN(42836), ch));
    TMenuDialogRequest request =
        MenuDialogRequest(TMenuDialogKind::TrigLevelHys, dlg->TitleLabel->Caption(), nullptr);
    request.Caption = dlg->TitleLabel->Caption();
    request.Values = {dlg->rChannelRange,
                      dlg->rManualLevel,
                      dlg->rManualHysteresis,
                      static_cast<Extended>(dlg->LevelMode),
                      static_cast<Extended>(dlg->HysteresisMode),
                      static_cast<Extended>(dlg->nAutoLevelPercentage),
                      static_cast<Extended>(dlg->nAutoHystPercentage)};
    bool ok = RunMenuDialog(request, [dlg](TMenuDialogRequest&) {
        // Accepting does not copy the fields into the request, so after this callback the answer
        // is in the dialog itself.
        if (dlg->ShowModal() != mrOk) return false;
        return true;
    });
    if (!ok) return;
    // With MenuContext.ShowDialog set, the answer is taken from request.Values and copied into the
    // dialog, so the writes below read one place. The indexes follow the order in which the
    // request was filled.
    if (MenuContext.ShowDialog && request.Values.size() >= 7) {
        dlg->rChannelRange = static_cast<double>(request.Values[0]);
        dlg->rManualLevel = static_cast<double>(request.Values[1]);
        dlg->rManualHysteresis = static_cast<double>(request.Values[2]);
        dlg->LevelMode = static_cast<uint8_t>(request.Values[3]);
        dlg->HysteresisMode = static_cast<uint8_t>(request.Values[4]);
        dlg->nAutoLevelPercentage = static_cast<int>(request.Values[5]);
        dlg->nAutoHystPercentage = static_cast<int>(request.Values[6]);
    }
    settings.SetSensitivity(ch, dlg->rChannelRange);
    settings.SetTrigLevelKind(ch, dlg->LevelMode);
    settings.SetTrigHystKind(ch, dlg->HysteresisMode);
    settings.SetTrigLevel(ch, dlg->rManualLevel);
    settings.SetTrigHysteresis(ch, dlg->rManualHysteresis);
    // The dialog holds an int and the setting takes a byte: clamping turns 300 into 255, where the
    // bare cast would give 44.
    settings.SetTrigLevelPercentage(
        ch, static_cast<uint8_t>(std::clamp(dlg->nAutoLevelPercentage, 0, 255)));
    settings.SetTrigHystPercentage(
        ch, static_cast<uint8_t>(std::clamp(dlg->nAutoHystPercentage, 0, 255)));
}

void TimeOutCommand() {
    TSettings& settings = MenuContext.Settings();
    TMenuDialogRequest request =
        MenuDialogRequest(TMenuDialogKind::NumberInput, AppTextN(10390), MenuContext.Scope);
    request.CheckBoxCaption = AppTextN(10501);
    request.MaxValue = 10000;
    request.MinValue = 0;
    // Ten steps per unit: 10000 * 10 = 100000 steps over 0 to 10000, so one step is 0.1.
    request.NumberOfSteps = static_cast<int32_t>(Round(request.MaxValue * 10));
    request.bSpinner = true;
    // A negative time-out does not fit a range starting at 0, so it is split into the value 0 and
    // a set box; TimeOutOfAnswer joins the two again.
    TTimeOutEntry entry = TimeOutEntry(settings.rTrigTimeOut());
    request.Value = entry.Initial;
    request.bChecked = entry.bNoTimeOut;
    if (!RunNumberDialog(request)) return;
    settings.SetrTrigTimeOut(TimeOutOfAnswer(request.bChecked, request.Value));
}

void DipTimeCommand() {
    TSettings& settings = MenuContext.Settings();
    TMenuDialogRequest request =
        MenuDialogRequest(TMenuDialogKind::NumberInput, AppTextN(10612), MenuContext.Scope);
    request.MaxValue = 100.11L;
    request.MinValue = 0.11L;
    // The span is 100.11 - 0.11 = 100, so 10000 steps make one step 0.01.
    request.NumberOfSteps = 10000;
    request.bSpinner = true;
    request.Value = settings.rTrigDipTime();
    if (!RunNumberDialog(request)) return;
    settings.SetrTrigDipTime(request.Value);
}

} // namespace

std::optional<TTrigSource> TriggerSourceOfItem(int item) {
    // The array index is the item position, and TriggerSourceItem is the inverse: item 5 gives
    // tsExternal, and tsExternal gives 5. A reordered submenu needs both changed.
    static constexpr TTrigSource sources[] = {tsCh1,      tsCh2,    tsCh3,     tsCh4,   tsNoTrig,
                                              tsExternal, tsAnaExt, tsAnd,     tsOr,    tsXor,
                                              tsGenStart, tsGenNew, tsGenStop, tsPxiExt};
    if (item < 0 || item >= static_cast<int>(std::size(sources))) return std::nullopt;
    return sources[item];
}

// tsExternal with tkInWindow gives tkRising; tsCh1 with tkInWindow keeps tkInWindow.
TTrigKind KindAfterSource(TTrigSource source, TTrigKind kind) {
    bool external = source == tsExternal || source == tsAnaExt;
    bool window = kind == tkInWindow || kind == tkOutWindow;
    return external && window ? tkRising : kind;
}

// Truncation goes toward zero: 12.7 becomes 12 and -12.7 becomes -12.
Extended PreTriggerOfEntry(TPreTrigKind kind, Extended v) {
    return kind == ptTime ? v : std::trunc(v);
}

TTimeOutEntry TimeOutEntry(Extended timeout) {
    if (timeout >= 0) return {timeout, false};
    return {0, true};
}

// The value beside a set box is dropped, so a stored -3, shown as 0 with the box set, comes back
// as -1.
Extended TimeOutOfAnswer(bool noTimeOut, Extended value) {
    return noTimeOut ? -1 : value;
}

int TriggerSourceItem(TTrigSource source) {
    switch (source) {
    case tsCh1:
        return 0;
    case tsCh2:
        return 1;
    case tsCh3:
        return 2;
    case tsCh4:
        return 3;
    case tsNoTrig:
        return 4;
    case tsExternal:
        return 5;
    case tsAnaExt:
        return 6;
    case tsAnd:
        return 7;
    case tsOr:
        return 8;
    case tsXor:
        return 9;
    case tsGenStart:
        return 10;
    case tsGenNew:
        return 11;
    case tsGenStop:
        return 12;
    case tsPxiExt:
        return 13;
    default:
        return -1;
    }
}

int TriggerKindItem(TTrigKind kind) {
    return kind <= tkTVFieldEven ? static_cast<int>(kind) : -1;
}

void TriggerMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->TriggerMenu) return;
    const TSettings& settings = MenuContext.Settings();
    // Item 4 is tsNoTrig. Hiding it does not move the items after it, so the positions from
    // TriggerSourceItem still fit.
    SetVisibleAt(MenuItemAt(s->TriggerMenu, {0, 4}), false);
    CheckExactlyOne(MenuItemAt(s->TriggerMenu, {0}), TriggerSourceItem(settings.tsTriggerSource()));
    CheckExactlyOne(MenuItemAt(s->TriggerMenu, {1}), TriggerKindItem(settings.tkTriggerKind()));
}

} // namespace kardeno

namespace kardeno {

void TrigSourceMenuItemClickHandler(TObject* Sender) {
    TSettings& settings = MenuContext.Settings();
    int item = IndexInTriggerLists(Sender, kSources, 9);
    if (item == 13) {
        PxiSourceCommand();
    } else if (std::optional<TTrigSource> source = TriggerSourceOfItem(item)) {
        settings.SettsTriggerSource(*source);
    }
    // Runs even when no item matched or the PXI dialog was cancelled, so the source is read back
    // from the settings and not taken from the click.
    settings.SettkTriggerKind(
        KindAfterSource(settings.tsTriggerSource(), settings.tkTriggerKind()));
}

void TrigModeMenuItemClickHandler(TObject* Sender) {
    // The recorder's items are searched up to 8, but the test below stops at tkTVFieldEven before
    // the cast, so -1 or a later item sets nothing.
    int item = IndexInTriggerLists(Sender, kKinds, 8);
    if (item >= 0 && item <= static_cast<int>(tkTVFieldEven))
        MenuContext.Settings().SettkTriggerKind(static_cast<TTrigKind>(item));
}

void TrigMenuItemClickHandler(TObject* Sender) {
    int position = -1;
    for (TMenuItem* list : {ScopeTriggerPopup(), ScopeTriggerBar()}) {
        int i = IndexIn(Sender, list);
        if (i >= 0) position = i;
    }
    // The recorder's menu is limited to the level items; its items 6 and 7 leave position at -1,
    // so neither time-out nor dip time opens from there.
    if (position < 0) {
        int i = IndexIn(Sender, TransTriggerBar());
        if (i >= 2 && i <= 5) position = i;
    }
    if (position >= 2 && position <= 5)
        LevelCommand(position - 1);
    else if (position == kTimeOut)
        TimeOutCommand();
    else if (position == kDipTime)
        DipTimeCommand();
}

void SetTrigLevHysDlgCaptions() {
    if (TrigLevHysDlg) TrigLevHysDlg->ApplyLanguage(MenuContext.AppSettings().lAppLanguage());
}

void PreTrigMenuItemClickHandler(TObject* Sender) {
    TScope* s = MenuContext.Scope;
    if (!s) return;
    TMenuItem* popup = MenuItemAt(s->HorizontalMenu, {2});
    TMenuItem* bar = MenuItemAt(s->MainMenu, {6, 2});
    // Old marks must go first: the scan below takes the lowest checked position, so a mark left at
    // 2 would win over a click on item 5.
    UncheckAll(popup);
    UncheckAll(bar);
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) item->SetChecked(true);
    int index = -1;
    for (int i = 0; i <= 10 && index < 0; ++i) {
        TMenuItem* a = MenuItemAt(popup, {i});
        TMenuItem* b = MenuItemAt(bar, {i});
        if ((a && a->Checked()) || (b && b->Checked())) index = i;
    }
    if (index < 0) return;
    SetCheckedAt(MenuItemAt(popup, {index}), true);
    SetCheckedAt(MenuItemAt(bar, {index}), true);
    TSettings& settings = MenuContext.Settings();
    const auto& table = MenuContext.Tables().PreTrigMenuValues;
    // A zero at a position other than 0, which a position past HighIndex also yields, leads to the
    // dialog; at position 0 the zero is itself the value.
    Extended v = index <= table.HighIndex ? table[index].Value : 0;
    if (v != 0 || index == 0) {
        settings.SetrPreTrigValue(PreTriggerOfEntry(settings.ptPreTrigKind(), v));
        return;
    }
    KeptDialog(PreTrigPosDlg, DialogOwner(false));
    PreTrigPosDlg->SetCaption(AppTextN(709));
    PreTrigPosDlg->Label1->SetCaption(AppTextN(10723));
    PreTrigPosDlg->FillVariables(settings.ptPreTrigKind(), settings.lRecordLength(),
                                 settings.rSampleFrequency(), settings.rPreTrigValue());
    TMenuDialogRequest request = MenuDialogRequest(TMenuDialogKind::PreTrigger, AppTextN(10723), s);
    request.Caption = AppTextN(709);
    request.Values = {static_cast<Extended>(settings.ptPreTrigKind()), settings.rPreTrigValue()};
    bool ok = RunMenuDialog(request, [](TMenuDialogRequest& r) {
        CenterFormOverControl(const_cast<TControl*>(r.CenteredOver), PreTrigPosDlg);
        if (PreTrigPosDlg->ShowModal() != mrOk) return false;
        r.Values = {static_cast<Extended>(PreTrigPosDlg->ptPreTrigKind),
                    PreTrigPosDlg->rPreTrigValue};
        return true;
    });
    if (!ok || request.Values.size() < 2) return;
    // The value is counted in the chosen kind, so both are written together; the direct path above
    // keeps the kind and changes the value alone.
    settings.SetptPreTrigKind(static_cast<TPreTrigKind>(request.Values[0]));
    settings.SetrPreTrigValue(request.Values[1]);
    MenuContext.Launcher().FillMenuContents();
    SetScopeMenuTexts();
}

} // namespace kardeno
