// The undo-zoom and remove-memos popups of the instruments' tool bars.
#pragma once

#include "core/global.h"
#include "platform/object.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kardeno {

class TSettings;

// Reference 1 or 2 switched on (checked) or off in a reference mode: the
// other of the two stays as it was; modes with reference 3 or 4 stay
// unchanged, as does another reference number.
TReferenceMode ToggleReference(TReferenceMode mode, int reference, bool checked);

// Writes the references' settings file; the reference comment command
// writes through it (tests put a refusing or throwing writer here). The
// default is TSettings::WriteSettingsFile.
extern std::function<bool(TSettings&, const std::string&)> WriteReferenceSettings;

// Removes all comment memos of the window whose comment button opened
// RemoveMemosMenu, after confirmation; no dialog without a memo.
void RemoveAllMemosClickHandler(TObject* Sender);
// The recorder's time-axis items: 0 real time, 1 sample time; then the
// window is laid out again.
void TransHorAxisTypeMenuClickHandler(TObject* Sender);
// The spectrum's realistic log-range items (item 0 on, others off); in hold
// the held spectra follow at once.
void SpectrumLogRangeMenuClickHandler(TObject* Sender);
// An averaging item of the oscilloscope's bar or popup: the count index and
// the launcher's index (an index outside the list gives 0 and leaves the
// launcher's).
void AverageMenuClickHandler(TObject* Sender);
// The same for the spectrum analyzer's averaging lists.
void SpectrumAverageMenuClickHandler(TObject* Sender);
// A reference item of any window: copy, show references 1 and 2, comments,
// scaling, the recorder's showing; then the present flags and redraws.
void ReferenceMenuItemClickHandler(TObject* Sender);
// The spectrum's interpolation items: 0 step, others linear.
void SpectrumInterpolationMenuClickHandler(TObject* Sender);
// The simple-menu item of each Settings menu (window code 1..4): nothing.
void EmptySettingsMenuAction(uint8_t window);

// UndoZoomMenu opens: Undo1 enabled exactly when the window whose zoom
// button opened it has zoom steps to undo; left alone for other openers.
void UndoZoomMenuPopupHandler(TObject* Sender);
// RemoveMemosMenu opens: RemoveAllMemos captioned (menu text 8302) and
// enabled only when a window's comment button opened it and that window's
// display holds a memo.
void RemoveMemosMenuPopupHandler(TObject* Sender);

} // namespace kardeno
