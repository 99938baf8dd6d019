// What every menu routine of the instruments shares: items found by their
// position, items copied from a popup into a menu bar, new items, captions
// joined and cut, and the one way the routines reach the launcher's objects,
// the driver, the instrument windows and the program's modal dialogs.
//
// Positions. A position is a path of item indices from a menu's root item:
// {0, 5} is item 5 of the bar's first menu. A path that runs past an item's
// Count finds nothing; it never raises EListError. The commands tell the
// window and the command behind a click apart by comparing the Sender with
// the items at fixed positions, by identity only.
#pragma once

#include "core/appset.h"
#include "core/global.h"
#include "core/langdef.h"
#include "core/menutables.h"
#include "core/services.h"
#include "core/settings.h"
#include "platform/classes.h"
#include "platform/menus.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

class TCompleteDisplay;
class TControl;
class TKX520;
class TScope;
class TSpectrum;
class TTrans;
class TVoltMeter;

// ------------------------------------------------------------ positions

// The item at path below root; nullptr when root is null or an index lies
// outside its item's 0..Count()-1. An empty path gives root.
TMenuItem* MenuItemAt(const TMenuItem* root, std::initializer_list<int> path);
TMenuItem* MenuItemAt(const TMenu* menu, std::initializer_list<int> path);
TMenuItem* MenuItemAt(const TMenuItem* root, std::span<const int> path);
// Whether sender is that very item (never true when there is none).
bool IsItemAt(const TObject* sender, const TMenuItem* root, std::initializer_list<int> path);
bool IsItemAt(const TObject* sender, const TMenu* menu, std::initializer_list<int> path);

// ------------------------------------------------------------ new and copied items

// A new item owned by owner: unchecked, enabled, visible, no caption, with
// handler as its click.
TMenuItem* NewMenuItem(TComponent* owner, TNotifyEvent handler = {});
// Appends count new items (NewMenuItem) to parent.
void AddNewMenuItems(TComponent* owner, TMenuItem* parent, int count, TNotifyEvent handler);
// A copy of source owned by owner: caption, checked, enabled, visible and
// click handler; tag != 0 also sets the copy's Tag. Sub-items are not copied.
TMenuItem* CopyMenuItem(TComponent* owner, const TMenuItem* source, intptr_t tag = 0);
// Appends to target a copy of each of source's items and, under each copy,
// copies of that item's sub-items: two levels, tag on both.
void CopyMenuItems(TComponent* owner, const TMenuItem* source, TMenuItem* target, intptr_t tag = 0);

// ------------------------------------------------------------ texts

// a followed by b, cut to at most n characters (UTF-8 characters, not bytes).
std::string JoinCut(std::string_view a, std::string_view b, size_t n);

// Menu text n and app text n of the launcher's language texts.
std::string MenuTextN(int32_t offset);
std::string AppTextN(int32_t offset);
// The same, or "" while there are no launcher services or texts yet (a
// window made before the language is loaded, or in tests).
std::string MenuTextOrEmpty(int32_t offset);
std::string AppTextOrEmpty(int32_t offset);
// Menu text offset followed by menu text 5 (the mark of an item that opens a
// dialog), cut to n characters.
std::string DialogCaption(int32_t offset, size_t n);
// Any text followed by that mark, cut to n characters.
std::string DialogItemCaption(std::string_view text, size_t n = 114);
// The user-defined item of a value menu (app text 11389), which asks for its
// value in a dialog and so carries the mark.
std::string UserDefinedItemCaption();
// The hint of a display's graph: drag the cursors to measure while they
// show, else where to choose them ("" without texts).
std::string MeasuringHint(bool cursorsShown);

// ------------------------------------------------------------ captions

// Caption and visibility of an item that may be missing (nothing then).
void SetCaptionAt(TMenuItem* item, const std::string& caption);
void SetVisibleAt(TMenuItem* item, bool visible);
// Every item of target (and, with subItems, each of their sub-items) takes
// the caption (and, with subVisibility, the sub-items' visibility) of the
// same position of source, as far as both reach.
void CopyCaptions(const TMenuItem* source, TMenuItem* target, bool subItems,
                  bool subVisibility = false);
// The comment-memo popup of an instrument's display; nothing without one.
void SetDisplayMenuCaptions(TCompleteDisplay* display);

// ------------------------------------------------------------ check marks

// The rules every menu refresh shares. Each takes a submenu that may be
// missing (nothing happens then).
//
// First match, else fallback: every item unchecked, then the first item
// before fallback whose index matches checked, else the item at fallback.
// fallback < 0 or past the last item means the last item.
void CheckFirstMatch(TMenuItem* menu, const std::function<bool(int)>& matches, int fallback = -1);
// Every item unchecked, then the item at index checked when the menu holds
// it; an index outside the menu checks none.
void CheckExactlyOne(TMenuItem* menu, int index);
// Every item unchecked.
void UncheckAll(TMenuItem* menu);
// A flag on an item that may be missing.
void SetCheckedAt(TMenuItem* item, bool checked);
void SetEnabledAt(TMenuItem* item, bool enabled);

// Whether entry i of a value table exists and holds value (compared as
// stored, exactly).
template <class Table> bool ValueAt(const Table& table, int i, Extended value) {
    return i >= Table::LowIndex && i <= Table::HighIndex && table[i].Value == value;
}
// The index of the first 0 entry from start (the user-defined item, the last
// one a value submenu shows); -1 when the table has none.
template <class Table> int UserItem(const Table& table, int start) {
    for (int i = start; i <= Table::HighIndex; ++i)
        if (table[i].Value == 0) return i;
    return -1;
}
// A value submenu from its table: item i captioned with entry i (and shown
// when show is set); with userItem >= 0 that item captioned userCaption and
// every later item taken out for good.
template <class Table>
void TrimValueMenu(TMenuItem* menu, const Table& table, int userItem,
                   const std::string& userCaption, bool show = false) {
    if (!menu) return;
    for (int i = 0; i < menu->Count() && i <= Table::HighIndex; ++i) {
        menu->Items(i)->SetCaption(table[i].Caption);
        if (show) menu->Items(i)->SetVisible(true);
    }
    if (userItem < 0) return;
    while (menu->Count() > userItem + 1)
        menu->Remove(menu->Items(menu->Count() - 1));
    if (userItem < menu->Count()) menu->Items(userItem)->SetCaption(userCaption);
}

// The position path below root of the item whose submenu has handle; empty
// when no item (root excluded) has it. Depth first, every level.
std::vector<int> HandlePath(const TMenuItem* root, HMENU handle);

// ------------------------------------------------------------ modal dialogs

// The program's own modal forms the menu commands open.
enum class TMenuDialogKind {
    NumberInput,  // TNumberInputDlg
    StringInput,  // TStringInputDlg
    CommentInput, // TInputCommentDlg
    Confirm,      // TConfirmDlg
    PreTrigger,   // TPreTrigPosDlg
    TrigLevelHys, // TTrigLevHysDlg
    PxiTrigger,   // TPxiExtTrigDlg
    // Values: sample interval, total time, number of points (in and out).
    MeasuringTime, // TTransFreqDlg
    // The file, settings and help commands' forms.
    AutoDisk,  // TAutoDiskDlg (Instrument 3: serving the recorder)
    AboutBox,  // TAboutBox
    FFTWindow, // TFFTWindowDlg (Value: the window type chosen)
};

// A dialog's set-up as the command made it and, after it closed, the answer.
struct TMenuDialogRequest {
    TMenuDialogKind Kind = TMenuDialogKind::NumberInput;
    std::string Caption;
    std::string Prompt;
    bool bFloat = true; // number kind: floating point, else integer
    Extended MinValue = 0;
    Extended MaxValue = 0;
    Extended Value = 0; // initial value; the answer after OK
    int32_t NumberOfSteps = 0;
    bool bSpinner = false;
    std::string CheckBoxCaption; // empty: no check box
    bool bChecked = false;       // initial state; the answer after OK
    std::string Text;            // string and comment dialogs: initial text, answer
    const TControl* CenteredOver = nullptr;
    std::vector<Extended> Values; // further answers of the trigger dialogs
    // The file, settings and help commands' requests.
    int32_t MaxLength = 0;          // string dialog: the most characters
    std::vector<std::string> Lines; // comment dialog: the three lines, answers
    int Instrument = 0;             // the window code the dialog serves
};

// ------------------------------------------------------------ the context

// The menu routines' one way to the launcher's settings, tables, language
// texts, buffers and flags, the driver, the instrument windows and the modal
// dialogs. The program's main block fills it once the forms exist; a window
// or driver left null is taken as absent. Main left null means the
// registered launcher services (LauncherServices()), Hardware left null the
// launcher's driver.
struct TMenuContext {
    TLauncherServices* Main = nullptr;
    TKX520* Hardware = nullptr;
    TScope* Scope = nullptr;
    TVoltMeter* VoltMeter = nullptr;
    TSpectrum* Spectrum = nullptr;
    TTrans* Trans = nullptr;
    // Shows the dialog the request describes modally and answers whether it
    // closed with OK. Empty: the commands show the forms themselves.
    std::function<bool(TMenuDialogRequest&)> ShowDialog;

    // Main, else the registered launcher; nullptr when there is none.
    TLauncherServices* Services() const;
    // EInvalidOperation when no launcher services are there.
    TLauncherServices& Launcher() const;
    // nullptr when there is no driver.
    TKX520* Driver() const;

    TSettings& Settings() const { return *Launcher().Setting; }
    TApplicationSettings& AppSettings() const { return *Launcher().asApplicationSetting; }
    TSettings& MeasuredSettings() const { return *Launcher().MeasurementSetting; }
    TSettings& ReferenceSettings() const { return *Launcher().ReferenceSetting; }
    TMenuTables& Tables() const { return Launcher().MenuTables; }
    // The language texts (the launcher's; EInvalidOperation without).
    const TLanguageTexts& Texts() const;
    // Reference trace n (1..4).
    TSampleBuffer& ReferenceBuffers(int n) const;
    bool& ReferencePresent(int n) const { return Launcher().bReferenceShown[n]; }
    bool& ReferencesFromFile() const { return Launcher().bReferencesFromFile; }
    // Channel ch (1..4) measured; reference n (1..4) shown in the live settings.
    bool ChannelInMeasureMode(int ch) const { return Settings().bSourceActive()[ch]; }
    bool ReferenceInReferenceMode(int n) const { return Settings().bSourceActive()[n + 4]; }
    // The instrument's channel count as the language scan recorded it.
    uint16_t InstrumentChannelCount() const { return wInstrumentChannels; }
    bool bPrinterPresent() const { return Launcher().bPrinterAvailable; }
};

extern TMenuContext MenuContext;

} // namespace kardeno
