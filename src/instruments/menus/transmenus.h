// The transient recorder's menus: the designed bar of thirteen top items and
// the empty horizontal popup, both filled once from copies of the
// oscilloscope's popups and fixed sets of new items, and the captions of the
// horizontal popup and of the display's comment-memo popup. The recorder's
// own language routine captions its bar.
//
// The routines without a window argument work on MenuContext.Trans (and copy
// from MenuContext.Scope); they do nothing while either is missing.
#pragma once

namespace kardeno {

class TTrans;
class TMenuItem;

// Makes the window's MainMenu with its 13 designed top items (File1, M1,
// C11, C21, Ch31, Ch41, T1, Trigger1, Cursors1, Math1, References1,
// Settings1, Help1) and the empty HorizontalMenu popup. Called once, by the
// window's construction.
void CreateTransMenus(TTrans* trans);

// Fills the bar, then has the window fill its horizontal popup
// (TTrans::BuildHorizontalMenu). No guard of its own: the window calls it
// while its menus are not built.
void BuildTransMainMenu();
// Fills the horizontal popup as the bar's Time base.
void BuildTransHorizontalMenu();
// Captions the horizontal popup, trims its record lengths to the recorder's
// table for good, refreshes the window caption and titles the values window.
void SetTransHorizontalMenuCaptions();
// A record-length list (the bar's or the popup's): the recorder's table's
// texts, everything after its first 0 entry taken out for good, the item at
// it the one for lengths the table does not hold.
void CaptionTransRecordLengths(TMenuItem* lengths);
// The comment-memo popup of the recorder's display.
void SetTransDisplayMenuCaptions();

} // namespace kardeno
