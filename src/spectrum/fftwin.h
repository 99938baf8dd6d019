// TFFTWindowDlg: asks for the window function of the spectrum analyzer.
//
// For now a form with the result only; the dialog's own build adds its
// controls, keeping the names.
#pragma once

#include "app/global.h"
#include "platform/forms.h"

namespace kardeno {

class TFFTWindowDlg : public TForm {
public:
    explicit TFFTWindowDlg(TComponent* AOwner);
    const char* ClassName() const override { return "TFFTWindowDlg"; }

    // After OK: the window function chosen.
    TWindowType SelectedWindow = wtRectangle;
};

} // namespace kardeno
