// The comment-memo dialogs of the displays. Long-lived forms made by the
// program's main block; the displays open them modally for their memos and
// talk to them only through the form's Tag and MemoText:
// - TMemoColorDlg: Tag holds the memo's colour pair, pen index x 16 + fill
//   index (indices into MemoColors); OK writes the chosen pair back, Cancel
//   leaves Tag alone. A preview memo shows the pair on the display
//   background.
// - TMemoTextDlg: MemoText holds the memo's lines, each followed by "|"
//   ("|" and "\" in a line escaped, SplitMemoText); on activation they fill
//   the edit (a piece after the last "|" is dropped), OK writes the edit's
//   lines back in the same form. Its title is a text of its own.
#pragma once

#include "components/commemo.h"
#include "platform/buttons.h"
#include "platform/colorgrd.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <array>
#include <string>

namespace kardeno {

// The 16 memo colours; index 1 is a dark red of red 176 (not clMaroon).
extern const std::array<TColor, 16> MemoColors;
// The first index of MemoColors equal to colour; for any other colour (a
// hand-edited file, a system colour) the nearest entry of its RGB by squared
// distance, ties to the lower index.
int MemoColorIndex(TColor colour);

class TMemoColorDlg : public TForm {
public:
    explicit TMemoColorDlg(TComponent* AOwner);
    ~TMemoColorDlg() override;
    const char* ClassName() const override { return "TMemoColorDlg"; }

    TBevel* Bevel1;
    TLabel* Label1;
    TPanel* Panel1;
    TPaintBox* PaintBox;
    TCommentMemo* CommentMemo;
    TColorGrid* ColorGrid;
    TLabel* Label2;
    TLabel* Label3;
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void ColorGridChange(TObject* Sender);
    void PaintBoxPaint(TObject* Sender);
    void OKBtnClick(TObject* Sender);

private:
    void ColourPreview();
};

class TMemoTextDlg : public TForm {
public:
    explicit TMemoTextDlg(TComponent* AOwner);
    ~TMemoTextDlg() override;
    const char* ClassName() const override { return "TMemoTextDlg"; }

    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;
    TBevel* Bevel1;
    TLabel* Label1;
    TMemo* Memo1;
    // The memo's lines, each followed by "|": set by the caller before the
    // dialog shows, rebuilt from the edit by OK (unchanged by Cancel). The
    // window title is the dialog's own.
    std::string MemoText;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void OKBtnClick(TObject* Sender);
};

extern TMemoColorDlg* MemoColorDlg;
extern TMemoTextDlg* MemoTextDlg;

} // namespace kardeno
