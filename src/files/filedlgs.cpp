#include "files/filedlgs.h"

namespace kardeno {

TAutoDiskDlg* AutoDiskDlg = nullptr;
THardcopyDlg* HardcopyDlg = nullptr;
TPreviewForm* PreviewForm = nullptr;

TAutoDiskDlg::TAutoDiskDlg(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    AutoDiskDlg = this;
}

TAutoDiskDlg::~TAutoDiskDlg() {
    if (AutoDiskDlg == this) AutoDiskDlg = nullptr;
}

THardcopyDlg::THardcopyDlg(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    HardcopyDlg = this;
}

THardcopyDlg::~THardcopyDlg() {
    if (HardcopyDlg == this) HardcopyDlg = nullptr;
}

TPreviewForm::TPreviewForm(TComponent* AOwner) : TForm(AOwner) {
    PreviewForm = this;
    PaintBox1 = new TPaintBox(this);
    PaintBox1->SetParent(this);
    PaintBox1->SetAlign(alClient);
}

TPreviewForm::~TPreviewForm() {
    if (PreviewForm == this) PreviewForm = nullptr;
}

} // namespace kardeno
