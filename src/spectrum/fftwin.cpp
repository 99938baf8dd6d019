/*
 * Constructs the window-function dialog as a plain form of its owner.
 */
#include "spectrum/fftwin.h"

namespace kardeno {

TFFTWindowDlg::TFFTWindowDlg(TComponent* AOwner) : TForm(AOwner) {}

} // namespace kardeno
