// The distortion table dialog: its columns, labels and cells from the
// harmonic results, its widths by measure mode, the printed pages on a
// recording canvas, and the print on the instrument's own port with the
// spooler's queue scripted and the clock moved by hand.
#include "components/speedbtn.h"
#include "core/appset.h"
#include "core/settings.h"
#include "dialogs/textdlg.h"
#include "driver/adkx520.h"
#include "instruments/files/printdlg.h"
#include "instruments/files/printwait.h"
#include "instruments/scope/scope_dialog_fixture.h"
#include "instruments/shared/fft.h"
#include "instruments/spectrum/distdlg.h"
#include "platform/bitmap.h"
#include "platform/buttons.h"
#include "platform/grids.h"
#include "platform/portaccess.h"
#include "platform/printers.h"
#include "platform/recordingcanvas.h"
#include "platform/stdctrls.h"
#include "platform/support_later.h"
#include "platform/support_textboxes.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace kardeno::test {
namespace {

// ------------------------------------------------------------ the page

class TRecordingSink : public TThdPageSink {
public:
    // The canvas has the size that PageWidth and PageHeight report, 1000 by 1400, so the x
    // positions the tests expect are plain numbers on that page.
    TRecordingCanvas Page{1000, 1400};
    std::vector<std::string> Events;
    TCanvas* Canvas() override { return &Page; }
    int PageWidth() override { return 1000; }
    int PageHeight() override { return 1400; }
    void BeginDoc() override { Events.push_back("BeginDoc"); }
    void NewPage() override { Events.push_back("NewPage"); }
    void EndDoc() override { Events.push_back("EndDoc"); }
    void PageStarted(int page) override { Events.push_back("Page " + std::to_string(page)); }
    // The x of the first text written as given.
    int XOf(const std::string& text) const {
        // The comma, the quotes and the closing bracket are part of the search text, so a cell
        // matches as a whole: r1c0 is not found inside r11c0.
        const std::string quoted = ",\"" + text + "\")";
        for (const std::string& line : Page.Lines()) {
            if (line.rfind("TextRect(", 0) != 0 || line.find(quoted) == std::string::npos) continue;
            // TextRect(x1,y1,x2,y2,x,y,"text")
            int v[6];
            // The first four numbers are the clipping rectangle, the last two the point where the
            // text starts. The fifth, v[4], is that point's x, which need not be the left edge of
            // the rectangle. A line that does not give all six numbers is passed over.
            if (std::sscanf(line.c_str(), "TextRect(%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3],
                            &v[4], &v[5]) == 6)
                return v[4];
        }
        // No column starts at -1, so a text that was never written fails the comparison in the
        // test instead of passing by chance.
        return -1;
    }
};

// Makes one row more than dataRows, because row 0 is the heading. Each cell names its own row and
// column, such as r12c2, so XOf can find any of them without ambiguity.
std::vector<std::vector<std::string>> Table(int dataRows, int columns) {
    std::vector<std::vector<std::string>> t;
    for (int r = 0; r <= dataRows; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c)
            row.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
        t.push_back(row);
    }
    return t;
}

// The columns lie 135 apart from the left margin at 95: the second starts at 95 + 135 = 230. With
// three columns the rows that do not fit the left half go on in the right one, which starts at
// 500, so its third column is at 500 + 2 * 135 = 770. Four columns are too many for two halves and
// go on over further pages instead.
TEST(ThdPrint, ThreeColumnsPrintTwoHalvesFourColumnsMorePages) {
    TThdPrintTexts texts;
    texts.MomentText = "\"Measured at\" now";
    texts.Moment = "today";
    TRecordingSink three;
    const TThdPagePlan p3 = DrawThdPage(three, texts, Table(200, 3));
    // The checks below look for the first row of the right half, so they make sense only if the
    // plan has two halves; the assertion stops the test otherwise.
    ASSERT_TRUE(p3.TwoColumns);
    EXPECT_EQ(three.XOf("r1c0"), 95);
    EXPECT_EQ(three.XOf("r" + std::to_string(p3.RowsPerPage + 1) + "c0"), 500);
    EXPECT_EQ(three.XOf("r" + std::to_string(p3.RowsPerPage + 1) + "c2"), 770);
    // The moment's format holds a quoted part and a plain one. The quoted words are written
    // without their quotes as a text of their own at the left margin.
    EXPECT_EQ(three.XOf("Measured at"), 95);
    EXPECT_EQ(three.XOf("r0c1"), 230);

    TRecordingSink four;
    const TThdPagePlan p4 = DrawThdPage(four, texts, Table(200, 4));
    EXPECT_FALSE(p4.TwoColumns);
    ASSERT_GE(p4.Pages, 2);
    // The division rounds up so that a last, partly filled page counts. At 60 rows a page, for
    // example, 200 rows would take (200 + 59) / 60 = 4 pages.
    EXPECT_EQ(p4.Pages, (200 + p4.RowsPerPage - 1) / p4.RowsPerPage);
    // BeginDoc already opens the first page, so NewPage comes only between pages, one time fewer
    // than there are pages.
    EXPECT_EQ(std::count(four.Events.begin(), four.Events.end(), "NewPage"), p4.Pages - 1);
    EXPECT_EQ(four.Events.front(), "BeginDoc");
    EXPECT_EQ(four.Events[1], "Page 1");
    EXPECT_EQ(four.Events.back(), "EndDoc");
    // This row is the first on the second page, not the top of a right half. Its fourth column
    // stands at 95 + 3 * 135 = 500, which happens to be where the right half starts in the table
    // of three columns.
    EXPECT_EQ(four.XOf("r" + std::to_string(p4.RowsPerPage + 1) + "c3"), 500);
    // An exact multiple of the rows per page: no empty page at the end.
    TRecordingSink exact;
    const TThdPagePlan pe = DrawThdPage(exact, texts, Table(2 * p4.RowsPerPage, 4));
    EXPECT_EQ(pe.Pages, 2);
}

// A sheet at 600 dpi, each page recorded apart.
class TSheetSink : public TThdPageSink {
public:
    // The font's resolution has to match the sheet's dots, or the text would be measured at
    // another scale than the page: 4961 dots at 600 per inch are the 8.27 inches of an A4 sheet's
    // width.
    TSheetSink(int width, int height) : Page(width, height), Width(width), Height(height) {
        Page.Font->SetPixelsPerInch(600);
    }
    // All pages are drawn on this one canvas, one after the other; PageStarts is what separates
    // them again.
    TRecordingCanvas Page;
    int Width, Height;
    // Index of the first recorded line of each page. The 0 stands for page one, for which no
    // NewPage is called, so the size of this list is the number of pages.
    std::vector<size_t> PageStarts{0};
    TCanvas* Canvas() override { return &Page; }
    int PageWidth() override { return Width; }
    int PageHeight() override { return Height; }
    void BeginDoc() override {}
    // The number of lines recorded so far is the index that the next line will get, and that line
    // is the first of the new page.
    void NewPage() override { PageStarts.push_back(Page.Lines().size()); }
    void EndDoc() override {}
    std::vector<std::string> LinesOfPage(size_t p) const {
        const auto& lines = Page.Lines();
        // A page ends where the next one starts; the last page has no successor and ends with the
        // record.
        const size_t end = p + 1 < PageStarts.size() ? PageStarts[p + 1] : lines.size();
        return {lines.begin() + static_cast<long>(PageStarts[p]),
                lines.begin() + static_cast<long>(end)};
    }
};

// On A4 and Letter, upright and lying, with one to four channels and a
// table of two halves or of five columns: every text of every page lies
// between the margins, below the top one and above the bottom limit, and
// over no other text; the values start right of the longest row title.
TEST(ThdPrint, PagesKeepTheirTextsInsideTheMarginsAndApart) {
    TThdPrintTexts texts;
    texts.DefTexts = {"Velmor Measurement Laboratories, Calibration and Test Department",
                      "Building 7, Industrial Park", ""};
    texts.Comments = {"Amplifier stage 2 at full load", "", ""};
    texts.Title = "Harmonic distortion";
    texts.FreqItem = "Fundamental:";
    texts.DistItem = "Distortion:";
    texts.ChannelText = "Ch#";
    texts.MomentText = "\"Time\" dd-mm-yyyy";
    texts.Moment = "16-12-2026 20:41:05";
    texts.Note = "The distortion is the RMS sum of the harmonics over the fundamental.";
    struct TSheet {
        const char* Name;
        int Width, Height;
    };
    const TSheet sheets[] = {{"A4 portrait", 4961, 7016},
                             {"A4 landscape", 7016, 4961},
                             {"Letter portrait", 5100, 6600},
                             {"Letter landscape", 6600, 5100}};
    // The table has one column more than there are channels: 1 and 2 channels give 2 and 3
    // columns, which print in two halves, and 4 channels give 5 columns, which take the whole
    // width.
    for (const TSheet& sheet : sheets)
        for (int channels : {1, 2, 4}) {
            texts.ChannelCount = channels;
            // The texts are reused from one pass to the next, and the pass with four channels is
            // followed by one with a single channel on the next sheet. The labels beyond the
            // channel count must therefore be emptied here, or they would be printed again.
            for (int i = 1; i <= 4; ++i) {
                texts.ColumnChannel[i] = i;
                texts.FreqLabels[i] = i <= channels ? "999.999999 kHz" : "";
                texts.DistLabels[i] = i <= channels ? "---" : "";
            }
            // One heading row and 119 rows of harmonics.
            std::vector<std::vector<std::string>> table(120,
                                                        std::vector<std::string>(channels + 1));
            for (size_t r = 0; r < table.size(); ++r) {
                table[r][0] = r == 0 ? "Harmonic" : std::to_string(r);
                for (int c = 1; c <= channels; ++c)
                    table[r][static_cast<size_t>(c)] =
                        r == 0 ? "Ch" + std::to_string(c) + " (dBV)" : "-123.45 dB";
            }
            TSheetSink sink(sheet.Width, sheet.Height);
            const TThdPagePlan plan = DrawThdPage(sink, texts, table);
            const std::string what =
                std::string(sheet.Name) + ", " + std::to_string(channels) + " channel(s)";
            EXPECT_EQ(plan.TwoColumns, channels + 1 <= 3) << what;
            EXPECT_GT(plan.Top, 0) << what;
            // One start is recorded per page, so this compares the pages really begun with the
            // pages planned, before the loop relies on them.
            ASSERT_EQ(sink.PageStarts.size(), static_cast<size_t>(plan.Pages)) << what;
            // Each page is checked by itself, since the rows of different pages take the same
            // places and would seem to overlap if their boxes were put together.
            for (size_t p = 0; p < sink.PageStarts.size(); ++p)
                ExpectTextsInsideAndApart(RecordedTextBoxes(sink.LinesOfPage(p)), plan.Margin,
                                          plan.Top, plan.Right, plan.Bottom,
                                          what + " page " + std::to_string(p + 1));
        }
}

// ------------------------------------------------------------ the dialog

class TRecordingDriver : public TKX520 {
public:
    // The calls are kept in order, because the tests compare the whole sequence: Stop, Search,
    // Start after a print on the instrument's port, Stop, Start after one elsewhere. The overrides
    // touch no hardware, and the search always succeeds.
    std::vector<std::string> Calls;
    bool SearchInstrument() override {
        Calls.push_back("Search");
        return true;
    }
    void StopMeasuring() override { Calls.push_back("Stop"); }
    void StartMeasuring() override { Calls.push_back("Start"); }
};

// Replaces the port lookup by a number the test chooses. PrintWithPort sets it before each print;
// equal to the driver's hardware address, 888, it means that printer and instrument share the
// port.
class TFakeHardcopy : public THardcopyDlg {
public:
    using THardcopyDlg::THardcopyDlg;
    int DeterminePrinterPort() override { return Port; }
    int Port = -1;
};

// Offers one printer and plays back a queue length for each question. Submit hands out job numbers
// from 1 upwards, Jobs reports the newest of them as pending, and Asks counts how often the print
// looked at the queue.
class TScriptedSpooler : public TPrintSpooler {
public:
    std::vector<TPrinterDestination> Destinations() override {
        return {{"lp", "parallel:/dev/lp0", true, false}};
    }
    int Submit(const std::string&, const std::string&, const std::string&) override {
        // Thrown before LastId goes up, so a refused print leaves no job that Jobs could report
        // later.
        if (Refuse) throw EPrinter("the queue is stopped");
        return ++LastId;
    }
    bool Refuse = false;
    std::vector<TPrintJobStatus> Jobs(const std::string&) override {
        ++Asks;
        int left = Left.empty() ? 0 : Left.front();
        // The last entry is never removed and answers all further questions. {2, 0} says two jobs
        // once and then an empty queue for good; {1} is a queue that never empties. An empty
        // script means no jobs.
        if (Left.size() > 1) Left.pop_front();
        std::vector<TPrintJobStatus> jobs;
        // The list is limited by the jobs really submitted as well as by the script: after a
        // single Submit a scripted 2 gives just job 1, because the loop ends at id 0.
        for (int id = LastId; id > 0 && static_cast<int>(jobs.size()) < left; --id)
            jobs.push_back({id, jsPending});
        return jobs;
    }
    std::deque<int> Left;
    int LastId = 0;
    int Asks = 0;
};

// Answers the two questions that depend on the machine or the user: a printer is there, and the
// port counts as released as soon as it is asked for. The port names asked for are kept for the
// tests.
class TTestThdDlg : public TTHDDlg {
public:
    using TTHDDlg::TTHDDlg;
    std::vector<std::string> PortsChecked;
    bool ConfirmPortReleased(const std::string& name) override {
        PortsChecked.push_back(name);
        return true;
    }
    bool PrintersPresent() const override { return true; }
};

class ThdDialogTest : public ScopeDialogFixture {
protected:
    void SetUp() override {
        ScopeDialogFixture::SetUp();
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Driver = std::make_unique<TRecordingDriver>();
        Driver->nChannels = 2;
        // These results are globals that outlive a test, so each test starts from channels without
        // a result; 50 is the value ComputeTHD returns when it cannot compute a distortion.
        // HarmonicTable is not reset, so a test must fill the rows whose values it reads.
        for (int c = 1; c <= 4; ++c) {
            HarmonicCount[c] = 0;
            THDValid[c] = false;
            THDValue[c] = 50;
            FundamentalFrequency[c] = 0;
            HarmonicSeparable[c].Fill(false);
            THDFailure[c] = TThdFailure::None;
        }
        D = new TTestThdDlg(nullptr);
        D->Sources = {&Live, nullptr, Driver.get(), &Texts};
    }
    void TearDown() override {
        // The dialog goes first, because its Sources hold a plain pointer to the driver.
        delete D;
        Driver.reset();
        ScopeDialogFixture::TearDown();
    }
    TSettings Live;
    std::unique_ptr<TRecordingDriver> Driver;
    TTestThdDlg* D = nullptr;
};

// Channel 1 is not measured and gets column number 0, which means none, so channel 2 moves up to
// column 1. The labels are indexed by column while the results are indexed by channel, and this
// test keeps the two apart.
TEST_F(ThdDialogTest, OnlyChannelTwoFillsTheFirstColumn) {
    Live.SetmMeasureMode(mCh2);
    Live.SetTHDPresentation(tpPercentage);
    Live.SetnNrHarmonics(5);
    HarmonicCount[2] = 4;
    FundamentalFrequency[2] = 1000;
    THDValid[2] = true;
    // Deliberately not what the rows below would give, sqrt(0 + 0.05 * 0.05) / 0.5 = 10 %: the
    // label has to show the stored distortion and not one worked out again from the table.
    THDValue[2] = 10.5;
    HarmonicTable[2][1] = 0.5;
    HarmonicTable[2][2] = 0;
    HarmonicTable[2][3] = 0.05;
    for (int h = 1; h <= 3; ++h)
        HarmonicSeparable[2][h] = true;
    D->FormActivate(D);
    EXPECT_EQ(D->ChannelColumn[1], 0);
    EXPECT_EQ(D->ChannelColumn[2], 1);
    EXPECT_EQ(D->StringGrid1->ColCount(), 2);
    EXPECT_EQ(D->StringGrid1->Cells(1, 0),
              Texts.AppTextAt(18493) + ReplaceChannelMark(Texts.AppTextAt(7540), 2));
    EXPECT_EQ(D->FreqLabels[1]->Caption(), "1 kHz"); // lines far apart: no decimals
    EXPECT_EQ(D->DistLabels[1]->Caption(), "10.50" + Texts.AppTextAt(5237));
    EXPECT_EQ(D->StringGrid1->Cells(0, 1), "1");
    // The fundamental is shown as a voltage even when the harmonics are percentages, since it is
    // what they are related to: the third harmonic below is 0.05 / 0.5 = 10.00 %.
    EXPECT_EQ(D->StringGrid1->Cells(1, 1), "500.00mV");
    EXPECT_EQ(D->StringGrid1->Cells(1, 3), "10.00%");
    // Rows 1 to 3 (HarmonicCount 4): harmonics 2 to 3, whatever was asked.
    EXPECT_EQ(D->NrHarmonicsLabel->Caption(),
              Texts.AppTextAt(19159) + "3" + Texts.AppTextAt(19270));
    EXPECT_EQ(D->ClientWidth(), 364);
    EXPECT_EQ(D->StringGrid1->Width(), 220);
    EXPECT_FALSE(D->FreqLabels[2]->Visible());
    // The printed value lines name channel 2.
    const TThdPrintTexts t = D->PrintTexts();
    // The print is laid out by column too, so column 1 has to carry the number of the channel it
    // shows.
    EXPECT_EQ(t.ColumnChannel[1], 2);
    EXPECT_FALSE(D->ReasonLbl->Visible());
    const int tableHeight = D->StringGrid1->Height();
    // Not computable; the reason shows under the table, and the table makes
    // room for it.
    THDValid[2] = false;
    THDFailure[2] = TThdFailure::NoFundamental;
    D->FormActivate(D);
    EXPECT_EQ(D->DistLabels[1]->Caption(), Texts.AppTextAt(28816));
    ASSERT_TRUE(D->ReasonLbl->Visible());
    EXPECT_EQ(D->ReasonLbl->Caption(),
              ReplaceChannelMark(Texts.AppTextAt(7540), 2) + ": " + Texts.AppTextAt(5463));
    THDFailure[2] = TThdFailure::TooFewLines;
    D->FormActivate(D);
    EXPECT_EQ(D->DistLabels[1]->Caption(), Texts.AppTextAt(28816));
    ASSERT_TRUE(D->ReasonLbl->Visible());
    EXPECT_EQ(D->ReasonLbl->Caption(),
              ReplaceChannelMark(Texts.AppTextAt(7540), 2) + ": " + Texts.AppTextAt(42791));
    EXPECT_EQ(D->ReasonLbl->Top() + D->ReasonLbl->Height(), D->NrHarmonicsLabel->Top());
    EXPECT_LE(D->StringGrid1->Top() + D->StringGrid1->Height(), D->ReasonLbl->Top());
    EXPECT_LT(D->StringGrid1->Height(), tableHeight);
    // A fundamental not told from its neighbours: no frequency, no rows.
    HarmonicSeparable[2].Fill(false);
    // The table still holds 0.5 and 0.05 for this channel; the cleared flags alone must keep these
    // values from being shown.
    D->FormActivate(D);
    EXPECT_EQ(D->FreqLabels[1]->Caption(), Texts.AppTextAt(28816));
    EXPECT_EQ(D->StringGrid1->Cells(1, 1), Texts.AppTextAt(28816));
    EXPECT_EQ(D->StringGrid1->Cells(1, 3), Texts.AppTextAt(28816));
}

// Both channels at 50 MHz: the long reason breaks into lines within the
// frame, each line whole, the dialog grows by the lines it takes beyond
// one, and the table keeps its height.
TEST_F(ThdDialogTest, ALongReasonWrapsAndTheDialogGrows) {
    Live.SetmMeasureMode(mCh12);
    for (int c : {1, 2})
        THDValid[c] = true;
    D->FormActivate(D);
    // The two heights that follow are the baseline for the growth, so they have to be taken while
    // no reason is shown.
    ASSERT_FALSE(D->ReasonLbl->Visible());
    const int height = D->ClientHeight();
    const int tableHeight = D->StringGrid1->Height();
    for (int c : {1, 2}) {
        THDValid[c] = false;
        THDFailure[c] = TThdFailure::NoFundamental;
    }
    D->FormActivate(D);
    const std::string reason = ReplaceChannelMark(Texts.AppTextAt(7540), 1) + ", " +
                               ReplaceChannelMark(Texts.AppTextAt(7540), 2) + ": " +
                               Texts.AppTextAt(5463);
    TLabel* r = D->ReasonLbl;
    ASSERT_TRUE(r->Visible());
    EXPECT_EQ(r->Caption(), reason);
    const std::vector<TTextLine> lines = r->ShownLines();
    ASSERT_GE(lines.size(), 2u);
    // A canvas apart from the dialog, given the label's own font, so that the width of each line
    // is measured independently of the label.
    TBitmap measure;
    measure.Canvas->Font->Assign(*r->Font());
    std::string joined;
    for (const TTextLine& line : lines) {
        EXPECT_LE(TextLineWidth(measure.Canvas, line), r->Width()) << LineText(line);
        // A break takes the place of one space. Joining the lines with spaces must give back the
        // whole reason, which shows that no word was lost or cut.
        joined += (joined.empty() ? "" : " ") + LineText(line);
    }
    EXPECT_EQ(joined, reason);
    // Inside the frame, above the lines under it, below the table.
    const int line = measure.Canvas->TextHeight("W");
    EXPECT_GE(r->Height(), line * static_cast<int>(lines.size()));
    EXPECT_LE(r->Left() + r->Width(), D->Bevel1->Left() + D->Bevel1->Width());
    EXPECT_LE(r->Top() + r->Height(), D->NrHarmonicsLabel->Top());
    EXPECT_LE(D->StringGrid1->Top() + D->StringGrid1->Height(), r->Top());
    // Room for the first line comes out of the existing height. A reason of three lines, for
    // example, makes the dialog two text lines higher.
    EXPECT_EQ(D->ClientHeight(), height + line * static_cast<int>(lines.size() - 1));
    EXPECT_LE(D->Bevel1->Top() + D->Bevel1->Height(), D->OKBtn->Top());
    // One line of the reason as before, the others added.
    EXPECT_GE(D->StringGrid1->Height(), tableHeight - 19);
}

// Channels with the same reason share one line, and the lines follow a fixed order of reasons, not
// of channels: channel 2's high fundamental comes before channel 1's missing harmonics. Without an
// instrument a silent channel is explained by that, while a reason found in a spectrum stays as it
// is.
TEST(ThdReason, OneLinePerReasonWithItsChannels) {
    const TThdReasonTexts t{"Ch#",  "no instrument", "silent",      "DC",
                            "high", "more lines",    "no harmonics"};
    using F = TThdFailure;
    struct Case {
        const char* Name;
        std::vector<TThdChannelFailure> Failed;
        bool Instrument;
        std::string Expected;
    };
    const Case cases[] = {
        {"all computed", {}, true, ""},
        {"one reason", {{2, F::TooFewLines}}, true, "Ch2: more lines"},
        {"shared reason", {{1, F::NoFundamental}, {3, F::NoFundamental}}, true, "Ch1, Ch3: DC"},
        {"two reasons in a fixed order",
         {{1, F::NoHarmonics}, {2, F::FundamentalTooHigh}},
         true,
         "Ch2: high\nCh1: no harmonics"},
        {"silent", {{1, F::NoSignal}}, true, "Ch1: silent"},
        // Never computed: nothing measured.
        {"never computed", {{1, F::None}, {2, F::NoSignal}}, true, "Ch1, Ch2: silent"},
        {"no instrument", {{1, F::NoSignal}}, false, "Ch1: no instrument"},
        // A file's spectrum without an instrument keeps its own reason.
        {"no instrument, a file's spectrum", {{1, F::TooFewLines}}, false, "Ch1: more lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ThdReasonText(c.Failed, c.Instrument, t), c.Expected);
    }
}

TEST_F(ThdDialogTest, WidthsByMode) {
    struct Case {
        TMeasureMode mode;
        int client, table;
    };
    // The table grows with the channels, but the dialog does not get narrower than 364: a single
    // channel has the same client width with a table of only 220. XY mode, checked last, takes the
    // widths of four channels.
    const Case cases[] = {{mCh12, 364, 321}, {mCh123, 465, 422}, {mCh1234, 567, 523}};
    // The fixture's instrument has two channels; the modes below use up to four.
    Driver->nChannels = 4;
    for (const Case& c : cases) {
        Live.SetmMeasureMode(c.mode);
        D->FormActivate(D);
        EXPECT_EQ(D->ClientWidth(), c.client) << int(c.mode);
        EXPECT_EQ(D->StringGrid1->Width(), c.table) << int(c.mode);
    }
    Live.SetmMeasureMode(mXY);
    D->FormActivate(D);
    EXPECT_EQ(D->ClientWidth(), 567);
    EXPECT_EQ(D->StringGrid1->Width(), 523);
}

// ------------------------------------------------------------ printing

class ThdPrintTest : public ThdDialogTest {
protected:
    // Puts a scripted printer, port dialog and message window in place of the global ones and
    // keeps the old ones for TearDown. The address 888 set here is what the port given to
    // PrintWithPort is compared with.
    void SetUp() override {
        ThdDialogTest::SetUp();
        auto spooler = std::make_unique<TScriptedSpooler>();
        // Taken before the move, since the printer owns the spooler from then on. The pointer is
        // good until TearDown replaces the printer.
        Spooler = spooler.get();
        OldPrinter = SetPrinter(std::make_unique<TPrinter>(std::move(spooler)));
        Printer()->SetPdfDirectory(TempDir);
        Hardcopy = Create<TFakeHardcopy>(nullptr);
        OldHardcopy = HardcopyDlg;
        HardcopyDlg = Hardcopy;
        Info = Create<TTextInfoDlg>(nullptr);
        OldInfo = TextInfoDlg;
        TextInfoDlg = Info;
        Driver->SetnHardwareAddress(888);
        Live.SetmMeasureMode(mCh1);
        Info->OnShow = [this](TObject*) {
            Shown.push_back(Snapshot());
            // With its OK button visible the window waits for the user, so a click is queued to
            // run once it is up. Without the button it gets no click, and the print itself has to
            // close it.
            if (Info->OKBtn->Visible()) Later([this] { Info->OKBtn->Click(); });
        };
        // Some lines are added while the window is open, so its text is recorded again when it
        // closes.
        Info->OnHide = [this](TObject*) { Hidden.push_back(Snapshot()); };
    }
    void TearDown() override {
        // The globals get their old dialogs back before the test's own are deleted, so they never
        // point to a deleted window. The base class comes last, as it deletes the dialog under
        // test and the driver.
        TextInfoDlg = OldInfo;
        HardcopyDlg = OldHardcopy;
        delete Info;
        delete Hardcopy;
        SetPrinter(std::move(OldPrinter));
        ThdDialogTest::TearDown();
    }
    struct TInfo {
        std::string Caption;
        std::vector<std::string> Lines;
    };
    // Copies the lines, because the print empties the memo when it is done.
    TInfo Snapshot() const {
        TInfo i{Info->Caption(), {}};
        for (int n = 0; n < Info->Memo1->Lines()->Count(); ++n)
            i.Lines.push_back(Info->Memo1->Lines()->Strings(n));
        return i;
    }
    // The answer to the port dialog is queued before the click, since the click returns only when
    // the print is over. Activating the dialog first fills the table, and clearing the calls after
    // that leaves just those of the print.
    void PrintWithPort(int port) {
        Hardcopy->Port = port;
        Later([] { HardcopyDlg->SetModalResult(mrOk); });
        D->FormActivate(D);
        Driver->Calls.clear();
        D->PrintBtnClick(D);
    }
    // The message window is shared by the whole program, so a print that hides buttons or adds
    // lines must leave it empty and with both buttons, also after a timeout or a refusal.
    void ExpectReadyForTheNextUser() {
        EXPECT_EQ(Info->Memo1->Lines()->Count(), 0);
        EXPECT_TRUE(Info->OKBtn->Visible());
        EXPECT_TRUE(Info->CancelBtn->Visible());
    }
    std::string T(int offset) { return Texts.AppTextAt(offset); }

    TScriptedSpooler* Spooler = nullptr;
    std::unique_ptr<TPrinter> OldPrinter;
    TFakeHardcopy* Hardcopy = nullptr;
    THardcopyDlg* OldHardcopy = nullptr;
    TTextInfoDlg* Info = nullptr;
    TTextInfoDlg* OldInfo = nullptr;
    std::vector<TInfo> Shown, Hidden;
};

TEST_F(ThdPrintTest, SharedPortWaitsForTheSpoolerThenSearches) {
    // The first look at the queue finds the job still pending, the next finds it gone, so the wait
    // ends normally and not by the limit.
    Spooler->Left = {2, 0};
    PrintWithPort(888);
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[0].Caption, T(3054));
    // The spooler's and the port's waits, then the closing lines.
    ASSERT_FALSE(Hidden.empty());
    EXPECT_EQ(Hidden[0].Lines,
              (std::vector<std::string>{T(4022), "", "Page 1", T(4143), "", T(4264)}));
    EXPECT_EQ(Shown[1].Lines, (std::vector<std::string>{T(4385), T(4506), ""}));
    EXPECT_EQ(D->PortsChecked, (std::vector<std::string>{"LPT1"}));
    // A printer on the instrument's own port makes a new search necessary before measuring can
    // start again.
    EXPECT_EQ(Driver->Calls, (std::vector<std::string>{"Stop", "Search", "Start"}));
    EXPECT_FALSE(D->bPrinting);
    ExpectReadyForTheNextUser();
}

TEST_F(ThdPrintTest, AStuckQueueEndsAfterTheLimit) {
    // The single entry is repeated for every question, so the job never leaves the queue and only
    // the time limit can end the wait.
    Spooler->Left = {1};
    const uint64_t start = GetTickCount64();
    PrintWithPort(888);
    EXPECT_GE(GetTickCount64() - start, PrintSpoolerWaitLimitMs);
    // The queue has to be asked again and again during the wait, not just once at its end.
    EXPECT_GT(Spooler->Asks, 10);
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[1].Lines, (std::vector<std::string>{PrintNotFinishedMessage, ""}));
    EXPECT_EQ(Driver->Calls, (std::vector<std::string>{"Stop", "Search", "Start"}));
    ExpectReadyForTheNextUser();
}

TEST_F(ThdPrintTest, AnotherPortPrintsWithoutWaiting) {
    // 956 is not the instrument's address, so there is no wait for the queue, no question about
    // the port and no new search; the instrument is only stopped and started.
    PrintWithPort(956);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Caption, T(3175));
    EXPECT_EQ(Shown[0].Lines, (std::vector<std::string>{T(4022), ""}));
    EXPECT_TRUE(D->PortsChecked.empty());
    EXPECT_EQ(Driver->Calls, (std::vector<std::string>{"Stop", "Start"}));
    ExpectReadyForTheNextUser();
}

// The table printed twice names one moment, the one its values were
// computed for, although newer spectra arrived between the prints (each
// print activates the dialog again); a new showing computes anew and takes
// the new moment with it.
TEST_F(ThdPrintTest, TwoPrintsOfOneTableNameOneMoment) {
    TApplicationSettings app;
    D->Sources.AppSettings = &app;
    const TDateTime computed = EncodeDate(2026, 12, 17) + EncodeTime(14, 8, 59, 610);
    Live.SetMeasureMoment(computed);
    PrintWithPort(956);
    const std::string first = D->PrintTexts().Moment;
    EXPECT_EQ(first, FormatDateTimeStyled(0, computed));
    // A TDateTime counts in days, so this adds 2.5 seconds: 14:08:59.610 becomes 14:09:02.110. The
    // minute changes too, so the two moments differ even in a text without seconds.
    Live.SetMeasureMoment(computed + 2.5 / 86400);
    PrintWithPort(956);
    EXPECT_EQ(D->PrintTexts().Moment, first);
    TCloseAction action = caHide;
    // Closing is what ends the showing. The activation after it counts as a new one and takes the
    // newer moment, whereas the activation inside the second print did not.
    D->FormClose(D, action);
    D->FormActivate(D);
    EXPECT_EQ(D->PrintTexts().Moment, FormatDateTimeStyled(0, computed + 2.5 / 86400));
}

// A queue that refuses the table: one message that names the printer, no
// wait for a job that never was, and the instrument measures again.
TEST_F(ThdPrintTest, ARefusedPrintIsToldOnceAndEndsThePrint) {
    Spooler->Refuse = true;
    PrintWithPort(888);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text,
              "The page could not be printed on lp on LPT1: the system reported an error.");
    EXPECT_EQ(Spooler->Asks, 0);
    // The one window shown is the one that opened with the print; the closing message of a
    // finished print does not follow.
    EXPECT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Driver->Calls, (std::vector<std::string>{"Stop", "Search", "Start"}));
    // The exception from the spooler must not leave the printer inside a document, or the next
    // print could not begin.
    EXPECT_FALSE(Printer()->Printing());
    ExpectReadyForTheNextUser();
}

} // namespace
} // namespace kardeno::test
