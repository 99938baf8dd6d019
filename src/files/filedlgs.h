// The automatic-saving, hard-copy and print-preview forms.
#pragma once

#include "platform/extctrls.h"
#include "platform/forms.h"

namespace kardeno {

class TAutoDiskDlg : public TForm {
public:
    explicit TAutoDiskDlg(TComponent* AOwner);
    ~TAutoDiskDlg() override;
    const char* ClassName() const override { return "TAutoDiskDlg"; }

    // While active, saves the current oscilloscope record and asks for the
    // next one.
    virtual void SaveScopeRecord() {}

    bool bAutoSaveActive = false;
};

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

extern TAutoDiskDlg* AutoDiskDlg;
extern THardcopyDlg* HardcopyDlg;
extern TPreviewForm* PreviewForm;

} // namespace kardeno
