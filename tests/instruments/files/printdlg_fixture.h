// The hard-copy dialog with a scripted printer, a recording driver and the
// information window answered from a script.
#pragma once

#include "core/fake_services.h"
#include "dialogs/dialog_fixture.h"
#include "dialogs/textdlg.h"
#include "driver/adkx520.h"
#include "instruments/files/printdlg.h"
#include "instruments/scope/scope_dialog_fixture.h"
#include "platform/portaccess.h"
#include "platform/printers.h"

#include <memory>
#include <string>
#include <vector>

namespace kardeno::test {

// The queues a test offers; the PDF printer follows them.
class TFakeSpooler : public TPrintSpooler {
public:
    std::vector<TPrinterDestination> Queues;
    // One resolution for all queues, whatever name Paper is asked about; the other paper fields
    // keep their defaults.
    int Dpi = 600;
    std::vector<TPrinterDestination> Destinations() override { return Queues; }
    TPrinterPaper Paper(const std::string&) override {
        TPrinterPaper paper;
        paper.Dpi = Dpi;
        return paper;
    }
    // Each submission is accepted as job 1, and Jobs then reports nothing about it.
    int Submit(const std::string&, const std::string&, const std::string&) override { return 1; }
    std::vector<TPrintJobStatus> Jobs(const std::string&) override { return {}; }
};

// The driver's calls, written down in the shared log.
class TRecordingKX520 : public TKX520 {
public:
    // The log is borrowed and has to outlive the driver. The overrides do not call the base class,
    // so a call leaves a line in the log and does nothing else.
    explicit TRecordingKX520(std::vector<std::string>* log) : Log(log) {}
    void StopMeasuring() override { Log->push_back("StopMeasuring"); }
    void StartMeasuring() override { Log->push_back("StartMeasuring"); }
    void ReleaseInstrument() override { Log->push_back("ReleaseInstrument"); }
    std::vector<std::string>* Log;
};

// Driver calls and showings of the information window go into the same Log, so a test can check
// their order against each other.
class PrintDlgFixture : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        Services.Texts = std::make_unique<TLanguageTexts>(TempDir);
        PutEnglishTexts(*Services.Texts);
        // Lines the English table leaves empty get their offset, so every
        // line shows which text it is.
        for (int offset :
             {2207, 2328, 2449, 2570, 2691, 2812, 3054, 3296, 3417, 3538, 3659, 3780, 3901})
            if (Services.Texts->AppTextAt(offset).empty())
                PutText(*Services.Texts, true, offset, "text " + std::to_string(offset));
        auto spooler = std::make_unique<TFakeSpooler>();
        // The address is taken before the move hands the spooler to the printer; it stays usable
        // for as long as that printer lives.
        Spooler = spooler.get();
        // The printer in place before the test is kept, and TearDown puts it back.
        OldPrinter = SetPrinter(std::make_unique<TPrinter>(std::move(spooler)));
        Printer()->SetPdfDirectory(TempDir);
        // Installed before the driver is built, so port accesses made from its constructor on
        // reach the recording backend.
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Kx = std::make_unique<TRecordingKX520>(&Log);
        Kx->SetnHardwareAddress(PrinterPortLpt1);
        Services.Hardware = Kx.get();
        TextInfoDlg = Create<TTextInfoDlg>(nullptr);
        // Every modal showing is written down and answered from Answers.
        TextInfoDlg->OnShow = [this](TObject*) {
            // The window is copied as it stands at this showing, because a later one may reuse it
            // with other lines and buttons.
            TInfo info{TextInfoDlg->Caption(),
                       {},
                       TextInfoDlg->OKBtn->Visible(),
                       TextInfoDlg->CancelBtn->Visible()};
            for (int i = 0; i < TextInfoDlg->Memo1->Lines()->Count(); ++i)
                info.Lines.push_back(TextInfoDlg->Memo1->Lines()->Strings(i));
            Shown.push_back(info);
            Log.push_back("info");
            // Copied now, so changing Answer before the queued call runs does not alter the reply
            // to this showing.
            const TModalResult answer = Answer;
            Later([answer] { TextInfoDlg->SetModalResult(answer); });
        };
        Dlg = Create<THardcopyDlg>(nullptr);
    }
    void TearDown() override {
        // The dialogs go first, while the services, driver and printer they may use still exist.
        Dlg->Free();
        TextInfoDlg->Free();
        TextInfoDlg = nullptr;
        // Cleared before the driver is destroyed, so the services never hold a dangling pointer.
        Services.Hardware = nullptr;
        Kx.reset();
        SetPrinter(std::move(OldPrinter));
        DialogFixture::TearDown();
    }
    // One queue on the device URI, selected, and the dialog activated.
    void UseQueue(const std::string& uri, bool colour = true, int dpi = 600) {
        // Queue and resolution have to be in place before Refresh. The PDF printer comes after the
        // queues, so index 0 is this one.
        Spooler->Queues = {{"HP", uri, true, colour}};
        Spooler->Dpi = dpi;
        Printer()->Refresh();
        Printer()->SetPrinterIndex(0);
        Dlg->FormActivate(Dlg);
    }
    std::string App(int offset) const { return Services.Texts->AppTextAt(offset); }

    struct TInfo {
        std::string Caption;
        std::vector<std::string> Lines;
        bool Ok = false, Cancel = false;
    };

    TFakeLauncherServices Services;
    TFakeSpooler* Spooler = nullptr;
    std::unique_ptr<TPrinter> OldPrinter;
    // Declared before Kx, so it is destroyed after the driver that writes to it.
    std::vector<std::string> Log;
    std::unique_ptr<TRecordingKX520> Kx;
    THardcopyDlg* Dlg = nullptr;
    std::vector<TInfo> Shown;
    // Read at each showing and not used up: it answers all later showings until a test changes it.
    TModalResult Answer = mrOk;
};

} // namespace kardeno::test
