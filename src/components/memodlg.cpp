/*
 * Sets up two fixed-size dialogs, each of which puts itself in a global pointer for as long as it
 * lives.
 */
#include "components/memodlg.h"

namespace kardeno {

TMemoColorDlg* MemoColorDlg = nullptr;
TMemoTextDlg* MemoTextDlg = nullptr;

TMemoColorDlg::TMemoColorDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("MemoColorDlg");
    SetBorderStyle(bsDialog);
    SetClientWidth(300);
    SetClientHeight(200);
    MemoColorDlg = this;
}

TMemoColorDlg::~TMemoColorDlg() {
    // A dialog built later has taken the pointer over, and it must then keep naming that one.
    if (MemoColorDlg == this) MemoColorDlg = nullptr;
}

TMemoTextDlg::TMemoTextDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("MemoTextDlg");
    SetBorderStyle(bsDialog);
    SetClientWidth(300);
    SetClientHeight(200);
    MemoTextDlg = this;
}

TMemoTextDlg::~TMemoTextDlg() {
    if (MemoTextDlg == this) MemoTextDlg = nullptr;
}

} // namespace kardeno
