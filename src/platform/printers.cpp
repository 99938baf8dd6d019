// Printing through PDF documents: the PDF printer keeps them, CUPS queues get
// them from the spooler.
#include "platform/printers.h"

#include "platform/painter.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kardeno {

// ------------------------------------------------------------- names

std::string PrinterPortWord(const std::string& deviceUri) {
    static const char* const ports[][2] = {
        {"parallel:/dev/lp0", "LPT1"},
        {"parallel:/dev/lp1", "LPT2"},
        {"parallel:/dev/lp2", "LPT3"},
    };
    for (const auto& p : ports)
        if (deviceUri == p[0]) return p[1];
    return "CUPS";
}

std::string PrinterEntry(const std::string& name, const std::string& deviceUri) {
    std::string shown = name;
    // The port word ends at the first ":", so a colon in the queue name would cut the entry short:
    // "lab:2" on "parallel:/dev/lp0" becomes "lab_2 on LPT1:". Only the shown text changes;
    // FDestinations keeps the real name for the spooler.
    for (char& c : shown)
        if (c == ':') c = '_';
    return shown + " on " + PrinterPortWord(deviceUri) + ":";
}

std::string PdfFileTitle(const std::string& title) {
    // Only spaces are trimmed. A tab stays and turns into "_" below, so a title of tabs alone does
    // not become "Document".
    size_t first = title.find_first_not_of(' ');
    if (first == std::string::npos) return "Document";
    size_t last = title.find_last_not_of(' ');
    std::string name = title.substr(first, last - first + 1);
    for (char& c : name) {
        // Where plain char is signed, the bytes of a UTF-8 sequence are negative and would pass
        // the test for control characters, so the comparison is made unsigned.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
    }
    // The name holds at least one character here, since a title without any returned above.
    if (name[0] == '.') name[0] = '_';
    constexpr size_t maxBytes = 120;
    if (name.size() > maxBytes) {
        // name[cut] is the first byte to be dropped. If a three-byte character fills bytes 119 to
        // 121, byte 120 is a continuation byte, the cut moves back to 119 and the whole character
        // goes.
        size_t cut = maxBytes;
        // Back to the first byte of a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return name;
}

std::string PdfJobFileName(const std::string& title, TDateTime stamp, int serial) {
    // The limit of 120 bytes holds for the title alone. With the 15 characters of the stamp, a
    // suffix up to "-9999" and ".pdf", the name reaches at most 145 bytes, well under the 255 that
    // common file systems allow.
    std::string name = PdfFileTitle(title) + "_" + FormatDateTime("yyyymmdd_hhnnss", stamp);
    if (serial > 1) name += "-" + std::to_string(serial);
    return name + ".pdf";
}

TPrinterPaper PdfPrinterPaper() {
    // The size and resolution come from the defaults of TPrinterPaper, so changing those defaults
    // changes the PDF printer too.
    TPrinterPaper paper;
    paper.LeftMm = paper.TopMm = paper.RightMm = paper.BottomMm = PdfPrinterMarginMm;
    return paper;
}

// ------------------------------------------------------------- the job

namespace {

// Used by both Geometry() and BeginDoc(), so that the sizes a program asks for match the page it
// draws on. The size is passed upright in either orientation; QPageLayout swaps width and height
// itself for landscape, but the margins have to be turned here.
QPageLayout PageLayout(const TPrinterPaper& paper, TPrinterOrientation orientation) {
    QPageSize size(QSizeF(paper.WidthMm, paper.HeightMm), QPageSize::Millimeter, QString(),
                   QPageSize::FuzzyMatch);
    QMarginsF margins(paper.LeftMm, paper.TopMm, paper.RightMm, paper.BottomMm);
    if (orientation == poLandscape) {
        // The sheet turns a quarter to the left: its top edge becomes the left.
        margins = QMarginsF(paper.TopMm, paper.RightMm, paper.BottomMm, paper.LeftMm);
    }
    QPageLayout layout(size,
                       orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       margins, QPageLayout::Millimeter);
    return layout;
}

// Writes bytes to fd, makes them durable and closes it. Returns 0 or the
// errno.
int WriteAndClose(int fd, const QByteArray& bytes) {
    int err = 0;
    const char* data = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    // write() may take only part of the bytes, so the loop goes on from where it stopped. A call
    // interrupted by a signal before it wrote anything is repeated.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            break;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    // The descriptor is closed on every path. An error from close() counts only when nothing
    // failed before it, so the caller sees the first cause.
    if (::close(fd) != 0 && err == 0) err = errno;
    return err;
}

// Writes bytes as the new file path, never over one that exists (O_EXCL also
// refuses a symbolic link planted under the name); a failed write leaves no
// file. Returns 0 or the errno.
int WriteNewFile(const std::string& path, const QByteArray& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    const int err = WriteAndClose(fd, bytes);
    // Reached only after O_EXCL created the file, so this removes the file made by this call and
    // not an older one, which ends in EEXIST above. The errno is already saved in err, because
    // unlink() may change it.
    if (err != 0) ::unlink(path.c_str());
    return err;
}

} // namespace

// errorCode is an I/O error code in the numbering of EInOutError, not an errno; callers convert an
// errno with InOutErrorCodeFromErrno first.
EPrintFile::EPrintFile(const std::string& fileName, int errorCode)
    : EPrinter("The print file " + fileName + " could not be written (I/O error " +
               std::to_string(errorCode) + ")"),
      FileName(fileName), ErrorCode(errorCode) {}

// A job draws its pages into a PDF document in memory; only a complete
// document is written out, so that a job that fails on its way (a full disk,
// a folder that cannot be written, a spooler that refuses it) leaves no file.
struct TPrinter::TJob {
    bool Keep = false;  // the PDF printer's file (else a document for the spooler)
    std::string Target; // the chosen file that the document replaces; "" for a new file
    std::string Dir;    // the folder of a new file
    std::string Queue;  // the spooler queue, for !Keep
    // The order of these four matters: members are destroyed from the last to the first, so the
    // painter goes before the writer it draws on, the writer before its buffer, and the buffer
    // before the bytes it points to.
    QByteArray Bytes;
    QBuffer Buffer{&Bytes};
    std::unique_ptr<QPdfWriter> Writer;
    QPainter Painter;

    // Ends the document; false when it could not be made completely.
    bool Finish() {
        // The painter must end before its writer is destroyed, and the writer must be done before
        // the buffer closes. Bytes stays readable afterwards. A painter that never began counts as
        // a success, so this can also clean up after a failed start.
        bool ok = !Painter.isActive() || Painter.end();
        Writer.reset();
        Buffer.close();
        return ok;
    }
};

// ------------------------------------------------------------- TPrinter

TPrinter::TPrinter(std::unique_ptr<TPrintSpooler> spooler)
    : FSpooler(std::move(spooler)), FEntries(std::make_unique<TStringList>()),
      FCanvas(std::make_unique<TPainterCanvas>(nullptr)) {}

TPrinter::~TPrinter() {
    DiscardJob();
}

// Keeps the two lists in step: entry i of FEntries belongs to FDestinations[i], and the index
// equal to FDestinations.size() is the PDF printer. The other methods rely on this. The cached
// paper is dropped because an index may now mean another queue.
void TPrinter::Enumerate() {
    FDestinations = FSpooler ? FSpooler->Destinations() : std::vector<TPrinterDestination>{};
    FEntries->Clear();
    for (const auto& d : FDestinations)
        FEntries->Add(PrinterEntry(d.Name, d.DeviceUri));
    FEntries->Add(PDF_PRINTER_ENTRY);
    FEnumerated = true;
    FPaperValid = false;
}

const TStrings* TPrinter::Printers() {
    if (!FEnumerated) Enumerate();
    return FEntries.get();
}

void TPrinter::Refresh() {
    CheckNotPrinting("The printer list cannot be read again while printing");
    std::string selected;
    bool pdf = false;
    // The selection is remembered by name, since positions can shift: with two queues the PDF
    // printer is index 2, and after a third queue appears it is 3. An FIndex of -1 remembers
    // nothing and so stays on the default.
    if (FEnumerated && FIndex >= 0) {
        if (FIndex < static_cast<int>(FDestinations.size()))
            selected = FDestinations[FIndex].Name;
        else
            pdf = true;
    }
    Enumerate();
    FIndex = -1;
    if (pdf) FIndex = static_cast<int>(FDestinations.size());
    for (size_t i = 0; i < FDestinations.size() && !selected.empty(); ++i)
        if (FDestinations[i].Name == selected) FIndex = static_cast<int>(i);
}

void TPrinter::CheckNotPrinting(const char* what) const {
    if (Printing()) throw EPrinter(what);
}

void TPrinter::CheckPrinting() const {
    if (!Printing()) throw EPrinter("Printing not in progress");
}

// Turns -1 into a real index without storing it, so an unset selection keeps following the default
// queue when the list is read again.
int TPrinter::ResolvedIndex() {
    if (!FEnumerated) Enumerate();
    if (FIndex >= 0) return FIndex;
    for (size_t i = 0; i < FDestinations.size(); ++i)
        if (FDestinations[i].IsDefault) return static_cast<int>(i);
    return 0; // the first queue, or the PDF printer when there is none
}

int TPrinter::PrinterIndex() {
    return ResolvedIndex();
}

void TPrinter::SetPrinterIndex(int index) {
    CheckNotPrinting("The printer cannot be changed while printing");
    if (!FEnumerated) Enumerate();
    if (index < -1 || index >= FEntries->Count()) throw EPrinter("Printer selected is not valid");
    // FIndex is compared as it is stored, so going from -1 to the default queue's own index also
    // reads the paper again.
    if (index != FIndex) FPaperValid = false;
    FIndex = index;
}

bool TPrinter::PdfPrinterSelected() {
    return ResolvedIndex() == static_cast<int>(FDestinations.size());
}

void TPrinter::SetOrientation(TPrinterOrientation orientation) {
    CheckNotPrinting("The orientation cannot be changed while printing");
    FOrientation = orientation;
}

void TPrinter::SetPdfDirectory(const std::string& dir) {
    // Allowed during a job: BeginDoc() has already copied the folder into the job, so a change
    // takes effect with the next one.
    FPdfDirectory = dir;
}

std::string TPrinter::PdfDirectory() const {
    return IncludeTrailingPathDelimiter(FPdfDirectory.empty() ? UserDocumentsDir() : FPdfDirectory);
}

TPrinterPaper TPrinter::SelectedPaper() {
    // Must come before the test of FPaperValid, because the first call may run Enumerate(), which
    // clears that flag.
    int index = ResolvedIndex();
    if (!FPaperValid) {
        FPaper = index < static_cast<int>(FDestinations.size())
                     ? FSpooler->Paper(FDestinations[index].Name)
                     : PdfPrinterPaper();
        if (FPaper.Dpi < 72 || FPaper.Dpi > 9600) FPaper.Dpi = 600;
        // A queue that tells no usable sheet prints on the PDF printer's.
        if (!(FPaper.WidthMm > 0 && FPaper.HeightMm > 0)) FPaper = PdfPrinterPaper();
        FPaperValid = true;
    }
    return FPaper;
}

TPrinter::TGeometry TPrinter::Geometry() {
    TPrinterPaper paper = SelectedPaper();
    QPageLayout layout = PageLayout(paper, FOrientation);
    TGeometry g;
    g.Dpi = paper.Dpi;
    QRect full = layout.fullRectPixels(paper.Dpi);
    QRect paint = layout.paintRectPixels(paper.Dpi);
    g.PhysicalWidth = full.width();
    g.PhysicalHeight = full.height();
    g.PageWidth = paint.width();
    g.PageHeight = paint.height();
    g.OffsetX = paint.left();
    g.OffsetY = paint.top();
    QRectF mm = layout.paintRect(QPageLayout::Millimeter);
    // Rounded to whole millimetres: the PDF printer's upright A4 gives 210 - 2 * 6.35 = 197.3, so
    // 197, and 297 - 12.7 = 284.3, so 284.
    g.PrintableWidthMm = static_cast<int>(std::lround(mm.width()));
    g.PrintableHeightMm = static_cast<int>(std::lround(mm.height()));
    return g;
}

int TPrinter::PageWidth() {
    return Geometry().PageWidth;
}

int TPrinter::PageHeight() {
    return Geometry().PageHeight;
}

int TPrinter::GetDeviceCaps(int index) {
    TGeometry g = Geometry();
    int selected = ResolvedIndex();
    // The PDF printer has no element in FDestinations; the first test makes it a colour device and
    // keeps the second from reading past the end.
    bool colour =
        selected >= static_cast<int>(FDestinations.size()) || FDestinations[selected].Colour;
    switch (index) {
    case HORZSIZE:
        return g.PrintableWidthMm;
    case VERTSIZE:
        return g.PrintableHeightMm;
    case HORZRES:
        return g.PageWidth;
    case VERTRES:
        return g.PageHeight;
    case BITSPIXEL:
        return colour ? 24 : 1;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return colour ? -1 : 2;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return g.Dpi;
    case PHYSICALWIDTH:
        return g.PhysicalWidth;
    case PHYSICALHEIGHT:
        return g.PhysicalHeight;
    case PHYSICALOFFSETX:
        return g.OffsetX;
    case PHYSICALOFFSETY:
        return g.OffsetY;
    default:
        return 0;
    }
}

TCanvas* TPrinter::Canvas() {
    // The canvas lives as long as the printer and only its painter changes, so a caller may keep
    // this pointer from one job to the next.
    return FCanvas.get();
}

// Builds the whole job in a local object and stores it in FJob only once the painter has started.
// An exception on the way therefore leaves Printing() false and the canvas without a painter.
void TPrinter::BeginDoc() {
    CheckNotPrinting("Printing in progress");
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw EPrinter("Printing needs the application to be running");
    int index = ResolvedIndex();
    TPrinterPaper paper = SelectedPaper();
    auto job = std::make_unique<TJob>();
    // Takes the chosen file and clears the setting in one step. It is used up even when a CUPS
    // queue is selected or the start fails further down.
    const std::string chosen = std::exchange(FPdfOutputFile, std::string());
    const bool pdf = index == static_cast<int>(FDestinations.size());
    if (pdf && !chosen.empty()) {
        // The chosen file, replaced once the whole document is written.
        std::string dir = ExtractFilePath(chosen);
        // A bare file name has no folder part and is accepted as relative to the current
        // directory.
        if (!dir.empty() && !DirectoryExists(dir)) throw EPrintFile(chosen, 3); // path not found
        job->Target = chosen;
        job->Keep = true;
    } else if (pdf) {
        // The PDF printer: a new file in its folder, named when it is written.
        std::string dir = PdfDirectory();
        if (!DirectoryExists(dir) && !ForceDirectories(dir))
            throw EPrintFile(dir, InOutErrorCodeFromErrno(errno));
        job->Dir = dir;
        job->Keep = true;
    } else {
        job->Queue = FDestinations[index].Name;
    }
    if (!job->Buffer.open(QIODevice::WriteOnly))
        throw EPrinter("Cannot start the print job " + Title);
    job->Writer = std::make_unique<QPdfWriter>(&job->Buffer);
    // Resolution, layout and title are set before the painter begins, because begin() opens page 1
    // with them.
    job->Writer->setResolution(paper.Dpi);
    job->Writer->setPageLayout(PageLayout(paper, FOrientation));
    job->Writer->setTitle(QString::fromStdString(Title));
    job->Writer->setCreator(QStringLiteral("Kardeno"));
    if (!job->Painter.begin(job->Writer.get())) {
        job->Finish();
        throw EPrinter("Cannot start the print job " + Title);
    }
    FPdfFileName = job->Target;
    // The painter's address stays valid after the move below, since moving the unique_ptr does not
    // move the TJob itself.
    FCanvas->SetPainter(&job->Painter);
    FJob = std::move(job);
    FAborted = false;
    FPageNumber = 1;
}

void TPrinter::NewPage() {
    CheckPrinting();
    if (!FJob->Writer->newPage()) {
        // A failed page ends the job: Printing() is false afterwards, so a following EndDoc() or
        // Abort() raises EPrinter.
        DiscardJob();
        throw EPrinter("Cannot start a new page of " + Title);
    }
    ++FPageNumber;
}

void TPrinter::EndDoc() {
    CheckPrinting();
    FCanvas->SetPainter(nullptr);
    // The job leaves FJob before anything can fail, so the printer is ready for a new job however
    // this ends. FPdfFileName is cleared as well and set again only after a file has been written.
    std::unique_ptr<TJob> job = std::move(FJob);
    FPdfFileName.clear();
    if (!job->Finish()) throw EPrinter("The print job " + Title + " could not be completed");
    if (job->Keep && !job->Target.empty()) {
        try {
            WriteFileAtomic(job->Target, std::string_view(job->Bytes.constData(),
                                                          static_cast<size_t>(job->Bytes.size())));
        } catch (const EInOutError& e) {
            throw EPrintFile(job->Target, e.ErrorCode);
        }
        FPdfFileName = job->Target;
        return;
    }
    if (job->Keep) {
        // The first free name of the job's title and time.
        TDateTime stamp = Now();
        // The stamp is taken once, so only the serial differs between tries. Of two jobs with the
        // same title in one second, the second meets EEXIST at serial 1 and gets the name ending
        // in "-2.pdf". Trying to create the file, instead of asking first whether it exists,
        // leaves no gap for another process to take the name.
        for (int serial = 1;; ++serial) {
            if (serial > 9999)
                throw EPrintFile(job->Dir + PdfJobFileName(Title, stamp, 1),
                                 InOutErrorCodeFromErrno(EEXIST));
            const std::string path = job->Dir + PdfJobFileName(Title, stamp, serial);
            const int err = WriteNewFile(path, job->Bytes);
            if (err == EEXIST) continue;
            if (err != 0) throw EPrintFile(path, InOutErrorCodeFromErrno(err));
            FPdfFileName = path;
            return;
        }
    }
    // A queue: the document goes to the spooler from a private temporary file.
    std::string path = (std::filesystem::temp_directory_path() / "kardeno-print-XXXXXX.pdf");
    // Replaces the six X in path with the name it found; 4 is the length of the ".pdf" that must
    // stay behind them. The file is created readable and writable by its owner only.
    const int fd = ::mkostemps(path.data(), 4, O_CLOEXEC);
    if (fd < 0) throw EPrintFile(path, InOutErrorCodeFromErrno(errno));
    if (const int err = WriteAndClose(fd, job->Bytes); err != 0) {
        ::unlink(path.c_str());
        throw EPrintFile(path, InOutErrorCodeFromErrno(err));
    }
    int id = 0;
    try {
        id = FSpooler->Submit(job->Queue, path, Title);
    } catch (...) {
        ::unlink(path.c_str());
        throw;
    }
    ::unlink(path.c_str());
    if (id <= 0) throw EPrinter("The printer " + job->Queue + " did not take the job " + Title);
    // Remembered for JobsLeft(), which counts only the ids recorded here and not other jobs on the
    // queue.
    FJobs[job->Queue].push_back(id);
}

void TPrinter::Abort() {
    CheckPrinting();
    DiscardJob();
    // Set after the discard and cleared by the next successful BeginDoc(). A job dropped by a
    // failed NewPage() does not set it.
    FAborted = true;
}

// Does nothing without a job, so the destructor can call it at any time. The canvas lets go of the
// painter before the job is destroyed, and the result of Finish() does not matter because the
// bytes are thrown away.
void TPrinter::DiscardJob() {
    if (!FJob) return;
    FCanvas->SetPainter(nullptr);
    std::unique_ptr<TJob> job = std::move(FJob);
    job->Finish();
    FPdfFileName.clear();
}

int TPrinter::JobsLeft() {
    int index = ResolvedIndex();
    if (index >= static_cast<int>(FDestinations.size())) return 0;
    const std::string& queue = FDestinations[index].Name;
    auto found = FJobs.find(queue);
    if (found == FJobs.end() || found->second.empty()) return 0;
    // If this raises, the recorded ids are still untouched and the next call can ask again.
    std::vector<TPrintJobStatus> known = FSpooler->Jobs(queue);
    std::vector<int> left;
    std::string failed; // "12 (aborted), 14 (cancelled)"
    for (int id : found->second) {
        const TPrintJobStatus* status = nullptr;
        for (const auto& s : known)
            if (s.Id == id) status = &s;
        // A job the spooler no longer knows has left its history: done.
        if (!status || status->State == jsCompleted) continue;
        if (status->State == jsCanceled || status->State == jsAborted) {
            if (!failed.empty()) failed += ", ";
            failed +=
                std::to_string(id) + (status->State == jsCanceled ? " (cancelled)" : " (aborted)");
            continue;
        }
        // Pending, held, processing and stopped jobs all count as left, so a caller that waits for
        // 0 also waits on a held job.
        left.push_back(id);
    }
    // Stored before the exception, so that a failure is reported once. With ids 12, 14 and 15,
    // where 12 was aborted, 14 is processing and 15 is unknown, this call raises "12 (aborted)"
    // and keeps only 14; the next returns 1 if 14 is still processing.
    found->second = left;
    if (!failed.empty()) throw EPrinter("Print jobs on " + queue + " did not finish: " + failed);
    return static_cast<int>(left.size());
}

// ------------------------------------------------------------- the process-wide printer

namespace {
std::unique_ptr<TPrinter>& GlobalPrinter() {
    static std::unique_ptr<TPrinter> printer;
    return printer;
}
} // namespace

TPrinter* Printer() {
    auto& printer = GlobalPrinter();
    if (!printer) {
        printer = std::make_unique<TPrinter>(NewCupsSpooler());
        // The printer's painter and fonts must go before the application.
        static bool registered = false;
        // Without an application object nothing is registered, and the next printer made here
        // tries again. The routine resets whatever printer is installed when it runs, including
        // one given to SetPrinter().
        if (!registered && QCoreApplication::instance()) {
            qAddPostRoutine([] { GlobalPrinter().reset(); });
            registered = true;
        }
    }
    return printer.get();
}

std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer) {
    // The caller owns the old printer and can put it back later. After SetPrinter(nullptr) the
    // next call of Printer() makes a new one on CUPS.
    std::unique_ptr<TPrinter> old = std::move(GlobalPrinter());
    GlobalPrinter() = std::move(printer);
    return old;
}

} // namespace kardeno
