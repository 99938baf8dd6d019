// TConfirmDlg: an OK/Cancel question.
//
// The caller sets Label1 to the question, centres the dialog over its window,
// shows it modally and acts when the result is OK. It is made on first use and
// kept (Confirm does both). Unlike the other dialogs it keeps its own font,
// Arial in black.
#pragma once

#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <string>

namespace kardeno {

// The confirmation dialog's controls for a client size and button height:
// Cancel 110 wide, 8 from the right and bottom edges; OK 118 left of it;
// the framed bevel from (8, 8) down to 16 above the buttons; the question
// inside the bevel with 8 pixels around it.
struct TConfirmLayout {
    TRect Cancel, OK, Bevel, Label;
};
TConfirmLayout LayConfirmDialog(int clientWidth, int clientHeight, int buttonHeight);

class TConfirmDlg : public TForm {
public:
    explicit TConfirmDlg(TComponent* AOwner);
    const char* ClassName() const override { return "TConfirmDlg"; }

    TBevel* Bevel1;
    TLabel* Label1; // the question, word-wrapped
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;

    // The layout from the client size.
    void FormCreate(TObject* Sender);
    // Caption and button captions.
    void FormActivate(TObject* Sender);
};

// Made on first use by Confirm, then kept.
extern TConfirmDlg* ConfirmDlg;

// Asks the question over `over` (nullptr: screen centre); true on OK.
bool Confirm(TControl* over, const std::string& question);

} // namespace kardeno
