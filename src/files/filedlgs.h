// The hard-copy and print-preview forms (automatic saving: files/autodsk.h).
#pragma once

#include "files/autodsk.h"
#include "platform/extctrls.h"
#include "platform/forms.h"

namespace kardeno {

class THardcopyDlg : public TForm {
public:
    explicit THardcopyDlg(TComponent* AOwner);
    ~THardcopyDlg() override;
    const char* ClassName() const override { return "THardcopyDlg"; }

    // The port address of the chosen printer: 888, 632 or 956 for a
    // printer on LPT1, LPT2 or LPT3, else -1.
    virtual int DeterminePrinterPort() { return -1; }

    int nInstrument = 0;
    bool bReportMode = false;
};

class TPreviewForm : public TForm {
public:
    explicit TPreviewForm(TComponent* AOwner);
    ~TPreviewForm() override;
    const char* ClassName() const override { return "TPreviewForm"; }

    // The page is drawn here (the whole client area).
    TPaintBox* PaintBox1 = nullptr;
};

extern THardcopyDlg* HardcopyDlg;
extern TPreviewForm* PreviewForm;

} // namespace kardeno
