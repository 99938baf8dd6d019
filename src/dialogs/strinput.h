// TStringInputDlg: asks for one line of text.
//
// The caller sets Label1 (the prompt), the edit's text and maximum length,
// shows it modally and on OK reads InputEdit's text.
#pragma once

#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

namespace kardeno {

class TStringInputDlg : public TForm {
public:
    explicit TStringInputDlg(TComponent* AOwner);
    const char* ClassName() const override { return "TStringInputDlg"; }

    TBevel* Bevel1;
    TLabel* Label1;
    TEdit* InputEdit;
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;

    // Font size and the fixed layout.
    void FormCreate(TObject* Sender);
    // Caption, button captions, font.
    void FormActivate(TObject* Sender);
};

// The long-lived instance of the main block's form list.
extern TStringInputDlg* StringInputDlg;

} // namespace kardeno
