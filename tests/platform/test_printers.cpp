/*
 * Checks the printer from its list of queues to the finished job. A job is drawn through the
 * printer's canvas between BeginDoc and EndDoc and becomes a PDF, which either stays in the output
 * directory or goes to the spooler of the selected queue. The tests reach into this at two places:
 * a clock that stands still fixes the file names, and a fake spooler shares its state with the
 * test, which scripts queues, refusals and job states there. The PDFs are then read back from disk
 * and examined for pages, sizes and fonts.
 */
#include <gtest/gtest.h>

#include "platform/printers.h"
#include "support_qtapp.h"
#include "temp_dir.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

using namespace kardeno;

namespace {

// A clock standing still at 2024-03-05 14:07:09.
class TFixedTime : public TTimeSource {
public:
    uint64_t TickMs() override { return 0; }
    TDateTime LocalNow() override { return EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0); }
    void Wait(uint64_t) override {}
};

// A scripted spooler: fixed queues, submissions recorded, job states set by
// the test.
struct TFakeSpoolerState {
    // Read when a printer is made or refreshed, so a test fills it before MakePrinter or calls
    // Refresh after a change.
    std::vector<TPrinterDestination> destinations;
    TPrinterPaper paper;
    struct Submission {
        // The head is the first five bytes of the file, enough to recognise a PDF.
        std::string queue, title, head;
        bool fileExisted = false;
    };
    std::vector<Submission> submissions;
    // The path of the last file handed over, kept for refused jobs too, so that a test can check
    // that the file was removed.
    std::string submittedFile;
    bool refuse = false;
    // Makes Jobs throw, as opposed to an empty jobs list, which stands for a spooler that has
    // forgotten its jobs.
    bool unreachable = false;
    int nextId = 41;
    std::vector<TPrintJobStatus> jobs;
};

// The printer owns the spooler, but the state is held by reference, so a test can go on changing
// it while the printer works. The state has to outlive the printer.
class TFakeSpooler : public TPrintSpooler {
public:
    explicit TFakeSpooler(TFakeSpoolerState& s) : s_(s) {}
    std::vector<TPrinterDestination> Destinations() override { return s_.destinations; }
    TPrinterPaper Paper(const std::string&) override { return s_.paper; }
    int Submit(const std::string& name, const std::string& pdfFile,
               const std::string& title) override {
        // Noted before the refusal is thrown; the order matters to the test that looks for
        // leftovers of a refused job.
        s_.submittedFile = pdfFile;
        if (s_.refuse) throw EPrinter("refused");
        // The file is looked at during the call because the printer deletes its spool copy once
        // the job is handed over.
        TFakeSpoolerState::Submission sub{name, title, "", FileExists(pdfFile)};
        sub.head = ReadFileBytes(pdfFile).substr(0, 5);
        s_.submissions.push_back(sub);
        int id = s_.nextId++;
        s_.jobs.push_back({id, jsPending});
        return id;
    }
    // The queue name is ignored and the same jobs come back for whichever queue is asked about. It
    // is up to the printer to count just the jobs it sent to the selected queue.
    std::vector<TPrintJobStatus> Jobs(const std::string&) override {
        if (s_.unreachable) throw EPrinter("no spooler");
        return s_.jobs;
    }

private:
    TFakeSpoolerState& s_;
};

// What the tests read from a PDF: the pages' sheet sizes in points.
struct TPdfPages {
    std::vector<std::pair<double, double>> mediaBoxes; // width, height
    int pageObjects = 0;
};

// Returns the size of s when nothing but blanks follow. The cast is needed because isspace is
// undefined for negative values, and a PDF has bytes above 127.
size_t SkipBlanks(const std::string& s, size_t i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

// Qt writes the page objects uncompressed: "/Type /Page" and
// "/MediaBox [x0 y0 x1 y1]" in each.
TPdfPages ReadPdf(const std::string& bytes) {
    TPdfPages pdf;
    for (size_t at = bytes.find("/MediaBox"); at != std::string::npos;
         at = bytes.find("/MediaBox", at + 1)) {
        // 9 is the length of "/MediaBox". A name that is not followed by a bracket is passed over.
        size_t i = SkipBlanks(bytes, at + 9);
        if (i >= bytes.size() || bytes[i] != '[') continue;
        double v[4] = {};
        for (double& x : v) {
            // i stands on the bracket or on the last character of the number before, so i + 1 is
            // where the next one may begin. In "[0 0 595 842]" it goes from the bracket to the
            // first 0, back onto that 0 after reading it, then over the blank to the second.
            i = SkipBlanks(bytes, i + 1);
            auto [end, ec] = std::from_chars(bytes.data() + i, bytes.data() + bytes.size(), x);
            if (ec != std::errc()) break;
            i = static_cast<size_t>(end - bytes.data()) - 1;
        }
        // The box is given by two corners, so width and height are differences: 595 - 0 and 842 -
        // 0.
        pdf.mediaBoxes.push_back({v[2] - v[0], v[3] - v[1]});
    }
    for (size_t at = bytes.find("/Type"); at != std::string::npos;
         at = bytes.find("/Type", at + 1)) {
        size_t i = SkipBlanks(bytes, at + 5);
        // The character after "/Page" must not be a letter or digit, or the "/Pages" node of the
        // page tree would be counted as a page.
        if (bytes.compare(i, 5, "/Page") == 0 &&
            (i + 5 >= bytes.size() || !std::isalnum(static_cast<unsigned char>(bytes[i + 5]))))
            ++pdf.pageObjects;
    }
    return pdf;
}

// Sorted, since a directory is listed in no particular order. Throws when the directory does not
// exist, so a test that gets an empty list also knows that it was created.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PrinterTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        kardeno_test_EnsureQtApp();
        // Installed before a test makes its printer, so that the names of all files carry
        // 20240305_140709.
        SetTimeSource(&clock_);
    }
    void TearDown() override {
        // The clock is a member of the fixture and must be taken out of use before it is
        // destroyed.
        SetTimeSource(nullptr);
        TempDirTest::TearDown();
    }
    std::unique_ptr<TPrinter> MakePrinter() {
        auto printer = std::make_unique<TPrinter>(std::make_unique<TFakeSpooler>(spooler_));
        // The directory is not created here; that is left to the first PDF job, and some tests
        // check that it is absent.
        printer->SetPdfDirectory(dir + "out");
        return printer;
    }
    std::string OutDir() const { return dir + "out/"; }

    TFixedTime clock_;
    TFakeSpoolerState spooler_;
};

// ------------------------------------------------------------------ names

TEST(PrinterNames, PortWordsFromDeviceUris) {
    struct Case {
        const char* uri;
        const char* port;
    };
    // lp0 to lp2 become LPT1 to LPT3. The whole number counts, so lp10 is not taken for lp1, and a
    // device path under another scheme is no parallel port.
    const Case cases[] = {
        {"parallel:/dev/lp0", "LPT1"},
        {"parallel:/dev/lp1", "LPT2"},
        {"parallel:/dev/lp2", "LPT3"},
        {"parallel:/dev/lp3", "CUPS"},
        {"parallel:/dev/lp10", "CUPS"},
        {"usb://HP/LaserJet?serial=1", "CUPS"},
        {"ipp://printer.local/ipp/print", "CUPS"},
        {"file:/dev/lp0", "CUPS"},
        {"", "CUPS"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrinterPortWord(c.uri), c.port) << c.uri;
    EXPECT_EQ(PrinterEntry("Laser", "parallel:/dev/lp1"), "Laser on LPT2:");
    // The port is always the word before the first ":".
    EXPECT_EQ(PrinterEntry("a:LPT1", "ipp://x"), "a_LPT1 on CUPS:");
}

TEST(PrinterNames, PdfFileNamesFromTitles) {
    struct Case {
        std::string title, name;
    };
    // A leading dot, slashes, backslashes and control characters become underscores, while later
    // dots stay: "../../etc/passwd" gives "_._.._etc_passwd". Blanks at the ends go before the
    // check for an empty title. The limit is 120 bytes, and 119 plus a two-byte character would
    // make 121.
    const Case cases[] = {
        {"Report", "Report"},
        {"  Report 2 ", "Report 2"},
        {"", "Document"},
        {"   ", "Document"},
        {"a/b\\c", "a_b_c"},
        {"../../etc/passwd", "_._.._etc_passwd"},
        {".hidden", "_hidden"},
        {"tab\there\nnew\x7F", "tab_here_new_"},
        {std::string("a\0b", 3), "a_b"},
        {"Spannung 5 \xC2\xB5V", "Spannung 5 \xC2\xB5V"},
        {std::string(200, 'x'), std::string(120, 'x')},
        // A two-byte character across the limit is left out whole.
        {std::string(119, 'x') + "\xC3\xA4" + "y", std::string(119, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PdfFileTitle(c.title), c.name) << c.title;

    TDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
    // The last argument is the number of the attempt; the first gets no suffix.
    EXPECT_EQ(PdfJobFileName("Report", t, 1), "Report_20240305_140709.pdf");
    EXPECT_EQ(PdfJobFileName("Report", t, 2), "Report_20240305_140709-2.pdf");
    EXPECT_EQ(PdfJobFileName("", t, 3), "Document_20240305_140709-3.pdf");
}

// ------------------------------------------------------------------ the list

TEST_F(PrinterTest, ListsQueuesWithTheirPortsAndThePdfPrinterLast) {
    // The last two values say whether the queue is the default and whether it prints in colour.
    spooler_.destinations = {{"Office", "ipp://office.local/ipp", false, true},
                             {"Lab", "parallel:/dev/lp0", true, false}};
    auto printer = MakePrinter();
    const TStrings* list = printer->Printers();
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Get(0), "Office on CUPS:");
    EXPECT_EQ(list->Get(1), "Lab on LPT1:");
    EXPECT_EQ(list->Get(2), "PDF file");
    EXPECT_EQ(printer->PrinterIndex(), 1); // the default queue
    // A black and white queue reports 2 colours, one that prints in colour -1.
    EXPECT_EQ(printer->GetDeviceCaps(NUMCOLORS), 2);
    printer->SetPrinterIndex(0);
    EXPECT_EQ(printer->GetDeviceCaps(NUMCOLORS), -1);
    printer->SetPrinterIndex(2);
    EXPECT_TRUE(printer->PdfPrinterSelected());
    // With three entries 0 to 2 are valid and -1 selects the default. A refused index leaves the
    // selection as it was.
    EXPECT_THROW(printer->SetPrinterIndex(3), EPrinter);
    EXPECT_THROW(printer->SetPrinterIndex(-2), EPrinter);
    EXPECT_EQ(printer->PrinterIndex(), 2);
    printer->SetPrinterIndex(-1);
    EXPECT_EQ(printer->PrinterIndex(), 1);

    // A queue that goes away takes the selection back to the default.
    printer->SetPrinterIndex(0);
    // The same queues in the other order: the selection follows Office by its name from index 0 to
    // 1.
    spooler_.destinations = {{"Lab", "parallel:/dev/lp0", false, false},
                             {"Office", "ipp://office.local/ipp", false, true}};
    printer->Refresh();
    EXPECT_EQ(printer->PrinterIndex(), 1);
    spooler_.destinations.pop_back();
    printer->Refresh();
    EXPECT_EQ(printer->PrinterIndex(), 0); // none marked default: the first
}

TEST_F(PrinterTest, WithoutQueuesOnlyThePdfPrinterExists) {
    for (bool withSpooler : {true, false}) {
        // A printer without any spooler is allowed and behaves like one whose spooler has no
        // queues.
        auto printer = withSpooler ? MakePrinter() : std::make_unique<TPrinter>(nullptr);
        ASSERT_EQ(printer->Printers()->Count(), 1);
        EXPECT_EQ(printer->Printers()->Get(0), PDF_PRINTER_ENTRY);
        EXPECT_EQ(printer->PrinterIndex(), 0);
        EXPECT_TRUE(printer->PdfPrinterSelected());
        EXPECT_EQ(printer->JobsLeft(), 0);
    }
}

// A4 at 600 dpi with the margins of a paper printer: a quarter inch (150
// pixels) on every side, in both orientations.
TEST_F(PrinterTest, PdfPrinterIsA4At600DpiWithAPrintersMargins) {
    auto printer = MakePrinter();
    EXPECT_EQ(printer->GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(printer->GetDeviceCaps(LOGPIXELSY), 600);
    EXPECT_EQ(printer->GetDeviceCaps(NUMCOLORS), -1);
    // A4 is 595 x 842 points.
    EXPECT_EQ(printer->GetDeviceCaps(PHYSICALWIDTH), 4958);
    EXPECT_EQ(printer->GetDeviceCaps(PHYSICALHEIGHT), 7017);
    EXPECT_EQ(printer->GetDeviceCaps(PHYSICALOFFSETX), 150);
    EXPECT_EQ(printer->GetDeviceCaps(PHYSICALOFFSETY), 150);
    EXPECT_EQ(printer->PageWidth(), 4958 - 300);
    EXPECT_EQ(printer->PageHeight(), 7017 - 300);
    EXPECT_EQ(printer->GetDeviceCaps(HORZRES), printer->PageWidth());
    EXPECT_EQ(printer->GetDeviceCaps(VERTRES), printer->PageHeight());
    // In millimetres, of the printable width: two margins of a quarter inch take 12.7 from the
    // 210, and the result is rounded.
    EXPECT_EQ(printer->GetDeviceCaps(HORZSIZE), 210 - 13);
    printer->SetOrientation(poLandscape);
    EXPECT_EQ(printer->PageWidth(), 7017 - 300);
    EXPECT_EQ(printer->PageHeight(), 4958 - 300);
    EXPECT_EQ(printer->GetDeviceCaps(PHYSICALOFFSETX), 150);
    EXPECT_EQ(printer->GetDeviceCaps(PHYSICALOFFSETY), 150);
}

TEST_F(PrinterTest, QueuePaperGivesPrintableAreaAndOffsets) {
    spooler_.destinations = {{"Lab", "parallel:/dev/lp0", true, true}};
    // Letter, 300 dpi, 1/4 inch margins, 1/2 inch at the bottom.
    spooler_.paper = {215.9, 279.4, 6.35, 6.35, 6.35, 12.7, 300};
    auto printer = MakePrinter();
    EXPECT_EQ(printer->GetDeviceCaps(LOGPIXELSX), 300);
    EXPECT_EQ(printer->GetDeviceCaps(PHYSICALWIDTH), 2550);
    EXPECT_EQ(printer->GetDeviceCaps(PHYSICALHEIGHT), 3300);
    EXPECT_EQ(printer->GetDeviceCaps(PHYSICALOFFSETX), 75);
    EXPECT_EQ(printer->GetDeviceCaps(PHYSICALOFFSETY), 75);
    EXPECT_EQ(printer->PageWidth(), 2400);
    EXPECT_EQ(printer->PageHeight(), 3075);
    printer->SetOrientation(poLandscape);
    // The margins turn with the sheet, so the wide bottom margin now takes its 150 pixels from the
    // width.
    EXPECT_EQ(printer->PageWidth(), 3300 - 75 - 150);
    EXPECT_EQ(printer->PageHeight(), 2400);
}

// ------------------------------------------------------------------ PDF jobs

TEST_F(PrinterTest, LandscapeJobWritesOnePdfPerJob) {
    auto printer = MakePrinter();
    printer->Title = "Report";
    printer->SetOrientation(poLandscape);
    printer->BeginDoc();
    EXPECT_TRUE(printer->Printing());
    EXPECT_EQ(printer->PageNumber(), 1);
    // Sheet and printer are fixed while a job runs, and a second job cannot begin inside the
    // first.
    EXPECT_THROW(printer->SetOrientation(poPortrait), EPrinter);
    EXPECT_THROW(printer->SetPrinterIndex(-1), EPrinter);
    EXPECT_THROW(printer->BeginDoc(), EPrinter);
    printer->NewPage();
    EXPECT_EQ(printer->PageNumber(), 2);
    printer->EndDoc();
    EXPECT_FALSE(printer->Printing());
    // A job of the PDF printer is finished when EndDoc returns, so nothing is left to follow.
    EXPECT_EQ(printer->JobsLeft(), 0);
    EXPECT_EQ(printer->Orientation(), poLandscape);

    ASSERT_EQ(FilesIn(OutDir()), std::vector<std::string>{"Report_20240305_140709.pdf"});
    EXPECT_EQ(printer->PdfFileName(), OutDir() + "Report_20240305_140709.pdf");
    std::string bytes = Get(printer->PdfFileName());
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    TPdfPages pdf = ReadPdf(bytes);
    EXPECT_EQ(pdf.pageObjects, 2);
    ASSERT_EQ(pdf.mediaBoxes.size(), 2u);
    // The sheet is wider than high in the file itself, with one point of tolerance for rounding.
    for (auto [w, h] : pdf.mediaBoxes) {
        EXPECT_NEAR(w, 842, 1); // A4 across
        EXPECT_NEAR(h, 595, 1);
    }

    // The same title in the same second: a new file beside the first.
    printer->BeginDoc();
    printer->EndDoc();
    EXPECT_EQ(FilesIn(OutDir()), (std::vector<std::string>{"Report_20240305_140709-2.pdf",
                                                           "Report_20240305_140709.pdf"}));
    // The first file is compared byte for byte, so that a second job writing into it would be
    // noticed.
    EXPECT_EQ(Get(OutDir() + "Report_20240305_140709.pdf"), bytes);
    TPdfPages second = ReadPdf(Get(printer->PdfFileName()));
    EXPECT_EQ(second.pageObjects, 1);
}

TEST_F(PrinterTest, CanvasDrawsOnThePage) {
    auto printer = MakePrinter();
    printer->Title = "Empty";
    printer->BeginDoc();
    printer->EndDoc();
    // The size and content of a page without drawing, to compare the drawn one with.
    std::string empty = Get(printer->PdfFileName());

    printer->Title = "Text";
    printer->BeginDoc();
    TCanvas* canvas = printer->Canvas();
    EXPECT_EQ(canvas->PixelsPerInch(), 600);
    // The origin is the corner of the printable area, not of the sheet, so the margins do not show
    // in the coordinates.
    EXPECT_EQ(canvas->ClipRect(), Rect(0, 0, printer->PageWidth(), printer->PageHeight()));
    canvas->Font->SetSize(8);
    EXPECT_EQ(canvas->Font->Height(), -67); // 8 points at 600 dpi
    canvas->TextOut(100, 100, "Kardeno 50.00MHz");
    canvas->Rectangle(50, 50, 4000, 400);
    printer->NewPage();
    canvas->TextOut(100, 100, "page 2"); // the state goes on to the next page
    printer->EndDoc();
    std::string text = Get(printer->PdfFileName());
    EXPECT_GT(text.size(), empty.size() + 1000);
    EXPECT_NE(text.find("/FontFile"), std::string::npos); // the font is embedded
    EXPECT_EQ(empty.find("/FontFile"), std::string::npos);

    // Outside a job the canvas draws nothing and keeps its font.
    canvas->TextOut(0, 0, "nowhere");
    EXPECT_EQ(canvas->Font->Size(), 8);
}

TEST_F(PrinterTest, NeverOverwritesOrFollowsLinks) {
    ASSERT_TRUE(std::filesystem::create_directory(OutDir()));
    Put(OutDir() + "Report_20240305_140709.pdf", "mine");
    // The link points to a file that does not exist. Opening it for writing would create the
    // target, so the name has to count as taken, and the job moves on to number 3.
    std::filesystem::create_symlink(dir + "target", OutDir() + "Report_20240305_140709-2.pdf");
    auto printer = MakePrinter();
    printer->Title = "Report";
    printer->BeginDoc();
    printer->EndDoc();
    EXPECT_EQ(printer->PdfFileName(), OutDir() + "Report_20240305_140709-3.pdf");
    EXPECT_EQ(Get(OutDir() + "Report_20240305_140709.pdf"), "mine");
    EXPECT_FALSE(std::filesystem::exists(dir + "target"));
}

TEST_F(PrinterTest, AbortLeavesNoFile) {
    auto printer = MakePrinter();
    printer->Title = "Scrap";
    printer->BeginDoc();
    printer->NewPage();
    printer->Abort();
    EXPECT_TRUE(printer->Aborted());
    EXPECT_FALSE(printer->Printing());
    // The directory itself stays; it was created for the job.
    EXPECT_TRUE(FilesIn(OutDir()).empty());
    EXPECT_EQ(printer->PdfFileName(), "");
    // Outside a job these are errors.
    EXPECT_THROW(printer->Abort(), EPrinter);
    EXPECT_THROW(printer->NewPage(), EPrinter);
    EXPECT_THROW(printer->EndDoc(), EPrinter);
    // The next job starts afresh.
    printer->BeginDoc();
    EXPECT_FALSE(printer->Aborted());
    printer->EndDoc();
    EXPECT_EQ(FilesIn(OutDir()).size(), 1u);

    // A printer destroyed during a job discards it too.
    printer->Title = "Gone";
    printer->BeginDoc();
    printer.reset();
    // Still the one file of the job before, so nothing of "Gone" was left behind.
    EXPECT_EQ(FilesIn(OutDir()).size(), 1u);
}

TEST_F(PrinterTest, UnwritableDirectoryRaises) {
    // A plain file stands where a directory is needed, which makes creating it fail whatever
    // rights the user has.
    Put(dir + "file", "x");
    auto printer = MakePrinter();
    printer->SetPdfDirectory(dir + "file/sub");
    EXPECT_THROW(printer->BeginDoc(), EPrinter);
    EXPECT_FALSE(printer->Printing());
}

// ------------------------------------------------------------------ queue jobs

TEST_F(PrinterTest, QueueJobsGoToTheSpoolerAndAreFollowed) {
    spooler_.destinations = {{"Lab", "parallel:/dev/lp0", true, true},
                             {"Office", "ipp://x", false, true}};
    auto printer = MakePrinter();
    printer->Title = "Log 1";
    printer->BeginDoc();
    printer->EndDoc();
    printer->Title = "Log 2";
    printer->BeginDoc();
    printer->EndDoc();
    ASSERT_EQ(spooler_.submissions.size(), 2u);
    EXPECT_EQ(spooler_.submissions[0].queue, "Lab");
    EXPECT_EQ(spooler_.submissions[1].title, "Log 2");
    // The file was there when the spooler was called, and is gone after EndDoc.
    EXPECT_TRUE(spooler_.submissions[0].fileExisted);
    EXPECT_EQ(spooler_.submissions[0].head, "%PDF-");
    EXPECT_FALSE(std::filesystem::exists(spooler_.submittedFile)); // the spool copy is gone
    EXPECT_EQ(printer->PdfFileName(), "");
    // A queue job leaves the PDF output directory alone.
    EXPECT_FALSE(std::filesystem::exists(OutDir()));

    // Pending, processing and held jobs all count as left; a completed one does not.
    EXPECT_EQ(printer->JobsLeft(), 2);
    spooler_.jobs[0].State = jsProcessing;
    spooler_.jobs[1].State = jsHeld;
    EXPECT_EQ(printer->JobsLeft(), 2);
    spooler_.jobs[0].State = jsCompleted;
    EXPECT_EQ(printer->JobsLeft(), 1);
    // Another queue has none of ours.
    printer->SetPrinterIndex(1);
    // The fake returns the same jobs for Office, so the 0 comes from the printer's own record of
    // where it sent them.
    EXPECT_EQ(printer->JobsLeft(), 0);
    printer->SetPrinterIndex(0);
    // A job the spooler forgot has finished.
    spooler_.jobs.clear();
    EXPECT_EQ(printer->JobsLeft(), 0);
}

TEST_F(PrinterTest, FailedQueueJobsRaise) {
    spooler_.destinations = {{"Lab", "parallel:/dev/lp0", true, true}};
    auto printer = MakePrinter();
    for (TPrintJobState failure : {jsAborted, jsCanceled}) {
        printer->BeginDoc();
        printer->EndDoc();
        printer->BeginDoc();
        printer->EndDoc();
        // The first of the two jobs just sent fails and the second stays pending. Failed jobs of
        // the earlier round are still in the spooler's list and must not be reported again.
        spooler_.jobs[spooler_.jobs.size() - 2].State = failure;
        EXPECT_THROW(printer->JobsLeft(), EPrinter);
        EXPECT_EQ(printer->JobsLeft(), 1); // reported once, the other one still counts
        spooler_.jobs.back().State = jsCompleted;
        EXPECT_EQ(printer->JobsLeft(), 0);
    }

    // A spooler that cannot be asked is no empty queue.
    printer->BeginDoc();
    printer->EndDoc();
    spooler_.unreachable = true;
    EXPECT_THROW(printer->JobsLeft(), EPrinter);
    spooler_.unreachable = false;

    // A refused job raises and leaves no spool file behind.
    spooler_.refuse = true;
    size_t before = spooler_.submissions.size();
    // A refusal shows at EndDoc, when the file is handed over, not when the job begins.
    printer->BeginDoc();
    EXPECT_THROW(printer->EndDoc(), EPrinter);
    EXPECT_FALSE(printer->Printing());
    EXPECT_EQ(spooler_.submissions.size(), before);
    EXPECT_FALSE(std::filesystem::exists(spooler_.submittedFile));
    EXPECT_EQ(printer->JobsLeft(), 1);
}

TEST_F(PrinterTest, AbortedQueueJobReachesNoSpooler) {
    spooler_.destinations = {{"Lab", "parallel:/dev/lp0", true, true}};
    auto printer = MakePrinter();
    printer->BeginDoc();
    printer->Abort();
    // The job is handed over in EndDoc, so aborting before that leaves the queue untouched.
    EXPECT_TRUE(spooler_.submissions.empty());
    EXPECT_EQ(printer->JobsLeft(), 0);
}

TEST_F(PrinterTest, ProcessWidePrinterCanBeReplaced) {
    auto mine = MakePrinter();
    TPrinter* raw = mine.get();
    std::unique_ptr<TPrinter> old = SetPrinter(std::move(mine));
    EXPECT_EQ(Printer(), raw);
    // Puts the former printer back for the tests that follow. The returned one is destroyed at the
    // end of this statement, while the spooler state it refers to still exists.
    SetPrinter(std::move(old));
}

} // namespace
