// THardcopyDlg: the modal dialog before every printout. It shows the selected
// printer and its resolution, offers the printer set-up, the colour and
// marker options of the hard copy and the print preview, and when Print is
// pressed checks whether the printout can be made; its modal result tells the
// caller whether to print.
//
// A caller sets bTextPrint (a text printout) or, for a page, nWindowCode (the
// window of the page, a TDeviceType ordinal), shows the dialog modally and
// prints only after mrOk. The check boxes write through to the program
// settings at once; Cancel does not undo them.
//
// The instrument may share the parallel port with the printer. A page on that
// port is asked for first; only after OK is the instrument's polling stopped
// and the instrument released (a decline leaves both as they were). A text
// printout is never made there.
#pragma once

#include "platform/buttons.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/printers.h"
#include "platform/stdctrls.h"
#include "platform/sysutils.h"

#include <cstdint>
#include <exception>
#include <string>

namespace kardeno {

// ------------------------------------------------------------ plain rules

// The parallel ports' base addresses.
constexpr int32_t PrinterPortLpt1 = 888;
constexpr int32_t PrinterPortLpt2 = 632;
constexpr int32_t PrinterPortLpt3 = 956;

// The port of a printer entry ("<name> on <PORT>:"): the word before the
// first ":" (from the nearest blank before it, or from the caption's start
// when there is none), compared ignoring case with the names of LPT1, LPT2
// and LPT3 in that order: 888, 632, 956; no ":" or no match gives -1.
int32_t PrinterPortAddress(const std::string& caption, const std::string& lpt1,
                           const std::string& lpt2, const std::string& lpt3);

// "<x>dpi x <y>dpi".
std::string PrinterResolutionText(int32_t dpiX, int32_t dpiY);

// A printer reporting 1 or 2 colours prints black and white only.
bool PrinterIsBlackAndWhite(int32_t numColors);

// The widest page the hard copy's column buffer holds, in pixels.
constexpr int32_t HardcopyMaxPageWidth = 20000;

// What Print does for a printout.
enum class THardcopyCheck {
    Print,               // print at once
    PageTooWide,         // warn, then Cancel
    AskOnInstrumentPort, // a page on the instrument's port: ask; OK prints
    TextOnInstrumentPort // a text printout there: tell, then Cancel
};
// pageWidth counts for pages only.
THardcopyCheck HardcopyPrintCheck(bool textPrint, int32_t pageWidth, bool onInstrumentPort);

// The message of a print that failed, in the program's words: a file that
// could not be written names the file and the reason ("the disk is full"),
// as a save does; any other failure names the printer and the reason.
std::string PrintFailureText(const std::exception& e, const std::string& printer);
// Shows PrintFailureText for the selected printer in one message box.
void ReportPrintFailure(const std::exception& e);
// Runs print: true when it printed; a printer or file failure (EPrinter,
// EInOutError) is told once through ReportPrintFailure and gives false.
template <class F> bool PrintedOrReported(F&& print) {
    try {
        print();
        return true;
    } catch (const EPrinter& e) {
        ReportPrintFailure(e);
    } catch (const EInOutError& e) {
        ReportPrintFailure(e);
    }
    return false;
}

// The spooler's jobs still to print; 0 once the printer has no job left to
// tell of (a job that is gone holds the port no longer).
int SpoolerJobsLeft();

// ---------------------------------------------------------------- dialog

class THardcopyDlg : public TForm {
public:
    explicit THardcopyDlg(TComponent* AOwner);
    ~THardcopyDlg() override;
    const char* ClassName() const override { return "THardcopyDlg"; }

    TBevel* Bevel1;
    TLabel* PrinterLabel;
    TLabel* ResolutionLabel;
    TCheckBox* ColorCheckBox;
    TCheckBox* MarkersCheckBox;
    TBitBtn* SetupPrnBtn;
    TBitBtn* PreviewBtn;
    TBitBtn* PrintBtn; // the default button
    TBitBtn* CancelBtn;
    TPrinterSetupDialog* PrinterSetupDialog;

    // A text printout (True) or a hard-copy page (False); set by the caller.
    bool bTextPrint = false;
    // The older name of bTextPrint, kept for its callers.
    bool& bReportMode = bTextPrint;
    // The window of the page (TDeviceType ordinal); set by the caller.
    uint8_t nWindowCode = 0;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SetupPrnBtnClick(TObject* Sender);
    void ColorCheckBoxClick(TObject* Sender);
    void MarkersCheckBoxClick(TObject* Sender);
    void PreviewBtnClick(TObject* Sender);
    // Sets ModalResult: mrOk to print, mrCancel not to. With the PDF printer
    // the file is asked for first; without one nothing is printed.
    virtual void PrintButtonClick(TObject* Sender);
    // The save dialog for the PDF printer's file: the data directory of the
    // window and the measurement's name; the chosen file becomes the next
    // job's. False when cancelled.
    bool AskPdfFile();
    std::string PdfDefaultDirectory() const;
    std::string PdfDefaultName() const;

    // The base address of the port PrinterLabel names, or -1.
    virtual int DeterminePrinterPort();
    // Resolution text and the colour box from the printer's capabilities.
    void DeterminePrinterCaps();
};

extern THardcopyDlg* HardcopyDlg;

} // namespace kardeno
