#include "files/filedlgs.h"

namespace kardeno {

TAutoDiskDlg* AutoDiskDlg = nullptr;
THardcopyDlg* HardcopyDlg = nullptr;

TAutoDiskDlg::TAutoDiskDlg(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    AutoDiskDlg = this;
}

TAutoDiskDlg::~TAutoDiskDlg() {
    if (AutoDiskDlg == this) AutoDiskDlg = nullptr;
}

THardcopyDlg::THardcopyDlg(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    PrintBtn = NewChild<TButton>(this, this, "PrintBtn");
    HardcopyDlg = this;
}

THardcopyDlg::~THardcopyDlg() {
    if (HardcopyDlg == this) HardcopyDlg = nullptr;
}

} // namespace kardeno
