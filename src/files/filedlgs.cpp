/*
 * Keeps the global HardcopyDlg pointing at the form created last, and clears it when that form is
 * destroyed.
 */
#include "files/filedlgs.h"

namespace kardeno {

THardcopyDlg* HardcopyDlg = nullptr;

THardcopyDlg::THardcopyDlg(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    PrintBtn = NewChild<TButton>(this, this, "PrintBtn");
    HardcopyDlg = this;
}

THardcopyDlg::~THardcopyDlg() {
    if (HardcopyDlg == this) HardcopyDlg = nullptr;
}

} // namespace kardeno
