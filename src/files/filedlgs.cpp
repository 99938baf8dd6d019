#include "files/filedlgs.h"

namespace kardeno {

THardcopyDlg* HardcopyDlg = nullptr;
TPreviewForm* PreviewForm = nullptr;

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
