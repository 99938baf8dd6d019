// The comment-memo dialogs of the displays: colour and text of a comment
// memo. Long-lived forms made by the program's main block; the displays open
// them for their memos.
#pragma once

#include "platform/forms.h"

namespace kardeno {

class TMemoColorDlg : public TForm {
public:
    explicit TMemoColorDlg(TComponent* AOwner);
    ~TMemoColorDlg() override;
    const char* ClassName() const override { return "TMemoColorDlg"; }
};

class TMemoTextDlg : public TForm {
public:
    explicit TMemoTextDlg(TComponent* AOwner);
    ~TMemoTextDlg() override;
    const char* ClassName() const override { return "TMemoTextDlg"; }
};

extern TMemoColorDlg* MemoColorDlg;
extern TMemoTextDlg* MemoTextDlg;

} // namespace kardeno
