// TInputCommentDlg: asks for the three comment lines of a measurement.
//
// The caller sets Label1 (the prompt), empties Label2, puts the three lines
// into the edits, shows it modally and on OK takes the edits' texts back. It
// is made for one use and freed afterwards (AskComment does all of that).
#pragma once

#include "platform/buttons.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <array>
#include <string>

namespace kardeno {

// The most characters a comment line takes.
constexpr int CommentLineLength = 80;

class TInputCommentDlg : public TForm {
public:
    explicit TInputCommentDlg(TComponent* AOwner);
    const char* ClassName() const override { return "TInputCommentDlg"; }

    TLabel* Label1;
    TLabel* Label2;
    TEdit* CommentRule1;
    TEdit* CommentRule2;
    TEdit* CommentRule3;
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;

    void FormCreate(TObject* Sender);
    // Caption, button captions, font; the edits stacked with one pixel of
    // overlap; the first edit focused with its text selected.
    void FormActivate(TObject* Sender);
};

// Shows a new comment dialog over `over` (nullptr: screen centre) with the
// prompt and lines; on OK the lines take the edits' texts and the answer is
// true. The dialog is freed before returning.
bool AskComment(TControl* over, const std::string& prompt, std::array<std::string, 3>& lines);

} // namespace kardeno
