// The spectrum analyzer's menu bar: eleven designed top items filled once
// from copies of the oscilloscope's popups and fixed sets of new items, and
// its captions from the language texts, the launcher's value tables and the
// oscilloscope's captions. The window builds its own popups from this bar.
//
// The routines work on MenuContext.Spectrum (and copy from
// MenuContext.Scope); they do nothing while either is missing.
#pragma once

namespace kardeno {

class TSpectrum;

// Makes the window's MainMenu with its 11 designed top items (File1, M1,
// C11, C21, Ch31, Ch41, T1, Cursors1, References1, Settings1, Help1). Called
// once, by the window's construction.
void CreateSpectrumMainMenu(TSpectrum* spectrum);

// Fills the bar. No guard of its own: the window calls it while its menus
// are not built.
void BuildSpectrumMainMenu();
// Captions the bar; the oscilloscope's captions are set first.
void SetSpectrumMenuCaptions();

} // namespace kardeno
