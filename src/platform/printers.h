// Printing: the list of printers, print jobs with pages drawn on a canvas, and
// the wait for the spooler.
//
// The printers are the CUPS queues of the system, each shown as
// "<name> on <PORT>:" (PORT is LPT1 … LPT3 for a queue on the parallel ports
// /dev/lp0 … /dev/lp2, else CUPS), followed by the PDF printer
// "PDF file", which always exists: A4, 600 dpi, with the margins of a usual
// paper printer (a quarter inch on every side), so that a PDF page looks
// like a printed sheet; one new PDF file per
// job in its directory, or the file the program chose for the next job. Every job is drawn into a
// PDF document; a job on a CUPS queue is handed to the spooler at EndDoc, and JobsLeft() follows it
// there.
//
// Everything runs on the GUI thread and needs the QGuiApplication.
#pragma once

#include "platform/graphics.h"
#include "platform/object.h"
#include "platform/stringlist.h"
#include "platform/sysutils.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kardeno {

class TPainterCanvas;

enum TPrinterOrientation { poPortrait, poLandscape };

// GetDeviceCaps indices.
constexpr int HORZSIZE = 4;          // printable width in millimetres
constexpr int VERTSIZE = 6;          // printable height in millimetres
constexpr int HORZRES = 8;           // printable width in device pixels
constexpr int VERTRES = 10;          // printable height in device pixels
constexpr int BITSPIXEL = 12;        // bits per pixel
constexpr int PLANES = 14;           // colour planes
constexpr int NUMCOLORS = 24;        // 2 on a black-and-white device, else -1
constexpr int LOGPIXELSX = 88;       // dots per inch, horizontally
constexpr int LOGPIXELSY = 90;       // dots per inch, vertically
constexpr int PHYSICALWIDTH = 110;   // whole sheet width in device pixels
constexpr int PHYSICALHEIGHT = 111;  // whole sheet height in device pixels
constexpr int PHYSICALOFFSETX = 112; // left edge of the printable area on the sheet
constexpr int PHYSICALOFFSETY = 113; // top edge of the printable area on the sheet

// A print whose document could not be written to its file (the PDF file, or
// the spooler's temporary copy): the file and the I/O error code of
// EInOutError (101 a full disk, 5 no access, 3 no folder ...).
class EPrintFile : public EPrinter {
public:
    EPrintFile(const std::string& fileName, int errorCode);
    const char* ClassName() const override { return "EPrintFile"; }
    std::string FileName;
    int ErrorCode;
};

// The entry of the PDF printer; always the last one.
inline constexpr const char* PDF_PRINTER_ENTRY = "PDF file";

// A print queue as the spooler reports it.
struct TPrinterDestination {
    std::string Name;      // the queue name
    std::string DeviceUri; // where the queue sends its jobs; "" when unknown
    bool IsDefault = false;
    bool Colour = true;
};

// A queue's sheet and printable area, in millimetres, given upright
// (portrait), and its resolution.
struct TPrinterPaper {
    double WidthMm = 210;
    double HeightMm = 297;
    double LeftMm = 0;
    double TopMm = 0;
    double RightMm = 0;
    double BottomMm = 0;
    int Dpi = 600;
};

// The PDF printer's sheet: A4 upright, 600 dpi, a printable area a quarter
// inch inside every edge.
inline constexpr double PdfPrinterMarginMm = 6.35;
TPrinterPaper PdfPrinterPaper();

enum TPrintJobState {
    jsPending,
    jsHeld,
    jsProcessing,
    jsStopped, // the queue stopped; the job waits
    jsCanceled,
    jsAborted,
    jsCompleted,
};

struct TPrintJobStatus {
    int Id = 0;
    TPrintJobState State = jsPending;
};

// The print system underneath the printer. The default talks to CUPS; tests
// give a scripted one.
class TPrintSpooler {
public:
    virtual ~TPrintSpooler() = default;
    // The queues; none when there is no print system.
    virtual std::vector<TPrinterDestination> Destinations() = 0;
    // The queue's default sheet and resolution.
    virtual TPrinterPaper Paper(const std::string& /*name*/) { return {}; }
    // Hands the PDF file to queue name with the job title; returns the job id
    // (> 0). Raises EPrinter when the spooler refuses it. The file may be
    // removed as soon as this returns.
    virtual int Submit(const std::string& name, const std::string& pdfFile,
                       const std::string& title) = 0;
    // The user's jobs on queue name, finished ones included as far as the
    // spooler still knows them. Raises EPrinter when it cannot be asked.
    virtual std::vector<TPrintJobStatus> Jobs(const std::string& name) = 0;
};

// The spooler of the system's CUPS.
std::unique_ptr<TPrintSpooler> NewCupsSpooler();

// The port word of a queue's device URI: "parallel:/dev/lp0", lp1, lp2 give
// "LPT1", "LPT2", "LPT3"; anything else "CUPS".
std::string PrinterPortWord(const std::string& deviceUri);
// "<name> on <PORT>:"; a ":" in the name is shown as "_" so that the port is
// the word before the first ":".
std::string PrinterEntry(const std::string& name, const std::string& deviceUri);

// The title as a file name part: path separators and control characters
// become "_", a leading "." too; surrounding blanks are dropped, an empty
// title gives "Document"; at most 120 bytes, cut between characters.
std::string PdfFileTitle(const std::string& title);
// "<title>_<yyyymmdd_hhnnss>.pdf" for serial 1, "<title>_<stamp>-<serial>.pdf"
// after it.
std::string PdfJobFileName(const std::string& title, TDateTime stamp, int serial);

class TPrinter : public TObject {
public:
    // spooler: the print system (owned); nullptr gives only the PDF printer.
    explicit TPrinter(std::unique_ptr<TPrintSpooler> spooler);
    // Discards a job still running.
    ~TPrinter() override;
    const char* ClassName() const override { return "TPrinter"; }

    // The entries, the PDF printer last. Read from the spooler at first use.
    const TStrings* Printers();
    // Reads the queues again; the selection stays on the same queue when it
    // still exists, else goes back to the default. EPrinter during a job.
    void Refresh();
    // The selected entry; SetPrinterIndex(-1) selects the default queue (the
    // first one when none is marked default, the PDF printer when there is no
    // queue). An index outside the list, or a change during a job, raises
    // EPrinter.
    int PrinterIndex();
    void SetPrinterIndex(int index);
    // True when the PDF printer is selected.
    bool PdfPrinterSelected();

    TPrinterOrientation Orientation() const { return FOrientation; }
    // EPrinter during a job.
    void SetOrientation(TPrinterOrientation orientation);
    // The job's title: the spooler's job name, the PDF file's name and title.
    std::string Title;

    // The PDF printer's directory; "" (the default) means UserDocumentsDir().
    void SetPdfDirectory(const std::string& dir);
    std::string PdfDirectory() const;
    // The PDF file the last job wrote (during a job the chosen file, if
    // any); "" when none or when the job failed.
    const std::string& PdfFileName() const { return FPdfFileName; }
    // The file the PDF printer's next job writes (an older file of that name
    // is replaced once the new one is complete: temporary file beside it,
    // fsync, rename); "" for a new file in PdfDirectory(). Used by one job.
    void SetPdfOutputFile(const std::string& fileName) { FPdfOutputFile = fileName; }
    const std::string& PdfOutputFile() const { return FPdfOutputFile; }

    // Starts a job on the selected printer with page 1. EPrinter when a job
    // runs already or the output cannot be created.
    void BeginDoc();
    // Ends the page and starts the next. EPrinter outside a job.
    void NewPage();
    // Ends the job: the PDF file is complete, or the job is with the spooler.
    // The pages are kept in memory until here, and only a whole document is
    // written out. EPrinter outside a job or when the job fails, EPrintFile
    // when its file cannot be written (no file is then left, an older file
    // of the chosen name stays as it was; nothing reaches the spooler).
    void EndDoc();
    // Ends the job and discards its output: no file, nothing spooled.
    // EPrinter outside a job.
    void Abort();
    bool Aborted() const { return FAborted; }
    bool Printing() const { return FJob != nullptr; }
    // Draws on the current page; outside a job it draws nothing. The drawing
    // state (pen, brush, font) is kept from job to job.
    TCanvas* Canvas();
    // The printable area of the selected printer in device pixels, for the
    // current orientation.
    int PageWidth();
    int PageHeight();
    // The page being drawn (1 after BeginDoc); it stays after EndDoc.
    int PageNumber() const { return FPageNumber; }
    // The selected printer's capabilities (the indices above); 0 for others.
    int GetDeviceCaps(int index);

    // The number of this program's jobs on the selected queue that the
    // spooler has not finished yet; 0 at once for the PDF printer. A job
    // that was cancelled or aborted raises EPrinter once (and is then
    // forgotten), as does a spooler that cannot be asked.
    int JobsLeft();

private:
    struct TJob;
    struct TGeometry {
        int Dpi = 600;
        int PageWidth = 0, PageHeight = 0;         // printable area
        int PhysicalWidth = 0, PhysicalHeight = 0; // whole sheet
        int OffsetX = 0, OffsetY = 0;
        int PrintableWidthMm = 0, PrintableHeightMm = 0;
    };

    void Enumerate();
    void CheckNotPrinting(const char* what) const;
    void CheckPrinting() const;
    int ResolvedIndex();
    TPrinterPaper SelectedPaper();
    TGeometry Geometry();
    void DiscardJob();

    std::unique_ptr<TPrintSpooler> FSpooler;
    bool FEnumerated = false;
    std::vector<TPrinterDestination> FDestinations;
    std::unique_ptr<TStringList> FEntries;
    int FIndex = -1;
    bool FPaperValid = false;
    TPrinterPaper FPaper;
    TPrinterOrientation FOrientation = poPortrait;
    std::string FPdfDirectory;
    std::string FPdfFileName;
    std::string FPdfOutputFile;
    bool FAborted = false;
    int FPageNumber = 0;
    std::unique_ptr<TJob> FJob;
    std::unique_ptr<TPainterCanvas> FCanvas;
    // Job ids handed to each queue and not yet seen finished.
    std::map<std::string, std::vector<int>> FJobs;
};

// The process-wide printer, on the system's CUPS; made at first use.
TPrinter* Printer();
// Replaces the process-wide printer (tests, tools); returns the old one.
std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer);

} // namespace kardeno
