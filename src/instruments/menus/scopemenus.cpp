/*
 * Creates the oscilloscope window's menus and gives them their texts. CreateScopePopups makes the
 * bar's top items and the popups, BuildScopeMainMenu copies the popups into the bar and adds the
 * items found only there, SetScopeMenuTexts captions the popups and fits their value lists to the
 * tables, and SetScopeMainMenuCaptions carries the captions to the bar and hides what the
 * instrument lacks. Creation must come first, and the bar's captions need both the built bar and
 * the captioned popups. Items are addressed by paths of positions, so adding or moving one shifts
 * the paths used here and in the click handlers.
 */
#include "instruments/menus/scopemenus.h"

#include "core/global.h"
#include "core/langdef.h"
#include "dialogs/compdisp.h"
#include "driver/adkx520.h"
#include "instruments/scope/scope.h"
#include "menucore/menucore.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <string>

namespace kardeno {

namespace {

using TScopeHandler = void (TScope::*)(TObject*);

// An item without a handler gets an empty event, not a closure that would call through a null
// member pointer. The closure keeps the bare window pointer, so the window must outlive any call
// of the event.
TNotifyEvent Bind(TScope* scope, TScopeHandler handler) {
    if (!handler) return {};
    return [scope, handler](TObject* sender) { (scope->*handler)(sender); };
}

// A designed item of the form: named, owned by the window.
TMenuItem* Designed(TScope* scope, TMenuItem* parent, const std::string& name,
                    TScopeHandler handler = nullptr, bool visible = true) {
    auto* item = new TMenuItem(scope);
    item->SetName(name);
    item->OnClick = Bind(scope, handler);
    item->SetVisible(visible);
    // Appending gives the item the next free position, so the order of the Designed calls decides
    // the path by which the item is found later.
    parent->Add(item);
    return item;
}

TMenuItem* Separator(TScope* scope, TMenuItem* parent, const std::string& name,
                     TScopeHandler handler = nullptr) {
    TMenuItem* item = Designed(scope, parent, name, handler);
    item->SetCaption("-");
    return item;
}

// Sub-items prefix01 .. prefixNN (two digits from first).
void Numbered(TScope* scope, TMenuItem* parent, const std::string& prefix, int first, int last,
              TScopeHandler handler, int digits = 2) {
    // Both ends are included, so equal bounds make a single item. Digits is a minimum width: with
    // 2, number 5 becomes "05" and 16 stays as it is; with 1 nothing is padded.
    for (int i = first; i <= last; ++i) {
        std::string number = std::to_string(i);
        while (static_cast<int>(number.size()) < digits)
            number.insert(number.begin(), '0');
        Designed(scope, parent, prefix + number, handler);
    }
}

TPopupMenu* Popup(TScope* scope, const std::string& name, TScopeHandler onPopup) {
    auto* menu = new TPopupMenu(scope);
    menu->SetName(name);
    menu->OnPopup = Bind(scope, onPopup);
    return menu;
}

std::string M(int32_t offset) {
    return MenuTextN(offset);
}
std::string A(int32_t offset) {
    return AppTextN(offset);
}
std::string MDialog(int32_t offset, size_t n) {
    return DialogCaption(offset, n);
}
void Caption(TMenuItem* item, const std::string& caption) {
    SetCaptionAt(item, caption);
}
void Show(TMenuItem* item, bool visible) {
    SetVisibleAt(item, visible);
}

// An envelope count's item: the count and the measurements word; the last
// item asks for the count in a dialog and carries the mark for it.
std::string EnvelopeCountCaption(const TMenuTables& tables, int i, int count) {
    const std::string caption = tables.EnvelopeMenuValues[i].Caption + M(770);
    return i == count - 1 ? DialogItemCaption(caption) : caption;
}

// The first entry from start whose value is 0; the table's end when none.
template <class Table> int FirstZero(const Table& table, int start) {
    // With start 0 the result is also the number of entries before the terminator: values 10, 20,
    // 0 give 2.
    for (int i = start; i <= Table::HighIndex; ++i)
        if (table[i].Value == 0) return i;
    return Table::HighIndex + 1;
}

// Shows the frequencies up to the table's first 0, uses the next item for the user-defined entry
// and hides the rest. With 26 items and the first 0 at index 20, items 0 to 19 are frequencies, 20
// is user-defined and 21 to 25 are hidden. Nothing is freed, so a later run with a longer table
// can show the items again.
void CaptionSampleFrequencies(TMenuItem* menu, const TMenuTables& tables) {
    if (!menu) return;
    const auto& table = tables.SampleFreqMenuValues;
    int count = std::min(menu->Count(), table.Count);
    for (int i = 0; i < count; ++i)
        menu->Items(i)->SetCaption(table[i].Caption);
    int i = 0;
    // The index is checked against the menu and the table before the entry is read, so a table
    // without a 0 ends the loop as well.
    while (i < menu->Count() && i <= table.HighIndex && table[i].Value != 0) {
        menu->Items(i)->SetVisible(true);
        ++i;
    }
    // When each item already holds a frequency there is no place left, and no user-defined entry
    // appears.
    if (i < menu->Count()) {
        menu->Items(i)->SetCaption(UserDefinedItemCaption());
        menu->Items(i)->SetVisible(true);
        for (int k = i + 1; k < menu->Count(); ++k)
            menu->Items(k)->SetVisible(false);
    }
}

// Captions units up to the first entry with empty Units, then the user-defined item, and frees
// what follows. With 16 items and 5 units, items 0 to 4 are units, 5 is user-defined and 6 to 15
// go. The surplus is gone for good, so a later run can shorten the list but not lengthen it.
void CaptionUnits(TMenuItem* menu, const TMenuTables& tables) {
    if (!menu || menu->Count() == 0) return;
    const auto& table = tables.UnitsMenuTexts;
    int last = menu->Count() - 1;
    int i = 0;
    // The last item is kept back for the user-defined entry, so a table longer than the menu loses
    // its tail instead of running past the end.
    while (i <= table.HighIndex && !table[i].Units.empty() && i != last) {
        menu->Items(i)->SetCaption(table[i].Caption);
        ++i;
    }
    menu->Items(i)->SetCaption(UserDefinedItemCaption());
    // Frees from the end, so the positions of the remaining items do not move. The loop relies on
    // a freed item leaving its parent's list.
    while (menu->Count() > i + 1)
        menu->Items(menu->Count() - 1)->Free();
}

// The popups' and top items' captions (step 4).
void CaptionPopups(TScope& s, const TMenuTables& tables) {
    TMenuItem* bar = s.MainMenu->Items();
    const int32_t top[] = {914, 950, 986, 986, 986, 986, 1022, 1094, 1130, 1166, 1202, 1238, 1274};
    for (int i = 0; i < 13; ++i) {
        std::string text = M(top[i]);
        // Top items 2 to 5 share one text for the four channels; the mark becomes i - 1, so item 2
        // shows channel 1 and item 5 channel 4.
        if (i >= 2 && i <= 5) text = ReplaceChannelMark(text, i - 1);
        Caption(MenuItemAt(bar, {i}), text);
    }

    TMenuItem* file = s.FileMenu->Items();
    Caption(MenuItemAt(file, {0}), MDialog(1310, 54));
    Caption(MenuItemAt(file, {1}), MDialog(1361, 54));
    // Positions 2, 8 and 11 are the separators. Position 7 is skipped here: it is the export item,
    // which SetScopeMainMenuCaptions captions on the bar.
    for (int i : {2, 8, 11})
        Caption(MenuItemAt(file, {i}), M(0));
    Caption(MenuItemAt(file, {3}), M(1412));
    Caption(MenuItemAt(file, {3, 0}), M(1484));
    Caption(MenuItemAt(file, {3, 1}), M(1448));
    Caption(MenuItemAt(file, {4}), M(1520));
    Caption(MenuItemAt(file, {4, 0}), M(1632));
    Caption(MenuItemAt(file, {4, 1}), M(1556));
    Caption(MenuItemAt(file, {5}), MDialog(1708, 54));
    Caption(MenuItemAt(file, {6}), MDialog(1759, 54));
    Caption(MenuItemAt(file, {9}), MDialog(1810, 54));
    Caption(MenuItemAt(file, {10}), MDialog(1846, 39));
    Caption(MenuItemAt(file, {12}), M(1882));

    // The sub-items of positions 0, 6 and 10 are value lists, captioned by SetScopeMenuTexts from
    // the tables. Separator 11 keeps the "-" it was created with.
    TMenuItem* channel = s.ChannelAdjustMenu->Items();
    Caption(MenuItemAt(channel, {0}), M(2483));
    Caption(MenuItemAt(channel, {1}), M(2555));
    Caption(MenuItemAt(channel, {1, 0}), M(2591));
    Caption(MenuItemAt(channel, {1, 1}), M(2627));
    Caption(MenuItemAt(channel, {2}), MDialog(2663, 39));
    Caption(MenuItemAt(channel, {3}), MDialog(2699, 39));
    Caption(MenuItemAt(channel, {4}), MDialog(2735, 39));
    Caption(MenuItemAt(channel, {5}), M(2771));
    Caption(MenuItemAt(channel, {5, 0}), M(2807));
    Caption(MenuItemAt(channel, {5, 1}), M(2843));
    Caption(MenuItemAt(channel, {6}), M(2879));
    Caption(MenuItemAt(channel, {7}), MDialog(3347, 39));
    Caption(MenuItemAt(channel, {8}), MDialog(3383, 39));
    Caption(MenuItemAt(channel, {9}), M(0));
    Caption(MenuItemAt(channel, {10}), M(3419));
    Caption(MenuItemAt(channel, {12}), M(3614));

    TMenuItem* horizontal = s.HorizontalMenu->Items();
    Caption(MenuItemAt(horizontal, {0}), M(3650));
    Caption(MenuItemAt(horizontal, {1}), M(3722));
    Caption(MenuItemAt(horizontal, {2}), M(3758));
    Caption(MenuItemAt(horizontal, {3}), MDialog(3794, 54));
    Caption(MenuItemAt(horizontal, {4}), MDialog(3845, 54));
    Caption(MenuItemAt(horizontal, {5}), "-");
    Caption(MenuItemAt(horizontal, {8}), "-");
    // Items 6 and 7 have fixed texts in place of table offsets. SetScopeMainMenuCaptions hides
    // both, together with separator 8.
    Caption(MenuItemAt(horizontal, {6}), "Set speed of sound...");
    Caption(MenuItemAt(horizontal, {7}), "Set distance axis");
    Caption(MenuItemAt(horizontal, {9}), M(7741));
    // The four texts lie 36 apart in the table, so the last one is at 4076 + 108 = 4184.
    for (int i = 0; i < 4; ++i)
        Caption(MenuItemAt(horizontal, {9, i}), M(4076 + 36 * i));

    TMenuItem* trigger = s.TriggerMenu->Items();
    Caption(MenuItemAt(trigger, {0}), M(4220));
    for (int i = 0; i < 4; ++i)
        Caption(MenuItemAt(trigger, {0, i}), ReplaceChannelMark(M(2000), i + 1));
    // Captions for positions 4 to 13, after the four channels. They follow the order in which
    // CreateScopePopups adds the sources, which is not the order of the numbers in the item names,
    // so both lists must be changed together.
    const int32_t sources[] = {1964, 4292, 4328, 4364, 4400, 4436, 4508, 4544, 4580, 4472};
    for (int i = 0; i < 10; ++i)
        Caption(MenuItemAt(trigger, {0, 4 + i}), M(sources[i]));
    Caption(MenuItemAt(trigger, {1}), M(4616));
    for (int i = 0; i < 9; ++i)
        Caption(MenuItemAt(trigger, {1, i}), M(4652 + 36 * i));
    // Channel 1 is at position 2 and channel 4 at position 5, because the sources and the trigger
    // kinds come first.
    for (int ch = 1; ch <= 4; ++ch)
        Caption(MenuItemAt(trigger, {ch + 1}),
                ReplaceChannelMark("Ch# Level and Hysteresis", ch) + M(5));
    Caption(MenuItemAt(trigger, {6}), M(5048));

    // The 0 at index 1 belongs to the separator. The sixth math item, at position 5, is created
    // hidden and gets no caption here.
    const int32_t math[] = {5228, 0, 5264, 5300, 5336};
    for (int i = 0; i < 5; ++i)
        Caption(MenuItemAt(s.MathMenu, {i}), M(math[i]));
    const int32_t cursors[] = {5120, 0, 5156, 5192};
    for (int i = 0; i < 4; ++i)
        Caption(MenuItemAt(s.CursorsMenu, {i}), M(cursors[i]));
    TMenuItem* reference = s.ReferenceMenu->Items();
    Caption(MenuItemAt(reference, {0}), M(5480));
    Caption(MenuItemAt(reference, {1}), M(0));
    // References 1 to 4 stand at positions 2 to 5, and the mark is replaced using the numbers 5 to
    // 8.
    for (int n = 1; n <= 4; ++n)
        Caption(MenuItemAt(reference, {n + 1}), ReplaceRefMark(M(5531), n + 4));
    Caption(MenuItemAt(reference, {6}), MDialog(5567, 39));
    Caption(MenuItemAt(reference, {7}), M(5603));

    TMenuItem* envelope = s.EnvelopeMenu->Items();
    Caption(MenuItemAt(envelope, {0}), M(590));
    Caption(MenuItemAt(envelope, {0, 0}), M(806));
    Caption(MenuItemAt(envelope, {0, 1}), M(842));
    Caption(MenuItemAt(envelope, {1}), M(626));
    if (TMenuItem* counts = MenuItemAt(envelope, {1}))
        for (int i = 0; i < counts->Count() && i <= tables.EnvelopeMenuValues.HighIndex; ++i)
            counts->Items(i)->SetCaption(EnvelopeCountCaption(tables, i, counts->Count()));
}

// Takes the view presets' captions from hint texts, cut down by ViewCaptionFromHint. The text to
// remove is fetched once and used for both popups.
void CaptionViewPopups(TScope& s) {
    std::string deleted = A(20158);
    for (int i = 0; i < 4; ++i)
        Caption(MenuItemAt(s.VertViewMenu, {i}),
                ViewCaptionFromHint(ReplaceChannelMark(A(21157 + 111 * i), 2), deleted));
    // Listed by position. The items there carry the name numbers 0, 1, 3, 4, 2, so a change in
    // that order needs the same change here.
    const int32_t horizontal[] = {22378, 22267, 22600, 22711, 22489};
    for (int i = 0; i < 5; ++i)
        Caption(MenuItemAt(s.HorViewMenu, {i}), ViewCaptionFromHint(A(horizontal[i]), deleted));
}

// The item at path shown or hidden on the bar menu and in the popup alike.
void SetFeature(TMenuItem* bar, TMenuItem* popup, std::initializer_list<int> path, bool visible) {
    Show(MenuItemAt(bar, path), visible);
    Show(MenuItemAt(popup, path), visible);
}

} // namespace

// Keeps what follows the first '|', or the whole hint without one, and removes the first
// occurrence of deleted. "Zoom|Show all data" with " all" removed gives "Show data". A text that
// does not contain deleted is returned as it is.
std::string ViewCaptionFromHint(std::string_view hint, std::string_view deleted) {
    size_t bar = hint.find('|');
    std::string text(bar == std::string_view::npos ? hint : hint.substr(bar + 1));
    if (!deleted.empty()) {
        size_t at = text.find(deleted);
        if (at != std::string::npos) text.erase(at, deleted.size());
    }
    return text;
}

// Needs a window without menus: each call makes new menu objects and overwrites the pointers. Most
// captions stay empty until SetScopeMenuTexts runs, but the separators have theirs at once.
void CreateScopePopups(TScope* s) {
    // The bar's designed top items, in bar order.
    s->MainMenu = new TMainMenu(s);
    s->MainMenu->SetName("MainMenu");
    TMenuItem* bar = s->MainMenu->Items();
    TScopeHandler click = &TScope::MainMenuItemClick;
    s->MainMenuItem01 = Designed(s, bar, "MainMenuItem01", click);
    s->MainMenuItem02 = Designed(s, bar, "MainMenuItem02", click);
    s->MainMenuItem03 = Designed(s, bar, "MainMenuItem03", click);
    s->MainMenuItem04 = Designed(s, bar, "MainMenuItem04", click);
    // Items 12 and 13 take bar positions 4 and 5, the menus of channels 3 and 4. From here on a
    // name's number no longer matches its position, and code that looks up top items goes by
    // position.
    s->MainMenuItem12 = Designed(s, bar, "MainMenuItem12");
    s->MainMenuItem13 = Designed(s, bar, "MainMenuItem13");
    s->MainMenuItem05 = Designed(s, bar, "MainMenuItem05", click);
    s->MainMenuItem06 = Designed(s, bar, "MainMenuItem06", click);
    s->MainMenuItem07 = Designed(s, bar, "MainMenuItem07", click);
    s->MainMenuItem08 = Designed(s, bar, "MainMenuItem08", click);
    s->MainMenuItem11 = Designed(s, bar, "MainMenuItem11", click);
    s->MainMenuItem09 = Designed(s, bar, "MainMenuItem09", click);
    s->MainMenuItem10 = Designed(s, bar, "MainMenuItem10");

    // File.
    s->FileMenu = Popup(s, "FileMenu", &TScope::FileMenuPopup);
    TMenuItem* file = s->FileMenu->Items();
    TScopeHandler fileClick = &TScope::FileMenuItemClick;
    Designed(s, file, "FileMenuItem01", fileClick);
    Designed(s, file, "FileMenuItem02", fileClick);
    Separator(s, file, "N1");
    TMenuItem* type = Designed(s, file, "FileMenuItem03");
    Designed(s, type, "FileTypeMenuitem01", &TScope::FileTypeMenuItemClick);
    Designed(s, type, "FileTypeMenuitem02", &TScope::FileTypeMenuItemClick);
    TMenuItem* readMode = Designed(s, file, "FileMenuItem07", fileClick);
    Designed(s, readMode, "FileReadModeMenuItem00", &TScope::FileReadModeMenuItemClick);
    Designed(s, readMode, "FileReadModeMenuItem01", &TScope::FileReadModeMenuItemClick);
    Designed(s, file, "FileMenuItem04", fileClick);
    Designed(s, file, "FileMenuItem05", fileClick);
    // Has no handler of its own. It holds position 7, under which BuildScopeMainMenu adds the
    // export command on the bar.
    Designed(s, file, "Ex1");
    Separator(s, file, "N2");
    Designed(s, file, "FileMenuItem06", fileClick);
    Designed(s, file, "FileMenuItem10", fileClick);
    Separator(s, file, "FileMenuItem08");
    Designed(s, file, "FileMenuItem09", fileClick);

    // Channel adjustment.
    s->ChannelAdjustMenu = Popup(s, "ChannelAdjustMenu", &TScope::ChannelAdjustMenuPopup);
    TMenuItem* channel = s->ChannelAdjustMenu->Items();
    TScopeHandler channelClick = &TScope::ChannelAdjustMenuItemClick;
    TMenuItem* range = Designed(s, channel, "ChannelAdjustMenuItem01");
    // Sixteen is the most this list can hold. SetScopeMenuTexts later cuts it to the entries
    // before the sensitivity table's first 0.
    Numbered(s, range, "SensitivityMenuItem", 1, 16, &TScope::SensitivityMenuClick);
    TMenuItem* coupling = Designed(s, channel, "ChannelAdjustMenuItem02");
    Designed(s, coupling, "CouplingAC", &TScope::CouplingMenuClick);
    Designed(s, coupling, "CouplingDC", &TScope::CouplingMenuClick);
    Designed(s, channel, "ChannelAdjustMenuItem03", channelClick);
    Designed(s, channel, "ChannelAdjustMenuItem10", channelClick);
    Designed(s, channel, "ChannelAdjustMenuItem11", channelClick);
    TMenuItem* invert = Designed(s, channel, "ChannelAdjustMenuItem04");
    Designed(s, invert, "InvertON", &TScope::InvertMenuClick);
    Designed(s, invert, "InvertOff", &TScope::InvertMenuClick);
    TMenuItem* units = Designed(s, channel, "ChannelAdjustMenuItem05");
    Numbered(s, units, "UnitsMenuItem", 1, 16, &TScope::UnitsMenuClick);
    Designed(s, channel, "ChannelAdjustMenuItem06", channelClick);
    Designed(s, channel, "ChannelAdjustMenuItem07", channelClick);
    Separator(s, channel, "ChannelAdjustMenuItem08");
    TMenuItem* mouse = Designed(s, channel, "ChannelAdjustMenuItem09");
    Numbered(s, mouse, "MouseSensMenuItem", 1, 6, &TScope::MouseSensMenuItemClick);
    Separator(s, channel, "ChannelAdjustMenuItem12");
    Designed(s, channel, "ChannelAdjustMenuItem13", channelClick);

    // Horizontal.
    s->HorizontalMenu = Popup(s, "HorizontalMenu", &TScope::HorizontalMenuPopup);
    TMenuItem* horizontal = s->HorizontalMenu->Items();
    TScopeHandler horClick = &TScope::HorizontalMenuClick;
    TMenuItem* freq = Designed(s, horizontal, "SamplingFrequency1", horClick);
    // Creates more places than a table may use; CaptionSampleFrequencies hides the unused ones,
    // while the record-length and pretrigger lists below are trimmed.
    Numbered(s, freq, "SamplFreqMenuItem", 1, 26, &TScope::SamplFreqMenuItemClick);
    TMenuItem* length = Designed(s, horizontal, "RecordLength1", horClick);
    Numbered(s, length, "RecLenMenuItem", 1, 16, &TScope::RecLenMenuItemClick);
    TMenuItem* pre = Designed(s, horizontal, "Pretriggerpercentage1", horClick);
    Numbered(s, pre, "PreTrigMenuItem", 1, 11, &TScope::PreTrigMenuItemClick);
    Designed(s, horizontal, "Horizontaloffset1", horClick);
    Designed(s, horizontal, "HorizontalGain1", horClick);
    Separator(s, horizontal, "N5");
    Designed(s, horizontal, "SS1", horClick);
    Designed(s, horizontal, "DA1", horClick);
    Separator(s, horizontal, "N4");
    TMenuItem* horMouse = Designed(s, horizontal, "HorMouseSens", horClick);
    // Numbered from 0 with a width of 1, giving HorMouseSensMenuItem0 to HorMouseSensMenuItem3.
    Numbered(s, horMouse, "HorMouseSensMenuItem", 0, 3, &TScope::HorMouseSensMenuItemClick, 1);

    // Trigger.
    s->TriggerMenu = Popup(s, "TriggerMenu", &TScope::TriggerMenuPopup);
    TMenuItem* trigger = s->TriggerMenu->Items();
    TScopeHandler trigClick = &TScope::TrigMenuItemClick;
    TMenuItem* sources = Designed(s, trigger, "TrigMenuItem01", trigClick);
    // One call per number, since the wanted order jumps. 1, 2, 13 and 14 come first and become
    // channels 1 to 4 at positions 0 to 3; 8 then lands at position 4, which SetScopeMenuTexts
    // hides.
    for (int n : {1, 2, 13, 14, 8, 3, 6, 4, 5, 7, 10, 11, 12, 9})
        Numbered(s, sources, "TrigSourceMenuItem", n, n, &TScope::TrigSourceMenuItemClick);
    TMenuItem* kinds = Designed(s, trigger, "TrigMenuItem02", trigClick);
    Numbered(s, kinds, "TrigModeMenuItem", 1, 9, &TScope::TrigModeMenuItemClick);
    // Six of the nine trigger kinds start hidden. Positions 2 and 3 are shown by
    // SetScopeMainMenuCaptions when the driver reports a window trigger.
    for (int i = 2; i <= 7; ++i)
        kinds->Items(i)->SetVisible(false);
    // Names 03 to 07 land at positions 2 to 6: the four channel levels and one more item. The
    // hidden item 08 follows at position 7.
    Numbered(s, trigger, "TrigMenuItem", 3, 7, trigClick);
    Designed(s, trigger, "TrigMenuItem08", trigClick, false);

    // Cursors, math, reference.
    s->CursorsMenu = Popup(s, "CursorsMenu", &TScope::CursorsMenuPopup);
    TScopeHandler cursorClick = &TScope::CursorMenuItemClick;
    Designed(s, s->CursorsMenu->Items(), "CursorMenuItem01", cursorClick);
    Separator(s, s->CursorsMenu->Items(), "N3");
    Designed(s, s->CursorsMenu->Items(), "CursorMenuItem02", cursorClick);
    Designed(s, s->CursorsMenu->Items(), "CursorMenuItem03", cursorClick);

    s->MathMenu = Popup(s, "MathMenu", &TScope::MathMenuPopup);
    TScopeHandler mathClick = &TScope::MathMenuItemClick;
    TMenuItem* math = s->MathMenu->Items();
    Designed(s, math, "MathMenuItem00", mathClick);
    Separator(s, math, "MathMenuItem01", mathClick);
    Numbered(s, math, "MathMenuItem", 2, 4, mathClick);
    // Hidden, but it still holds position 5, which BuildScopeMainMenu copies to the bar with the
    // others.
    Designed(s, math, "MathMenuItem05", mathClick, false);

    s->ReferenceMenu = Popup(s, "ReferenceMenu", &TScope::ReferenceMenuPopup);
    TScopeHandler refClick = &TScope::ReferenceMenuItemClick;
    TMenuItem* reference = s->ReferenceMenu->Items();
    Designed(s, reference, "ReferenceMenuItem04", refClick);
    Separator(s, reference, "ReferenceMenuItem05", refClick);
    // Gives references 1 and 2 positions 2 and 3, references 3 and 4 positions 4 and 5, the
    // comments 6 and scaling 7. ReferenceMenuItemClickHandler picks its command by these
    // positions.
    for (int n : {6, 7, 10, 11, 8, 9})
        Numbered(s, reference, "ReferenceMenuItem", n, n, refClick);

    // The view presets of the tool bar.
    s->VertViewMenu = Popup(s, "VertViewMenu", &TScope::VertViewMenuPopup);
    Numbered(s, s->VertViewMenu->Items(), "VertViewMenuItem", 0, 3, &TScope::VertViewMenuItemClick,
             1);
    s->HorViewMenu = Popup(s, "HorViewMenu", &TScope::HorViewMenuPopup);
    for (int n : {0, 1, 3, 4, 2})
        Numbered(s, s->HorViewMenu->Items(), "HorViewMenuItem", n, n, &TScope::HorViewMenuItemClick,
                 1);

    // Envelope.
    s->EnvelopeMenu = Popup(s, "EnvelopeMenu", &TScope::EnvelopeMenuPopup);
    TMenuItem* envelope = s->EnvelopeMenu->Items();
    TMenuItem* mode = Designed(s, envelope, "EnvelopeMenuItem00", &TScope::EnvelopeMenuItemClick);
    Numbered(s, mode, "EnvelopeModeMenuItem", 0, 1, &TScope::EnvelopeModeMenuItemClick);
    TMenuItem* counts = Designed(s, envelope, "EnvelopeMenuItem01", &TScope::EnvelopeMenuItemClick);
    Numbered(s, counts, "EnvelopeNumberMenuItem", 0, 9, &TScope::EnvelopeNumberMenuItemClick);

    // Averaging (filled later), undo zoom, remove memos.
    s->AverageMenu = Popup(s, "AverageMenu", &TScope::AverageMenuPopup);
    s->UndoZoomMenu = Popup(s, "UndoZoomMenu", &TScope::UndoZoomMenuPopup);
    // This item and RemoveAllMemos are kept as members because the popup handlers enable or
    // disable them directly at each opening.
    s->Undo1 = Designed(s, s->UndoZoomMenu->Items(), "Undo1", &TScope::UndoZoomMenuClick);
    s->RemoveMemosMenu = Popup(s, "RemoveMemosMenu", &TScope::RemoveMemosMenuPopup);
    s->RemoveAllMemos =
        Designed(s, s->RemoveMemosMenu->Items(), "RemoveAllMemos", &TScope::RemoveAllMemosClick);
}

void BuildScopeMainMenu() {
    TScope* s = MenuContext.Scope;
    // A second call does nothing; without the flag every copied and added item would appear twice.
    if (!s || s->bMenusBuilt) return;
    TMainMenu* owner = s->MainMenu;
    TMenuItem* bar = owner->Items();
    auto handler = [s](TScopeHandler h) { return Bind(s, h); };

    // 1. File, with the export item under File[7].
    CopyMenuItems(owner, s->FileMenu->Items(), bar->Items(0));
    // The export command exists on the bar alone, so it is added to the copy and not to the popup.
    // Its caption stays empty until SetScopeMainMenuCaptions sets it.
    if (TMenuItem* exportItem = MenuItemAt(bar, {0, 7})) {
        TMenuItem* item = NewMenuItem(owner, handler(&TScope::FileExportClick));
        item->SetCaption("");
        exportItem->Add(item);
    }
    // 2. Measure.
    TMenuItem* measure = bar->Items(1);
    // The 17 items must exist before the next three calls, which hang sub-lists under positions
    // 11, 12 and 13.
    AddNewMenuItems(owner, measure, 17, handler(&TScope::MeasureMenuItemClick));
    AddNewMenuItems(owner, measure->Items(11), 2, handler(&TScope::EnvelopeModeMenuItemClick));
    AddNewMenuItems(owner, measure->Items(12), 10, handler(&TScope::EnvelopeNumberMenuItemClick));
    // Twenty items, one for each of the AveragingNumbers used as captions. AverageMenuClickHandler
    // reads this list as path 1, 13 and stores the clicked position.
    AddNewMenuItems(owner, measure->Items(13), 20, handler(&TScope::AverageMenuClick));
    // 3. to 8. The copies of the popups.
    for (int ch = 1; ch <= 4; ++ch)
        CopyMenuItems(owner, s->ChannelAdjustMenu->Items(), bar->Items(ch + 1), ch);
    CopyMenuItems(owner, s->HorizontalMenu->Items(), bar->Items(6));
    CopyMenuItems(owner, s->TriggerMenu->Items(), bar->Items(7));
    for (int i = 0; i < s->CursorsMenu->Items()->Count(); ++i)
        bar->Items(8)->Add(CopyMenuItem(owner, s->CursorsMenu->Items()->Items(i)));
    // Stops after position 5, so a math popup with more items would not be copied completely.
    for (int i = 0; i <= 5 && i < s->MathMenu->Items()->Count(); ++i)
        bar->Items(9)->Add(CopyMenuItem(owner, s->MathMenu->Items()->Items(i)));
    for (int i = 0; i < s->ReferenceMenu->Items()->Count(); ++i)
        bar->Items(10)->Add(CopyMenuItem(owner, s->ReferenceMenu->Items()->Items(i)));
    // 9., 10. Settings and Help.
    TMenuItem* settings = bar->Items(11);
    AddNewMenuItems(owner, settings, 5, handler(&TScope::SettingsMenuItemClick));
    // The three sub-items share the handler of the Settings items above them, so it has to tell
    // both levels apart by the sender.
    AddNewMenuItems(owner, settings->Items(3), 3, handler(&TScope::SettingsMenuItemClick));
    AddNewMenuItems(owner, bar->Items(12), 3, handler(&TScope::HelpMenuItemClick));
    // Set last, because SetScopeMainMenuCaptions takes the flag as proof that all paths of the bar
    // exist.
    s->bMenusBuilt = true;
}

// Fits the popups to the current tables and language. It touches the popups directly and leaves
// the bar to ApplyLanguageMenus at the end, so it can run before the bar is built.
void SetScopeMenuTexts() {
    TScope* s = MenuContext.Scope;
    if (!s) return;
    const TMenuTables& tables = MenuContext.Tables();
    TMenuItem* horizontal = s->HorizontalMenu->Items();
    TMenuItem* channel = s->ChannelAdjustMenu->Items();

    CaptionSampleFrequencies(MenuItemAt(horizontal, {0}), tables);
    // Steps 2, 3 and 5: everything after the first 0 entry taken out.
    TrimValueMenu(MenuItemAt(horizontal, {1}), tables.RecLenMenuValues,
                  FirstZero(tables.RecLenMenuValues, 0), UserDefinedItemCaption());
    // The search starts at entry 1, so a 0 in the first entry counts as a pretrigger value and
    // does not end the list.
    TrimValueMenu(MenuItemAt(horizontal, {2}), tables.PreTrigMenuValues,
                  FirstZero(tables.PreTrigMenuValues, 1), UserDefinedItemCaption());
    CaptionPopups(*s, tables);
    // The list's closing entry takes its own text here, not the user-defined caption of the other
    // value lists.
    TrimValueMenu(MenuItemAt(channel, {0}), tables.SensitivityMenuValues,
                  FirstZero(tables.SensitivityMenuValues, 0), M(2519), true);
    CaptionUnits(MenuItemAt(channel, {6}), tables);
    // Captions only as many items as both the menu and the table have.
    if (TMenuItem* mouse = MenuItemAt(channel, {10}))
        for (int i = 0; i < mouse->Count() && i <= tables.MouseSensMenuValues.HighIndex; ++i)
            mouse->Items(i)->SetCaption(tables.MouseSensMenuValues[i].Caption);
    // This source and the ninth trigger kind below are hidden, not removed, so the items after the
    // source keep the positions that the feature switches and captions use.
    Show(MenuItemAt(s->TriggerMenu, {0, 4}), false);
    Show(MenuItemAt(s->TriggerMenu, {1, 8}), false);
    CaptionViewPopups(*s);
    // Comes last, when the popups are complete. A std::exception ends here and leaves the popups'
    // texts in place; anything else thrown still reaches the caller.
    try {
        s->ApplyLanguageMenus();
    } catch (const std::exception&) {
        // A partly captioned bar never stops the caller.
    }
}

// Copies the popups' captions to the bar, then sets the texts found only there. Popups captioned
// for another language would pass on their old texts, so they must be up to date before this runs.
void SetScopeMainMenuCaptions() {
    TScope* s = MenuContext.Scope;
    if (!s || !s->bMenusBuilt) return;
    TMenuItem* bar = s->MainMenu->Items();

    // 1. File.
    CopyCaptions(s->FileMenu->Items(), MenuItemAt(bar, {0}), true);
    // Set after the copy above, since the popup's item at this position has no caption of its own
    // to give.
    Caption(MenuItemAt(bar, {0, 7}), "Export waveform");
    Caption(MenuItemAt(bar, {0, 7, 0}), "DasyLab .ASC");
    Show(MenuItemAt(bar, {0, 7}), false);

    // 2. Measure.
    TMenuItem* measure = MenuItemAt(bar, {1});
    for (int ch = 1; ch <= 4; ++ch)
        Caption(MenuItemAt(measure, {ch - 1}), ReplaceChannelMark(M(2000), ch));
    Caption(MenuItemAt(measure, {4}), M(2036));
    Caption(MenuItemAt(measure, {5}), M(2072));
    // Positions 6, 10 and 14 take the same text as the separators in the popups.
    for (int i : {6, 10, 14})
        Caption(MenuItemAt(measure, {i}), M(0));
    Caption(MenuItemAt(measure, {7}), M(2216));
    Caption(MenuItemAt(measure, {8}), M(2144));
    Caption(MenuItemAt(measure, {9}), M(2180));
    Caption(MenuItemAt(measure, {11}), M(590));
    Caption(MenuItemAt(measure, {11, 0}), M(806));
    Caption(MenuItemAt(measure, {11, 1}), M(842));
    Caption(MenuItemAt(measure, {12}), M(626));
    const TMenuTables& tables = MenuContext.Tables();
    // The count comes from the popup's list, so the dialog mark falls on the same last item in
    // both menus: with ten items it is item 9.
    TMenuItem* envelopeCounts = MenuItemAt(s->EnvelopeMenu, {1});
    int envelopeCount = envelopeCounts ? envelopeCounts->Count() : 0;
    for (int i = 0; i < envelopeCount && i <= tables.EnvelopeMenuValues.HighIndex; ++i)
        Caption(MenuItemAt(measure, {12, i}), EnvelopeCountCaption(tables, i, envelopeCount));
    Caption(MenuItemAt(measure, {13}), M(7291));
    // Twenty captions, each a number and a word. The number 1 takes the text at 734 and every
    // other number the one at 770, which the envelope counts use as well.
    for (int i = 0; i <= 19; ++i)
        Caption(MenuItemAt(measure, {13, i}),
                std::to_string(AveragingNumbers[i]) + (AveragingNumbers[i] == 1 ? M(734) : M(770)));
    Caption(MenuItemAt(measure, {15}), MDialog(2252, 54));
    Caption(MenuItemAt(measure, {16}), M(2303));

    // 3. Channels, each with its suffixes.
    const TKX520* driver = MenuContext.Driver();
    // Without a driver two channels are assumed, which affects only the second channel's first
    // suffix below.
    int channels = driver ? driver->nChannels : 2;
    // One row per channel; the columns are the texts appended to the sensitivity item, AC, DC and
    // the invert item. On channel 2 the sensitivity item gets the text at 110 with two channels
    // and the one at 370 with more.
    const int32_t suffixes[4][4] = {{90, 150, 170, 210},
                                    {channels > 2 ? 370 : 110, 290, 310, 330},
                                    {390, 430, 450, 470},
                                    {410, 510, 530, 550}};
    for (int ch = 1; ch <= 4; ++ch) {
        TMenuItem* menu = MenuItemAt(bar, {ch + 1});
        // The fresh copy must come before the suffixes. They are appended to the current caption,
        // so without it each run would add them once more.
        CopyCaptions(s->ChannelAdjustMenu->Items(), menu, true);
        const int32_t* suffix = suffixes[ch - 1];
        auto append = [](TMenuItem* item, int32_t offset) {
            if (item) item->SetCaption(item->Caption() + M(offset));
        };
        append(MenuItemAt(menu, {0}), suffix[0]);
        append(MenuItemAt(menu, {1, 0}), suffix[1]);
        append(MenuItemAt(menu, {1, 1}), suffix[2]);
        append(MenuItemAt(menu, {5}), suffix[3]);
    }

    // 4. Horizontal: the sample frequencies' visibility goes with them.
    CopyCaptions(s->HorizontalMenu->Items(), MenuItemAt(bar, {6}), true, true);
    // Separator 8 goes with the two items above it, so a single dividing line remains, at position
    // 5, before the mouse item. Both the popup and the bar are changed.
    for (int i = 6; i <= 8; ++i) {
        Show(MenuItemAt(s->HorizontalMenu, {i}), false);
        Show(MenuItemAt(bar, {6, i}), false);
    }

    // 5. Trigger, Cursors, Math, Reference.
    CopyCaptions(s->TriggerMenu->Items(), MenuItemAt(bar, {7}), true);
    // This popup and the next two are flat lists, while the ones copied with true above have
    // sub-items.
    CopyCaptions(s->CursorsMenu->Items(), MenuItemAt(bar, {8}), false);
    CopyCaptions(s->MathMenu->Items(), MenuItemAt(bar, {9}), false);
    CopyCaptions(s->ReferenceMenu->Items(), MenuItemAt(bar, {10}), false);

    // 6. Settings and Help.
    TMenuItem* settings = MenuItemAt(bar, {11});
    Caption(MenuItemAt(settings, {0}), MDialog(7075, 39));
    Caption(MenuItemAt(settings, {1}), M(7700));
    Caption(MenuItemAt(settings, {2}), M(7219));
    Caption(MenuItemAt(settings, {3}), M(5798));
    Caption(MenuItemAt(settings, {4}), M(6014));
    Caption(MenuItemAt(settings, {3, 0}), M(5834));
    Caption(MenuItemAt(settings, {3, 1}), M(5870));
    Caption(MenuItemAt(settings, {3, 2}), M(5906));
    Caption(MenuItemAt(bar, {12, 0}), M(5942));
    Caption(MenuItemAt(bar, {12, 1}), M(0));
    Caption(MenuItemAt(bar, {12, 2}), MDialog(5978, 54));

    // 7. What the instrument lacks, on the bar and in the popups alike.
    if (!driver) return;
    // The item is at position 2 in the popup and in each of its four copies on the bar, so five
    // places are hidden.
    if (!driver->bHasDCLevel) {
        for (int ch = 1; ch <= 4; ++ch)
            Show(MenuItemAt(bar, {ch + 1, 2}), false);
        Show(MenuItemAt(s->ChannelAdjustMenu, {2}), false);
    }
    // The bar's trigger item and the popup's root have the same items below them, so one path
    // serves both in the calls that follow.
    TMenuItem* trigger = MenuItemAt(bar, {7});
    TMenuItem* triggerPopup = s->TriggerMenu->Items();
    SetFeature(trigger, triggerPopup, {0, 7}, driver->bHasAndOrTrigger);
    SetFeature(trigger, triggerPopup, {0, 8}, driver->bHasAndOrTrigger);
    SetFeature(trigger, triggerPopup, {0, 9}, driver->bHasXorTrigger);
    SetFeature(trigger, triggerPopup, {0, 13}, driver->bHasPxiTrigger);
    // Trigger kinds 2 and 3 were created hidden, so this call and the next are what makes them
    // appear on an instrument with a window trigger.
    SetFeature(trigger, triggerPopup, {1, 2}, driver->bHasWindowTrigger);
    SetFeature(trigger, triggerPopup, {1, 3}, driver->bHasWindowTrigger);
}

void SetScopeDisplayMenuCaptions() {
    if (TScope* s = MenuContext.Scope) SetDisplayMenuCaptions(s->Display);
}

void FileExportClickHandler(TObject*) {}

} // namespace kardeno
