// The oscilloscope's menus: its popups (the masters), the menu bar built once
// from copies of them and from fixed sets of new items, and the captions of
// both from the language texts and the launcher's value tables.
//
// The routines without a window argument work on MenuContext.Scope and do
// nothing while there is none.
#pragma once

#include "platform/object.h"

#include <string>
#include <string_view>

namespace kardeno {

class TScope;

// Makes the window's popups and the 13 designed top items of its bar, with
// their component names, order, click and popup handlers and designed
// visibility. Called once, by the window's construction.
void CreateScopePopups(TScope* scope);

// Fills the bar from the popups and new items, once (bMenusBuilt).
void BuildScopeMainMenu();
// Captions the popups and the bar's top items, trims the value submenus to
// the value tables, then runs the window's ApplyLanguageMenus (an exception
// from it is dropped).
void SetScopeMenuTexts();
// Once the bar is built: its captions from the popups and its own texts,
// and the items the instrument lacks hidden.
void SetScopeMainMenuCaptions();
// The comment-memo popup of the window's display.
void SetScopeDisplayMenuCaptions();
// The command of the export item; does nothing.
void FileExportClickHandler(TObject* Sender);

// A view popup's caption from a hint text "short|long": the long part (the
// whole hint when it has no "|") without the first occurrence of deleted.
std::string ViewCaptionFromHint(std::string_view hint, std::string_view deleted);

} // namespace kardeno
