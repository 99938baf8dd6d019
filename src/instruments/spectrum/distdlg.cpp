/*
 * Shows the harmonic distortion of each visible channel in a modal dialog and prints the same
 * table. FormActivate does the main work: it maps channels to table columns, sizes the window,
 * computes the values once and turns them into text with the Thd...Text functions. For a print,
 * PrintTexts and TableTexts copy the shown captions and cells, and DrawThdPage lays them out on a
 * page sink, here the printer. bComputed keeps the values across a print, and bPrinting tells a
 * print on the instrument's own port whether the spooler still has jobs.
 */
#include "instruments/spectrum/distdlg.h"

#include "components/speedbtn.h"
#include "core/appset.h"
#include "core/langdef.h"
#include "core/services.h"
#include "core/settings.h"
#include "dialogs/textdlg.h"
#include "driver/adkx520.h"
#include "instruments/files/printdlg.h"
#include "instruments/files/printwait.h"
#include "instruments/shared/fft.h"
#include "instruments/spectrum/spectrum.h"
#include "platform/application.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/grids.h"
#include "platform/printers.h"
#include "platform/scopeexit.h"
#include "platform/stdctrls.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace kardeno {

// Each bit set in the mode is one channel, and the table gets a column per channel plus one for
// the harmonic numbers. Two channels give three columns, a client width of 364 and a table width
// of 101 * 3 + 18 = 321. mNone and mXY return before the count, without Changed being set here;
// FormActivate resizes the window only when it is set.
TThdLayout ThdLayoutFor(TMeasureMode mode) {
    TThdLayout l;
    if (mode == mNone || mode == mXY) return l;
    l.Changed = true;
    const int channels = std::popcount(static_cast<unsigned>(mode));
    l.ClientWidth = channels >= 4 ? 567 : channels == 3 ? 465 : 364;
    l.TableColumns = channels + 1;
    l.TableWidth = 101 * l.TableColumns + 18;
    l.SecondLabels = channels >= 2;
    return l;
}

// Gives the table column of a channel, or 0 for a channel that is not shown. Columns are handed
// out without gaps: for visible = 0b0101 and four channels, channel 1 gets column 1 and channel 3
// gets column 2. Bits above channelCount are ignored.
TBoundedArray<int, 1, 4> ThdChannelColumns(uint8_t visible, int channelCount) {
    TBoundedArray<int, 1, 4> columns{};
    int next = 1;
    for (int c = 1; c <= std::min(channelCount, 4); ++c)
        if (visible & (1u << (c - 1))) columns[c] = next++;
    return columns;
}

std::string ThdFrequencyText(double frequency, double lineSpacing) {
    const TFrequencyText t = SpectrumFrequencyText(frequency, lineSpacing);
    return t.Value + " " + t.Prefix + "Hz";
}

// An invalid result returns its own text before value is looked at. Decibels get three decimals
// and percentages two, so -60.1234 reads -60.123 and 0.5 reads 0.50, followed by the unit text.
std::string ThdDistortionText(bool valid, double value, TTHDPresentationType presentation,
                              const TThdTexts& texts) {
    if (!valid) return texts.NotComputable;
    // A prefix on a decibel value would read as a factor of it.
    if (presentation == tpdB) return FloatToFixed(3, value) + texts.DecibelUnit;
    return FloatToFixed(2, value) + texts.PercentUnit;
}

// Makes one table cell, for harmonic h. As a percentage the harmonic is related to the
// fundamental: 0.02 over 2 gives "1.00%". Otherwise the cell is a level, in dBV on a logarithmic
// axis (0.1 gives 20 * log10(0.1) = "-20.00 dBV") and in volts on a linear one. The unit argument
// is used only for the fundamental in the percentage table.
std::string ThdHarmonicText(int h, double amplitude, double fundamental,
                            TTHDPresentationType presentation, bool logarithmic,
                            const std::string& unit, bool separable,
                            const std::string& notComputable) {
    if (!separable) return notComputable;
    if (presentation == tpPercentage) {
        // The fundamental would read 100% of itself, so its row gives the amplitude instead.
        if (h == 1) return FormatSIValue(2, amplitude) + unit;
        // A fundamental of nothing has no percentages.
        if (fundamental == 0) return "";
        return FloatToFixed(2, amplitude / fundamental * 100) + "%";
    }
    // A level of volts RMS, in decibels above a volt.
    if (logarithmic) {
        // Zero has no finite logarithm, so dashes take the place of the number.
        if (amplitude <= 0) return "----- dBV";
        return FloatToFixed(2, 20 * std::log10(amplitude)) + " dBV";
    }
    return FormatSIValue(2, amplitude) + "V";
}

std::string ThdIncludedText(const std::vector<TThdIncluded>& channels, const std::string& before,
                            const std::string& after, const std::string& channelText) {
    // A highest row below 2 means a channel with nothing above its fundamental, and it is left
    // out. If no channel remains the result is empty, on which FormActivate hides the label.
    std::vector<TThdIncluded> shown;
    for (const TThdIncluded& c : channels)
        if (c.Highest >= 2) shown.push_back(c);
    if (shown.empty()) return std::string();
    const bool alike = std::all_of(shown.begin(), shown.end(), [&](const TThdIncluded& c) {
        return c.Highest == shown.front().Highest;
    });
    // A single number speaks for all channels only if none was left out above; otherwise each
    // number names its channel. Two channels that both reach 10 give "10", while 10 and 7 give "10
    // (...), 7 (...)" with the channel texts in the brackets.
    if (alike && shown.size() == channels.size())
        return before + std::to_string(shown.front().Highest) + after;
    std::string ranges;
    for (const TThdIncluded& c : shown) {
        if (!ranges.empty()) ranges += ", ";
        ranges +=
            std::to_string(c.Highest) + " (" + ReplaceChannelMark(channelText, c.Channel) + ")";
    }
    return before + ranges + after;
}

std::string ThdMomentLabel(const std::string& text) {
    return MomentLabel(text);
}

// Groups the failed channels by reason, one line per reason, in the order of the reasons table and
// not of the channels. If channels 1 and 3 have too few lines and channel 2 has no signal, channel
// 2 is on the first line, and channels 1 and 3 share the second, joined by a comma.
std::string ThdReasonText(const std::vector<TThdChannelFailure>& failed, bool instrument,
                          const TThdReasonTexts& texts) {
    struct TReason {
        TThdFailure Failure;
        const std::string* Text;
    };
    // The entries point into texts and are used only during this call. Without an instrument, a
    // missing signal is put down to the missing instrument.
    const TReason reasons[] = {
        {TThdFailure::NoSignal, instrument ? &texts.NoSignal : &texts.NoInstrument},
        {TThdFailure::NoFundamental, &texts.DcLargest},
        {TThdFailure::FundamentalTooHigh, &texts.TooHigh},
        {TThdFailure::TooFewLines, &texts.TooFewLines},
        {TThdFailure::NoHarmonics, &texts.NoHarmonics},
    };
    std::string result;
    for (const TReason& r : reasons) {
        std::string channels;
        for (const TThdChannelFailure& f : failed) {
            // Not computed at all: nothing was measured.
            const TThdFailure why =
                f.Failure == TThdFailure::None ? TThdFailure::NoSignal : f.Failure;
            if (why != r.Failure) continue;
            if (!channels.empty()) channels += ", ";
            channels += ReplaceChannelMark(texts.Channel, f.Channel);
        }
        if (channels.empty()) continue;
        if (!result.empty()) result += "\n";
        result += channels + ": " + *r.Text;
    }
    return result;
}

// The margins follow the page size, in the sink's own units. A page of 4800 by 6800 gets a left
// margin of 456, a right edge at 4344, a bottom limit at 6460 and a top at 340, as far from the
// paper's edge as the bottom limit is.
TThdPagePlan PlanThdPage(int pageWidth, int pageHeight) {
    TThdPagePlan p;
    p.Margin = static_cast<int>(std::nearbyint(pageWidth * 0.095));
    p.Right = pageWidth - p.Margin;
    p.Bottom = static_cast<int>(std::nearbyint(pageHeight * 0.95));
    p.Top = pageHeight - p.Bottom;
    return p;
}

// A row takes 1.2 text heights, in step with the H + H / 5 that DrawThdDocument moves on by. From
// y = 2460 to a bottom of 6460 with a text height of 50 this is 4000 / 60, cut to 66 rows. The
// result is zero or negative when the headers reach the bottom, which PlanThdRows corrects to one.
int ThdRowsPerPage(int bottom, int y, int textHeight) {
    if (textHeight <= 0) return 1;
    return static_cast<int>(std::trunc((bottom - y) / (1.2 * textHeight)));
}

void PlanThdRows(TThdPagePlan& plan, int rowsPerPage, int tableRows, int tableColumns) {
    // Headers that fill the page still leave one row per page.
    plan.RowsPerPage = std::max(1, rowsPerPage);
    // Row 0 of the table holds the column titles and is not a data row.
    const int data = std::max(0, tableRows - 1);
    // Rows that overflow one page are set in two halves side by side, provided the table has at
    // most three columns. With 31 table rows and 20 rows per page, a table of three columns fits
    // its 30 data rows on one page of 2 * 20; one of five columns takes two pages.
    plan.TwoColumns = plan.RowsPerPage < data && tableColumns <= 3;
    const int perPage = plan.TwoColumns ? 2 * plan.RowsPerPage : plan.RowsPerPage;
    // Rounds up. Without data rows this gives no pages, and DrawThdDocument then stops after the
    // headers of its first page.
    plan.Pages = (data + perPage - 1) / perPage;
}

int ThdRowAt(const TThdPagePlan& plan, int page, int line, int half, int tableRows) {
    const int L = plan.RowsPerPage;
    int row = 0;
    if (plan.TwoColumns)
        row = 2 * (page - 1) * L + half * L + line;
    else if (half == 0)
        row = (page - 1) * L + line;
    // Row 0 is the title row, so 0 is free to mean that nothing is printed here: past the end of
    // the table, or in the right half when there is just one.
    return row >= 1 && row < tableRows ? row : 0;
}

// ------------------------------------------------------------ the printed page

namespace {

// Texts at places on the page, each clipped to its own rectangle, which
// ends at the right margin or at the given right edge (the next column).
struct TThdWriter {
    TCanvas* C;
    // The line height, measured once by DrawThdDocument before the title changes the font size.
    int H;
    int Right;
    int TextAt(int x, int y, const std::string& text, int right = -1) {
        // An empty text still counts as one line, so callers can use the returned bottom without a
        // check.
        if (text.empty()) return y + H;
        const int w = C->TextWidth(text);
        // A right of -1 stands for the right margin, and a given edge cannot reach past that
        // margin. The outer max in the next line keeps the rectangle from having a negative width
        // when x already lies beyond the limit.
        const int limit = right < 0 ? Right : std::min(right, Right);
        C->TextRect(TRect(x, y, std::max(x, std::min(x + w, limit)), y + H), x, y, text);
        return y + H;
    }
    void Rule(int x1, int x2, int y) {
        C->MoveTo(x1, y);
        C->LineTo(x2, y);
    }
};

// The header block at the top of every page; returns the next y.
int DrawThdHeaderBlock(TThdWriter& w, const TThdPagePlan& plan, const TThdPrintTexts& t) {
    const int H = w.H;
    const int G = H / 4;
    // Inside the top margin as the rows are inside the bottom one.
    int y = plan.Top + G;
    const auto& d = t.DefTexts;
    // The block is drawn if one of its three lines has text. Empty lines after the last text take
    // no room, but an empty line before a later text keeps its place.
    if (!d[0].empty() || !d[1].empty() || !d[2].empty()) {
        w.Rule(plan.Margin, plan.Right, plan.Top);
        int bottom = w.TextAt(plan.Margin, y, d[0]);
        if (!d[1].empty() || !d[2].empty()) {
            y += H + G;
            bottom = w.TextAt(plan.Margin, y, d[1]);
        }
        if (!d[2].empty()) {
            y += H + G;
            bottom = w.TextAt(plan.Margin, y, d[2]);
        }
        const int rule = bottom + G;
        w.Rule(plan.Margin, plan.Right, rule);
        y = rule + 2 * G;
    }
    const auto& c = t.Comments;
    // The comments follow the same scheme, with a rule below them but none above.
    if (!c[0].empty() || !c[1].empty() || !c[2].empty()) {
        int bottom = w.TextAt(plan.Margin, y, c[0]);
        if (!c[1].empty() || !c[2].empty()) {
            y += H + G;
            bottom = w.TextAt(plan.Margin, y, c[1]);
        }
        if (!c[2].empty()) {
            y += H + G;
            bottom = w.TextAt(plan.Margin, y, c[2]);
        }
        const int rule = bottom + G;
        w.Rule(plan.Margin, plan.Right, rule);
        y = rule + G;
    }
    return y;
}

// Where a text of table column c must end: a quarter line before the next
// column, the last at the right margin.
int ThdCellRight(const TThdPagePlan& plan, int c, int h) {
    // Columns 3 to 5 are the right half in two-column mode, so column 5 has no neighbour to stop
    // at.
    return c >= 5 ? plan.Right : plan.ColumnX(c + 1) - h / 4;
}

std::string CellOf(const std::vector<std::vector<std::string>>& table, int row, int col) {
    // A cell outside the table reads as empty, so the two-column layout can ask for three columns
    // even if the table has fewer.
    if (row < 0 || static_cast<size_t>(row) >= table.size()) return {};
    const auto& r = table[static_cast<size_t>(row)];
    return col >= 0 && static_cast<size_t>(col) < r.size() ? r[static_cast<size_t>(col)] : "";
}

// The table's column titles in bold (in two-column mode also over the right
// half); returns the next y.
int DrawThdTableHeader(TThdWriter& w, const TThdPagePlan& plan,
                       const std::vector<std::vector<std::string>>& table, int columns, int y) {
    // Bold has to be switched off again before returning, because the rows are drawn with the same
    // font.
    w.C->Font->SetStyle(TFontStyles{fsBold});
    int bottom = y + w.H;
    for (int c = 0; c < columns; ++c)
        bottom = std::max(
            bottom, w.TextAt(plan.ColumnX(c), y, CellOf(table, 0, c), ThdCellRight(plan, c, w.H)));
    if (plan.TwoColumns)
        for (int c = 0; c < 3; ++c)
            w.TextAt(plan.ColumnX(c + 3), y, CellOf(table, 0, c), ThdCellRight(plan, c + 3, w.H));
    w.C->Font->SetStyle(TFontStyles{});
    // This gap belongs to the y + H + H / 5 that DrawThdDocument gives to ThdRowsPerPage; if one
    // changes without the other, the planned rows no longer match the space.
    return bottom + w.H / 5;
}

} // namespace

namespace {

// Draws the first page down to the table titles, plans the rows from the height that is left, then
// draws the rows and any further pages. The caller begins and ends the document. The font is set
// before the line height and the text widths are measured, since the whole layout is built on
// those measures.
TThdPagePlan DrawThdDocument(TThdPageSink& sink, const TThdPrintTexts& t,
                             const std::vector<std::vector<std::string>>& table) {
    TThdPagePlan plan = PlanThdPage(sink.PageWidth(), sink.PageHeight());
    TCanvas* c = sink.Canvas();
    c->Font->SetName("Arial");
    c->Font->SetSize(9);
    c->Font->SetStyle(TFontStyles{});
    c->Brush->Style = bsClear;
    // A line height of at least 1 makes sure that y moves on from line to line.
    TThdWriter w{c, std::max(1, c->TextHeight("X")), plan.Right};
    const int H = w.H;
    const int G = H / 4;
    // The values start right of the widest of the moment label and the two
    // row titles, so that no value is written over a title.
    const std::string momentLabel = ThdMomentLabel(t.MomentText);
    const int X =
        plan.Margin +
        std::max({c->TextWidth(momentLabel), c->TextWidth(t.FreqItem), c->TextWidth(t.DistItem)}) +
        c->TextWidth("  ");
    // The first page starts with the header block.
    sink.PageStarted(1);
    int y = DrawThdHeaderBlock(w, plan, t);
    // The title, bigger, centred between the margins.
    c->Font->SetSize(c->Font->Size() + 4);
    if (!t.Title.empty()) {
        // A title wider than the space between the margins is cut to that space, and x is then the
        // left margin.
        const int titleWidth = std::min(c->TextWidth(t.Title), plan.Right - plan.Margin);
        const int titleHeight = c->TextHeight(t.Title);
        const int x = plan.Margin + (plan.Right - plan.Margin - titleWidth) / 2;
        c->TextRect(TRect(x, y, x + titleWidth, y + titleHeight), x, y, t.Title);
        y += titleHeight + std::abs(c->Font->Height()) / 4;
    }
    c->Font->SetSize(c->Font->Size() - 4);
    // Frequency and distortion lines: a column per channel between X and
    // the right margin.
    const int valueColumns = std::clamp(t.ChannelCount, 1, 4);
    // With X = 1144 and a right edge of 4344, four channels get 800 each and the third value
    // starts at 2744.
    const int pitch = (plan.Right - X) / valueColumns;
    const auto valueLine = [&](const std::string& item,
                               const TBoundedArray<std::string, 1, 4>& labels) {
        w.TextAt(plan.Margin, y, item, X - G);
        for (int i = 1; i <= valueColumns; ++i) {
            // Labels are indexed by table column, not by channel, and a column without a channel
            // is empty. ColumnChannel turns the column back into the channel number that is
            // printed.
            if (labels[i].empty()) continue;
            const std::string text =
                ReplaceChannelMark(t.ChannelText, t.ColumnChannel[i]) + ": " + labels[i];
            const int x = X + pitch * (i - 1);
            w.TextAt(x, y, text, i == valueColumns ? plan.Right : x + pitch - G);
        }
        y += H + G;
    };
    valueLine(t.FreqItem, t.FreqLabels);
    valueLine(t.DistItem, t.DistLabels);
    // Moment.
    w.TextAt(plan.Margin, y, momentLabel, X - G);
    w.TextAt(X, y, t.Moment);
    y += H + H;
    // Note and its rule.
    w.TextAt(plan.Margin, y, t.Note);
    w.Rule(plan.Margin, plan.Right, y + H + G);
    y += H + H;
    // Table header, and the plan from the space left.
    const int rows = static_cast<int>(table.size());
    // The rows are separate vectors that may differ in length, so the longest one sets the column
    // count.
    int columns = 0;
    for (const auto& r : table)
        columns = std::max(columns, static_cast<int>(r.size()));
    // The rows fit below the table header, above the bottom limit.
    PlanThdRows(plan, ThdRowsPerPage(plan.Bottom, y + H + H / 5, H), rows, columns);
    // The row count was planned on the first page, below its title and value lines. Later pages
    // have only the header block and the table titles above their rows, so the same count fits
    // there too.
    y = DrawThdTableHeader(w, plan, table, columns, y);
    // The rows, page by page.
    for (int p = 1; p <= plan.Pages; ++p) {
        // The first page is already open and has its headers.
        if (p > 1) {
            sink.NewPage();
            sink.PageStarted(p);
            y = DrawThdHeaderBlock(w, plan, t);
            y = DrawThdTableHeader(w, plan, table, columns, y);
        }
        for (int line = 1; line <= plan.RowsPerPage; ++line) {
            const int left = ThdRowAt(plan, p, line, 0, rows);
            const int right = ThdRowAt(plan, p, line, 1, rows);
            // The left half is filled first, so without a left row there is no right row either
            // and the table has ended. A left row without a right one is normal on the last page.
            if (left == 0 && right == 0) break;
            for (int col = 0; col < (plan.TwoColumns ? 3 : columns); ++col) {
                if (left)
                    w.TextAt(plan.ColumnX(col), y, CellOf(table, left, col),
                             ThdCellRight(plan, col, H));
                if (right)
                    w.TextAt(plan.ColumnX(col + 3), y, CellOf(table, right, col),
                             ThdCellRight(plan, col + 3, H));
            }
            // The whole-number step is never more than the 1.2 text heights that were planned for,
            // so rounding cannot push the rows past the bottom limit.
            y += H + H / 5;
        }
    }
    return plan;
}

} // namespace

TThdPagePlan DrawThdPage(TThdPageSink& sink, const TThdPrintTexts& t,
                         const std::vector<std::vector<std::string>>& table) {
    // One document, Arial 9 on a clear brush; a document that fails on its
    // way is dropped whole.
    sink.BeginDoc();
    TThdPagePlan plan;
    // BeginDoc stands before the try, so Abort is called only for a document that was begun. The
    // exception goes on to the caller after that, and EndDoc is reached only when the drawing is
    // complete.
    try {
        plan = DrawThdDocument(sink, t, table);
    } catch (...) {
        sink.Abort();
        throw;
    }
    sink.EndDoc();
    return plan;
}

bool DrawThdPageOrReport(TThdPageSink& sink, const TThdPrintTexts& t,
                         const std::vector<std::vector<std::string>>& table) {
    // The page plan is dropped and only success or failure goes back. PrintOnInstrumentPort stops
    // on false; PrintOnOtherPort does not use the result.
    return PrintedOrReported([&] { DrawThdPage(sink, t, table); });
}

// ------------------------------------------------------------ the dialog

namespace {

// Work at the end of a print that must not end it with a second error.
template <class F> void Quietly(F&& f) noexcept {
    // The TAtExit handlers below wrap their work in this. They may run while an exception is
    // already on its way, and a second one leaving them would end the program.
    try {
        f();
    } catch (...) {
        // The print's first error is the one reported.
    }
}

// The printer as a page sink; pages are announced in the information window.
class TPrinterSink : public TThdPageSink {
public:
    TCanvas* Canvas() override { return Printer()->Canvas(); }
    int PageWidth() override { return Printer()->PageWidth(); }
    int PageHeight() override { return Printer()->PageHeight(); }
    void BeginDoc() override { Printer()->BeginDoc(); }
    void NewPage() override { Printer()->NewPage(); }
    void EndDoc() override { Printer()->EndDoc(); }
    void Abort() override {
        // Passed on only while the printer has a document in progress.
        if (Printer()->Printing()) Printer()->Abort();
    }
    void PageStarted(int page) override {
        // The information window is optional; without it the pages print unannounced.
        if (TextInfoDlg) TextInfoDlg->Memo1->Lines()->Add("Page " + std::to_string(page));
    }
};

// The information window with a caption and lines, OK and Cancel as given,
// over the hard-copy dialog.
void PrepareInfo(const std::string& caption, std::initializer_list<std::string> lines, bool ok,
                 bool cancel) {
    // Without the window this does nothing, so the print methods call it unchecked.
    TTextInfoDlg* info = TextInfoDlg;
    if (!info) return;
    FillTextInfo(*info, caption, lines, ok, cancel);
    CenterFormOverControl(HardcopyDlg, info);
}

} // namespace

// Creates the controls and ties their events to the methods. FormCreate is called last because it
// places controls that must exist by then. The language texts, the channel columns and the values
// wait for FormActivate.
TTHDDlg::TTHDDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("THDDlg");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    Font()->SetName("Arial");
    SetClientWidth(705);
    SetClientHeight(381);
    Bevel1 = NewChild<TBevel>(this, this, "Bevel1");
    Bevel1->SetShape(bsFrame);
    auto label = [this](const char* name) { return NewChild<TLabel>(this, this, name); };
    TitleLabel = label("TitleLabel");
    TitleLabel->Font()->SetStyle(TFontStyles{fsBold});
    FreqItemLbl = label("FreqItemLbl");
    DistItemLbl = label("DistItemLbl");
    // Label i belongs to table column i and not to channel i; FormActivate reaches these arrays
    // through ChannelColumn.
    for (int i = 1; i <= 4; ++i) {
        FreqLabels[i] = label(("FreqValueLbl" + std::to_string(i)).c_str());
        DistLabels[i] = label(("DistValueLbl" + std::to_string(i)).c_str());
    }
    NrHarmonicsLabel = label("NrHarmonicsLabel");
    RMSLbl = label("RMSLbl");
    ReasonLbl = label("ReasonLbl");
    ReasonLbl->SetVisible(false);
    // Long texts break into lines of the frame's width.
    for (TLabel* l : {NrHarmonicsLabel, RMSLbl, ReasonLbl})
        l->SetWordWrap(true);
    PrintBtn = NewChild<TOwnSpeedButton>(this, this, "PrintBtn");
    PrintBtn->SetBounds(0, 0, 75, 25);
    PrintBtn->OnClick = [this](TObject* s) { PrintBtnClick(s); };
    PrintBtn->SetTabStop(true); // Tab passes it between the table and OK
    OKBtn = NewChild<TBitBtn>(this, this, "OKBtn");
    OKBtn->SetBounds(0, 0, 75, 25);
    OKBtn->SetModalResult(mrOk);
    OKBtn->SetDefault(true);
    OKBtn->SetCaption("OK");
    StringGrid1 = NewChild<TStringGrid>(this, this, "StringGrid1");
    StringGrid1->SetDefaultColWidth(100);
    // With its grid line a row takes 19 pixels, the step by which FormResize sizes the table.
    StringGrid1->SetDefaultRowHeight(18);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetScrollBars(ssVertical);
    StringGrid1->SetOptions(
        {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goThumbTracking});
    StringGrid1->OnTopLeftChanged = [this](TObject* s) { StringGrid1TopLeftChanged(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnResize = [this](TObject* s) { FormResize(s); };
    FormCreate(this);
}

// Sources set on the dialog come first, and only the gaps are filled from the launcher's services.
// That is done on a copy, so Sources itself stays unchanged. Without a launcher a pointer can
// remain null, which is why the callers test each one.
TThdSources TTHDDlg::Src() const {
    TThdSources s = Sources;
    if (TLauncherServices* l = LauncherServices()) {
        if (!s.Settings) s.Settings = l->Setting;
        if (!s.AppSettings) s.AppSettings = l->asApplicationSetting;
        if (!s.Driver) s.Driver = l->Hardware;
        if (!s.Texts) s.Texts = l->Texts.get();
    }
    return s;
}

int TTHDDlg::ChannelCount() const {
    const TThdSources s = Src();
    // The label and column arrays run from 1 to 4, so the count is held to that range. Without a
    // driver it falls back to wInstrumentChannels.
    return std::clamp<int>(s.Driver ? s.Driver->nChannels : wInstrumentChannels, 1, 4);
}

bool TTHDDlg::PrintersPresent() const {
    TLauncherServices* l = LauncherServices();
    return l && l->bPrinterAvailable;
}

bool TTHDDlg::ConfirmPortReleased(const std::string& portName) {
    return LptPortReleased(portName);
}

// Sets starting positions only. FormResize later works out the frame's size, the tops of the
// buttons, the height of the table and the texts below it from the client size.
void TTHDDlg::FormCreate(TObject*) {
    Font()->SetSize(ScaledFontSizes[9]);
    TitleLabel->Font()->SetSize(ScaledFontSizes[12]);
    Bevel1->SetBounds(8, 8, 348, 305);
    TitleLabel->SetLeft(85);
    TitleLabel->SetTop(24);
    FreqItemLbl->SetLeft(20);
    FreqItemLbl->SetTop(53);
    DistItemLbl->SetLeft(20);
    DistItemLbl->SetTop(73);
    const int xs[] = {126, 225, 324, 423};
    for (int i = 1; i <= 4; ++i) {
        FreqLabels[i]->SetLeft(xs[i - 1]);
        FreqLabels[i]->SetTop(53);
        DistLabels[i]->SetLeft(xs[i - 1]);
        DistLabels[i]->SetTop(73);
    }
    StringGrid1->SetBounds(20, 95, StringGrid1->Width(), 173);
    NrHarmonicsLabel->SetLeft(20);
    NrHarmonicsLabel->SetTop(274);
    RMSLbl->SetLeft(20);
    RMSLbl->SetTop(290);
    ReasonLbl->SetLeft(20);
    OKBtn->SetLeft(Bevel1->Left() + Bevel1->Width() - OKBtn->Width());
    OKBtn->SetTop(Bevel1->Top() + Bevel1->Height() + 4);
    PrintBtn->SetLeft(OKBtn->Left() - 8 - PrintBtn->Width());
    PrintBtn->SetTop(OKBtn->Top());
    bComputed = false;
}

// FormActivate calls this after filling ChannelColumn and setting the table's column count, since
// both decide which header cells are written. The title is centred after its font and caption are
// set, because its width depends on them.
void TTHDDlg::ApplyLanguageTexts() {
    const TThdSources s = Src();
    std::string fontName = "Arial";
    if (s.AppSettings) ProportionalFontName(s.AppSettings->lAppLanguage(), fontName);
    Font()->SetName(fontName);
    TitleLabel->Font()->SetName(fontName);
    // Without language texts only the font changes.
    if (!s.Texts) return;
    const TLanguageTexts& t = *s.Texts;
    SetCaption(t.AppTextAt(18382));
    TitleLabel->SetCaption(t.AppTextAt(18382));
    FreqItemLbl->SetCaption(t.AppTextAt(18826));
    DistItemLbl->SetCaption(t.AppTextAt(18715));
    RMSLbl->SetCaption(t.AppTextAt(18937));
    OKBtn->SetCaption(t.AppTextAt(6765));
    PrintBtn->SetCaption(t.AppTextAt(6858));
    TitleLabel->SetLeft((ClientWidth() - TitleLabel->Width()) / 2);
    StringGrid1->SetCell(0, 0, t.AppTextAt(18604));
    for (int c = 1; c <= ChannelCount(); ++c) {
        const int k = ChannelColumn[c];
        // A hidden channel has column 0, which is the column of the harmonic numbers and must not
        // be overwritten.
        if (k >= 1 && k < StringGrid1->ColCount())
            StringGrid1->SetCell(k, 0,
                                 t.AppTextAt(18493) + ReplaceChannelMark(t.AppTextAt(7540), c));
    }
}

// Fills the dialog whenever it becomes active, so also on the way back from a print. The order
// counts: channel columns, table and window size, texts, values and finally the heights, as the
// later steps use the earlier ones. While bComputed is set the values are shown again without
// being computed.
void TTHDDlg::FormActivate(TObject*) {
    const TThdSources s = Src();
    // Printing needs a printer.
    PrintBtn->SetEnabled(PrintersPresent());
    // An empty table and empty labels until the values are in.
    StringGrid1->SetColCount(3);
    // The row count starts small again because the channel loop below only raises it.
    StringGrid1->SetRowCount(2);
    for (int r = 0; r < StringGrid1->RowCount(); ++r)
        for (int c = 0; c < StringGrid1->ColCount(); ++c)
            StringGrid1->SetCell(c, r, "");
    FreqItemLbl->SetCaption("");
    DistItemLbl->SetCaption("");
    for (int i = 1; i <= 4; ++i) {
        FreqLabels[i]->SetCaption("");
        DistLabels[i]->SetCaption("");
    }
    // The channels shown, and their columns in the table.
    const TMeasureMode mode = s.Settings ? s.Settings->mMeasureMode() : mCh1;
    // A VisibleChannels of zero or more overrides the measuring mode. Otherwise the low four bits
    // of the mode are the channels, and mXY shows none.
    const uint8_t visible = VisibleChannels >= 0
                                ? static_cast<uint8_t>(VisibleChannels)
                                : static_cast<uint8_t>(mode == mXY ? 0 : mode & 0xF);
    ChannelColumn = ThdChannelColumns(visible, ChannelCount());
    // The table and the window sized for the measuring mode.
    const TThdLayout layout = ThdLayoutFor(mode);
    StringGrid1->SetColCount(layout.TableColumns);
    if (layout.Changed) {
        // The width is fixed by equal minimum and maximum: free it first.
        SetConstraints({});
        // 354 is the height with a single line for each text under the table; room for further
        // lines is added at the end.
        SetClientHeight(354);
        SetClientWidth(layout.ClientWidth);
        // The two zeros leave the height without limits, so the dialog can still grow below.
        SetConstraints({Width(), 0, Width(), 0});
        StringGrid1->SetWidth(layout.TableWidth);
        FreqLabels[2]->SetVisible(layout.SecondLabels);
        DistLabels[2]->SetVisible(layout.SecondLabels);
    }
    // The moment of the spectrum the values are computed from: kept with
    // them while the dialog shows (each print returns here), taken anew
    // only with a new computation.
    if (s.Settings && !bComputed) MeasureMoment = s.Settings->MeasureMoment();
    // The place over the spectrum, the language's texts.
    if (Spectrum) CenterFormOverControl(Spectrum, this);
    ApplyLanguageTexts();
    // The distortion of each channel shown, in dB or per cent.
    const TTHDPresentationType presentation = s.Settings ? s.Settings->THDPresentation() : tpdB;
    const int32_t harmonics = s.Settings ? s.Settings->nNrHarmonics() : 10;
    // The spacing of the lines the fundamental is found on.
    const double lineSpacing =
        s.Settings && SpectrumBins > 0
            ? static_cast<double>(s.Settings->rSampleFrequency()) / (2.0 * SpectrumBins)
            : 0;
    TThdTexts texts;
    if (s.Texts) {
        texts.NotComputable = s.Texts->AppTextAt(28816);
        texts.DecibelUnit = s.Texts->AppTextAt(6610);
        texts.PercentUnit = s.Texts->AppTextAt(5237);
    }
    // A computation needs the settings and a linear spectrum. Without them the loop shows what the
    // channel tables already hold.
    const bool engine = SpectrumInput.Setting && !LinSpectrum[1].empty();
    std::vector<TThdChannelFailure> failed; // the channels without a distortion
    std::vector<TThdIncluded> included;     // each channel's highest harmonic row
    for (int c = 1; c <= ChannelCount(); ++c) {
        const int k = ChannelColumn[c];
        // A hidden channel is not computed and not listed as failed either.
        if (k == 0) continue;
        if (!bComputed && engine) ComputeTHD(c, harmonics);
        if (!THDValid[c]) failed.push_back({c, THDFailure[c]});
        // The count includes row 0, so n - 1 is the highest harmonic: a count of 11 gives
        // harmonics 1 to 10 in a table of 11 rows with its titles. A count of 0 gives -1, which
        // ThdIncludedText leaves out.
        const int n = std::clamp<int>(HarmonicCount[c], 0, kMaxHarmonicRows + 1);
        included.push_back({c, n - 1});
        // The table only grows here, so it ends up as long as the channel with the most harmonics
        // needs.
        if (StringGrid1->RowCount() < n) StringGrid1->SetRowCount(n);
        // A fundamental that cannot be told from its neighbours has no
        // frequency worth showing either.
        FreqLabels[k]->SetCaption(HarmonicSeparable[c][1]
                                      ? ThdFrequencyText(FundamentalFrequency[c], lineSpacing)
                                      : texts.NotComputable);
        DistLabels[k]->SetCaption(ThdDistortionText(THDValid[c], THDValue[c], presentation, texts));
        const bool logarithmic = s.Settings && s.Settings->GetAxisType(c) != 0;
        const std::string unit = s.Settings ? s.Settings->GetUnits(c) : "V";
        const double a1 = HarmonicTable[c][1];
        for (int h = 1; h <= n - 1; ++h) {
            StringGrid1->SetCell(0, h, std::to_string(h));
            if (k < StringGrid1->ColCount())
                StringGrid1->SetCell(k, h,
                                     ThdHarmonicText(h, HarmonicTable[c][h], a1, presentation,
                                                     logarithmic, unit, HarmonicSeparable[c][h],
                                                     texts.NotComputable));
        }
    }
    // The harmonics the table holds: those below half the sample frequency.
    const std::string includedText =
        s.Texts ? ThdIncludedText(included, s.Texts->AppTextAt(19159), s.Texts->AppTextAt(19270),
                                  s.Texts->AppTextAt(7540))
                : std::string();
    NrHarmonicsLabel->SetCaption(includedText);
    NrHarmonicsLabel->SetVisible(!includedText.empty());
    // Why a distortion reads as not computable.
    std::string reason;
    if (s.Texts) {
        const TLanguageTexts& t = *s.Texts;
        const TThdReasonTexts texts{t.AppTextAt(7540), t.AppTextAt(7726), t.AppTextAt(5606),
                                    t.AppTextAt(5463), t.AppTextAt(5524), t.AppTextAt(42791),
                                    t.AppTextAt(5575)};
        reason = ThdReasonText(failed, s.Driver && s.Driver->bInstrumentFound, texts);
    }
    ReasonLbl->SetCaption(reason);
    ReasonLbl->SetVisible(!reason.empty());
    // Every text whole: the two lines under the table wrap within the frame,
    // and the dialog grows by the lines they take beyond one each.
    FormResize(this);
    // A label of three lines and 48 pixels adds 48 - 48 / 3 = 32, its height beyond the first
    // line. The FormResize before this is needed because it sets the widths that decide where the
    // lines break.
    int extra = 0;
    for (TLabel* label : {ReasonLbl, NrHarmonicsLabel, RMSLbl}) {
        const int lines = std::max<int>(1, static_cast<int>(label->ShownLines().size()));
        if (label->Visible()) extra += label->Height() - label->Height() / lines;
    }
    // If the layout did not set a size, the height is left alone here as well. The FormResize that
    // follows places the controls against the final height.
    if (ClientHeight() != 354 + extra && layout.Changed) SetClientHeight(354 + extra);
    FormResize(this);
    // A later activation now shows the same values and the same moment, until FormClose clears the
    // flag.
    bComputed = true;
}

void TTHDDlg::FormClose(TObject*, TCloseAction&) {
    // Showing the dialog again then computes the values and takes the moment afresh.
    bComputed = false;
}

void TTHDDlg::StringGrid1TopLeftChanged(TObject*) {
    // Column 0 is fixed, so 1 is the first column that can scroll, and putting it back undoes a
    // sideways scroll. The test also stops the event from being raised without end by its own
    // correction.
    if (StringGrid1->LeftCol() != 1) StringGrid1->SetLeftCol(1);
}

// Works from the bottom up: RMSLbl, NrHarmonicsLabel and ReasonLbl are stacked above the frame's
// lower edge, and the table gets the height that is left. The label widths are set before the
// heights are read, because wrapping changes a label's height.
void TTHDDlg::FormResize(TObject*) {
    Bevel1->SetWidth(ClientWidth() - 16);
    // With a client height of 354 and buttons of 25, the frame is 305 high and ends at 313, and
    // the buttons start at 321. That leaves 8 pixels above and below them.
    Bevel1->SetHeight(ClientHeight() - OKBtn->Height() - 24);
    OKBtn->SetTop(ClientHeight() - OKBtn->Height() - 8);
    PrintBtn->SetTop(OKBtn->Top());
    // The texts under the table wrap within the frame.
    for (TLabel* label : {ReasonLbl, NrHarmonicsLabel, RMSLbl})
        label->SetWidth(std::max(1, Bevel1->Left() + Bevel1->Width() - 8 - label->Left()));
    RMSLbl->SetTop(Bevel1->Top() + Bevel1->Height() - RMSLbl->Height() - 8);
    // A hidden label takes no room, so the texts above it move down.
    const int nrTop =
        NrHarmonicsLabel->Visible() ? RMSLbl->Top() - NrHarmonicsLabel->Height() : RMSLbl->Top();
    NrHarmonicsLabel->SetTop(nrTop);
    ReasonLbl->SetTop(nrTop - ReasonLbl->Height());
    const int below = ReasonLbl->Visible() ? ReasonLbl->Top() : nrTop;
    // The height is rounded down to whole rows of 19 pixels, plus 2, so that no row is cut
    // through. With the texts starting at 274 and the table at 95, 172 / 19 gives 9 rows and a
    // height of 173.
    StringGrid1->SetHeight(((below - StringGrid1->Top() - 7) / 19) * 19 + 2);
}

void TTHDDlg::WndProc(TMessage& Message) {
    // The flag is updated first, and the message then goes on to the form like the others.
    if (Message.Msg == WM_SPOOLERSTATUS) WMSpoolerStatus(Message);
    TForm::WndProc(Message);
}

void TTHDDlg::WMSpoolerStatus(TMessage& Message) {
    // The low word is the number of jobs left in the spooler, so the flag falls when it reaches
    // zero. PrintOnInstrumentPort packs its own count in the same way.
    bPrinting = LOWORD(static_cast<uintptr_t>(Message.LParam)) != 0;
}

// Copies the grid row by row with the column titles as row 0, as DrawThdDocument expects. Cells
// takes the column before the row.
std::vector<std::vector<std::string>> TTHDDlg::TableTexts() const {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < StringGrid1->RowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < StringGrid1->ColCount(); ++c)
            row.push_back(StringGrid1->Cells(c, r));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Gathers copies of what the page needs, so the drawing never has to read the dialog. Where
// settings or texts are absent, their fields keep their defaults.
TThdPrintTexts TTHDDlg::PrintTexts() const {
    const TThdSources s = Src();
    TThdPrintTexts t;
    if (s.AppSettings) {
        t.DefTexts = {s.AppSettings->strDefText1(), s.AppSettings->strDefText2(),
                      s.AppSettings->strDefText3()};
        t.Moment = FormatDateTimeStyled(s.AppSettings->wDateTimeFormatIndex(), MeasureMoment);
    }
    if (s.Settings) {
        const TCommentLines& c = s.Settings->sSpectrumComment();
        t.Comments = {c[1], c[2], c[3]};
    }
    if (s.Texts) {
        t.Title = s.Texts->AppTextAt(18382);
        t.ChannelText = s.Texts->AppTextAt(7540);
        t.MomentText = s.Texts->AppTextAt(4688);
        t.Note = s.Texts->AppTextAt(18937);
    }
    // Taken from the labels and not computed again, so the paper shows the same values as the
    // screen.
    t.FreqItem = FreqItemLbl->Caption();
    t.DistItem = DistItemLbl->Caption();
    for (int i = 1; i <= 4; ++i) {
        t.FreqLabels[i] = FreqLabels[i]->Caption();
        t.DistLabels[i] = DistLabels[i]->Caption();
    }
    // Turns ChannelColumn round: with channels 1 and 3 shown, column 1 leads to channel 1 and
    // column 2 to channel 3. Hidden channels have column 0 and are passed over.
    for (int c = 1; c <= 4; ++c)
        if (ChannelColumn[c] >= 1) t.ColumnChannel[ChannelColumn[c]] = c;
    // This is the instrument's channel count, not the number shown. It sets the spacing of the
    // value lines, and columns without a label stay blank.
    t.ChannelCount = ChannelCount();
    return t;
}

void TTHDDlg::PrintBtnClick(TObject*) {
    // The polling runs while the print dialog is open, stops for the print
    // and starts again at the end.
    TKX520* driver = Src().Driver;
    // The handler runs on every way out of this method, a cancelled dialog and an exception
    // included.
    TAtExit restart{[driver] {
        Quietly([driver] {
            if (driver) driver->StartMeasuring();
        });
    }};
    PrintThdTable();
}

// Shows the print dialog and picks one of two ways to print. The handlers run in the reverse of
// their order here: the preview button comes back first, then the information window is reset.
void TTHDDlg::PrintThdTable() {
    THardcopyDlg* dialog = HardcopyDlg;
    if (!dialog) return;
    // However the print ends, the information window is ready again.
    TAtExit reset{[] {
        Quietly([] {
            if (!TextInfoDlg) return;
            // Also when the print failed on its way.
            if (TextInfoDlg->Visible()) TextInfoDlg->Hide();
            TextInfoDlg->Memo1->Lines()->Clear();
            TextInfoDlg->OKBtn->SetVisible(true);
            TextInfoDlg->CancelBtn->SetVisible(true);
        });
    }};
    // A graphics print without a preview.
    dialog->bTextPrint = false;
    dialog->PreviewBtn->SetVisible(false);
    TAtExit preview{[dialog] { Quietly([dialog] { dialog->PreviewBtn->SetVisible(true); }); }};
    CenterFormOverControl(this, dialog);
    // A cancelled dialog leaves before the polling is stopped.
    if (dialog->ShowModal() != mrOk) return;
    TKX520* driver = Src().Driver;
    if (driver) driver->StopMeasuring();
    // The device to wait for comes from the fixed address table.
    const int port = dialog->DeterminePrinterPort();
    // The print has to be waited for only if the printer shares the port with the instrument. That
    // takes a port known by name, a driver and equal addresses; if one of them is missing, the
    // port is treated as another one.
    if (LptNameOfAddress(port) && driver && port == driver->nHardwareAddress())
        PrintOnInstrumentPort();
    else
        PrintOnOtherPort();
}

// Prints through the port the instrument is on, which is why the instrument is searched for only
// after the print. Two waits follow the drawing, first for an empty spooler and then for the port,
// and Cancel ends either of them. The search runs as this method returns, before PrintBtnClick
// starts the polling again.
void TTHDDlg::PrintOnInstrumentPort() {
    const TThdSources s = Src();
    const auto text = [&s](int offset) { return s.Texts ? s.Texts->AppTextAt(offset) : ""; };
    TTextInfoDlg* info = TextInfoDlg;
    // The instrument is searched for again however the print ends.
    TAtExit search{[this] {
        Quietly([this] {
            bPrinting = false;
            if (TKX520* d = Src().Driver) d->SearchInstrument();
        });
    }};
    PrepareInfo(text(3054), {text(4022), ""}, false, true);
    if (info) info->Show();
    // Set before the drawing, because spooler messages that clear it can arrive from then on.
    bPrinting = true;
    TPrinterSink sink;
    // A failed drawing leaves nothing to wait for. The window is still open at this point and is
    // hidden by the handler in PrintThdTable.
    if (!DrawThdPageOrReport(sink, PrintTexts(), TableTexts())) return;
    if (info) info->Memo1->Lines()->Add(text(4143));
    // The window is open without being modal, so Cancel is read from its ModalResult during the
    // waits.
    const auto cancelled = [info] { return info && info->ModalResult() == mrCancel; };
    TPrintWaitEnd end =
        WaitForPrinter([this] { return !bPrinting; }, PrintSpoolerWaitLimitMs,
                       [this] {
                           // The polled job count is sent as a spooler message, so WMSpoolerStatus
                           // handles it like one that comes from the system.
                           const int jobs = SpoolerJobsLeft();
                           Perform(WM_SPOOLERSTATUS, 0, MAKELPARAM(static_cast<uint16_t>(jobs), 0));
                       },
                       PrintSpoolerPollMs, cancelled);
    if (end == TPrintWaitEnd::Done) {
        if (info) {
            info->Memo1->Lines()->Add("");
            info->Memo1->Lines()->Add(text(4264));
        }
        const char* name = LptNameOfAddress(s.Driver ? s.Driver->nHardwareAddress() : 0);
        // An address without a name offers nothing to test, so the port then counts as released on
        // the first try.
        bool released = false;
        // The result replaces that of the first wait, so the message of success below needs both
        // waits to have ended as Done.
        end = WaitForPrinter(
            [&released] { return released; }, PrintPortWaitLimitMs,
            [this, name, &released] { released = !name || ConfirmPortReleased(name); },
            PrintPortRetryMs, cancelled);
    }
    bPrinting = false;
    if (info) {
        // The window is open without being modal, so it is hidden before it comes back as a modal
        // message with just an OK button.
        info->Hide();
        if (end == TPrintWaitEnd::Done)
            PrepareInfo(text(3054), {text(4385), text(4506), ""}, true, false);
        else
            PrepareInfo(text(3054), {PrintNotFinishedMessage, ""}, true, false);
        info->ShowModal();
        info->CancelBtn->SetVisible(true);
    }
}

// The printer is not on the instrument's port, so nothing waits for the spooler: the window closes
// once the document has been handed over. It shows neither OK nor Cancel meanwhile.
void TTHDDlg::PrintOnOtherPort() {
    const TThdSources s = Src();
    const auto text = [&s](int offset) { return s.Texts ? s.Texts->AppTextAt(offset) : ""; };
    TTextInfoDlg* info = TextInfoDlg;
    TAtExit close{[this, info] {
        Quietly([this, info] {
            bPrinting = false;
            if (info) info->Hide();
        });
    }};
    PrepareInfo(text(3175), {text(4022), ""}, false, false);
    if (info) info->Show();
    bPrinting = true;
    TPrinterSink sink;
    // The result is not needed, as the handler above clears the flag and hides the window either
    // way.
    DrawThdPageOrReport(sink, PrintTexts(), TableTexts());
}

// The dialog is made without an owner, so the unique_ptr alone frees it once ShowModal returns.
// Its values are computed while it is being shown, in FormActivate.
void ShowThdDialog(TForm* spectrum) {
    std::unique_ptr<TTHDDlg> dialog(Create<TTHDDlg>(nullptr));
    CenterFormOverControl(spectrum, dialog.get());
    dialog->ShowModal();
}

} // namespace kardeno
