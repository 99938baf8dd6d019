// Texts that stand whole: a dialog laid out in fixed places for one
// language must still show every caption whole in another whose words are
// longer. FitControlsToTexts grows each control whose caption needs more room
// (a label without word wrap, a check box, a radio button, a push button, a
// group box's title) and moves what stands to its right in the same
// container further right by as much as it grew, then grows the container
// (and, for a form, its client area) around what it holds. Nothing shrinks
// and nothing moves left, so a dialog whose texts fit keeps its designed
// layout to the pixel. Forms with a dialog border run it on every show and
// activation (forms.cpp), after OnShow and OnActivate have set their texts.
//
// CutTexts lists the captions that do not stand whole: narrower than their
// text, reaching past their container's client area, or running into a
// control to their right in the same row.
#pragma once

#include <string>
#include <vector>

namespace kardeno {

class TControl;
class TWinControl;

// The width control needs to show its caption whole; 0 for a control whose
// caption is not shown as one line of text (word-wrapped labels, edits, lists).
int TextFitWidth(TControl* control);

void FitControlsToTexts(TWinControl* container);

// "Name: why" for every visible caption of container (and all it holds) that
// is not shown whole.
std::vector<std::string> CutTexts(TWinControl* container);

} // namespace kardeno
