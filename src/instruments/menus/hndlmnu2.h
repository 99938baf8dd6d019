// The spectrum analyzer's check marks and enabled states, recomputed from
// the settings whenever one of its menus opens: the submenus of its bar (by
// the opening submenu's handle) and its horizontal popup.
//
// The routines work on MenuContext.Spectrum (and MenuContext.Scope for the
// channel the channel commands act on) and do nothing while it is missing.
#pragma once

#include "platform/menus.h"
#include "platform/object.h"

namespace kardeno {

// The bar's submenu with handle opens: only its block runs; the print item
// follows the printer flag on every call.
void UpdateSpectrumMenuPopup(HMENU handle);
// A horizontal popup of the spectrum analyzer opens (Sender: the popup):
// the axis-type enabling, then sample frequency, FFT length and axis type.
void SpectrumHorizontalMenuPopupHandler(TObject* Sender);
// The axis-type enabling of a horizontal menu: octaves and third octaves
// grey the sample frequency (item 0) and the FFT lengths below 2048 and
// 8192; linear and logarithmic enable them all; other values change nothing.
void EnableSpectrumHorizontalItems(TMenuItem* menu);

// An axis-type item of the spectrum's horizontal menus (bar [6][5][k] or
// popup [5][k]): linear, logarithmic, octaves (at least 2048 samples) or
// third octaves (8192 samples), the band types at 45254 Hz; in hold the
// held record is transformed again, whatever the Sender.
void SpectrumHorAxisTypeClickHandler(TObject* Sender);
// A THD presentation item (Measure[15][0] dB, [15][1] percent); any other
// Sender changes nothing.
void ThdPresentMenuItemClickHandler(TObject* Sender);
// The Help menus of the oscilloscope, recorder and spectrum analyzer: the
// window's help topic (item 0) or the about box (item 2), polling off while
// it shows.
void HelpMenuItemClickHandler(TObject* Sender);
// Their Settings menus: title comments, comment memos, rise-time marks, the
// window function and the interpolation of scope and recorder.
void SettingsMenuItemClickHandler(TObject* Sender);

} // namespace kardeno
