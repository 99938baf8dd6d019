// The modal dialogs of the menu commands: each is shown through
// MenuContext.ShowDialog when a test set it, otherwise as the program's own
// form. The request carries the set-up in and, after OK, the answer out.
#pragma once

#include "menucore/menucore.h"

#include <array>
#include <functional>
#include <string>

namespace kardeno {

class TControl;

// Through the hook when there is one, else showForm(request).
bool RunMenuDialog(TMenuDialogRequest& request,
                   const std::function<bool(TMenuDialogRequest&)>& showForm);

// The shared number dialog (TNumberInputDlg): Prompt, bFloat, MinValue,
// MaxValue, Value, NumberOfSteps, bSpinner, the optional check box
// (CheckBoxCaption, bChecked; a set box disables the edit and remembers its
// value) and CenteredOver. After OK, Value and bChecked hold the answer.
bool RunNumberDialog(TMenuDialogRequest& request);

// The comment dialog (TInputCommentDlg), made for this use and freed: Prompt
// and the three lines, which take the edits' texts after OK. Through the
// hook the lines travel in Text, joined by "\n".
bool RunCommentDialog(TMenuDialogRequest& request, std::array<std::string, 3>& lines);

// The confirmation dialog (TConfirmDlg), made for this use and freed.
bool RunConfirmDialog(TMenuDialogRequest& request);

// A request of kind with prompt, centred over control.
TMenuDialogRequest MenuDialogRequest(TMenuDialogKind kind, const std::string& prompt,
                                     const TControl* over);

} // namespace kardeno
