// The harmonic-distortion table dialog: for every shown channel the
// fundamental frequency, the total harmonic distortion and the table of the
// harmonics, and the printed table.
//
// What the dialog shows and prints is worked out by plain functions: the
// layout per measure mode, the table's channel columns, the cell and label
// texts, and the page plan of the print (margins, column places, rows per
// page, one or two halves per page).
#pragma once

#include "core/global.h"
#include "instruments/shared/fft.h"
#include "platform/forms.h"
#include "platform/messages.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kardeno {

class TApplicationSettings;
class TBevel;
class TBitBtn;
class TCanvas;
class TKX520;
class TLabel;
class TLanguageTexts;
class TOwnSpeedButton;
class TSettings;
class TStringGrid;

// ------------------------------------------------------------ layout

struct TThdLayout {
    bool Changed = false; // false: mNone and mXY keep the dialog as it is
    int ClientWidth = 0;
    int TableColumns = 3;
    int TableWidth = 0;
    bool SecondLabels = true;
};
// The dialog's width, the table's columns (100 pixels each) and whether the
// second value labels show, by the number of channels the mode measures.
TThdLayout ThdLayoutFor(TMeasureMode mode);

// The table column (1 to 4) of each shown channel in channel order, 0 for
// channels not shown; visible holds bit c - 1 for channel c.
TBoundedArray<int, 1, 4> ThdChannelColumns(uint8_t visible, int channelCount);

// ------------------------------------------------------------ texts

// The fundamental's frequency with a prefix, a space before the unit and no
// digit finer than the spacing of the lines it is found on ("1.000 kHz" on
// lines of 3.05 Hz; six decimals without a spacing), as every frequency
// read-out of the spectrum (SpectrumFrequencyText).
std::string ThdFrequencyText(double frequency, double lineSpacing = 0);

struct TThdTexts {
    std::string NotComputable = "---"; // 28816
    std::string DecibelUnit = " dB";   // 6610
    std::string PercentUnit = "%";     // 5237
};
// The distortion label: the not-computable text, the value in dB (3
// decimals, never an SI prefix) or in percent (2 decimals).
std::string ThdDistortionText(bool valid, double value, TTHDPresentationType presentation,
                              const TThdTexts& texts);

// One harmonic's cell: the not-computable text for a row not measured apart
// from its neighbours; in percent presentation the fundamental's amplitude
// with the channel's unit, the others as percent of it; else on a
// logarithmic axis the level in dB (2 decimals, no prefix; "----- dB" for
// nothing), else volts.
std::string ThdHarmonicText(int h, double amplitude, double fundamental,
                            TTHDPresentationType presentation, bool logarithmic,
                            const std::string& unit, bool separable = true,
                            const std::string& notComputable = "---");

// The harmonics the table includes, below half the sample frequency: for
// every channel alike one range ("Harmonics 2 to 4 included"), else each
// channel's highest with its name ("Harmonics 2 to 4 (Ch1), 9 (Ch2)
// included"). Channels without a harmonic below half the sample frequency
// are left out; none at all gives "". before and after are texts 19159 and
// 19270, channelText 7540 with "#" for the channel number.
struct TThdIncluded {
    int Channel = 1;
    int Highest = 0; // the highest harmonic row
};
std::string ThdIncludedText(const std::vector<TThdIncluded>& channels, const std::string& before,
                            const std::string& after, const std::string& channelText);

// The moment label of the print: the text without its first character, up
// to the next double quote.
std::string ThdMomentLabel(const std::string& text);

// Why distortions read as not computable, one line per reason with the
// channels it holds for ("Ch1, Ch2: more lines needed"). A channel never
// measured, or silent, has no signal; without an instrument that is the
// reason given. The channel text carries "#" for the channel number.
struct TThdReasonTexts {
    std::string Channel;      // 7540
    std::string NoInstrument; // 7726
    std::string NoSignal;
    std::string DcLargest;
    std::string TooHigh;
    std::string TooFewLines; // 42791
    std::string NoHarmonics;
};
struct TThdChannelFailure {
    int Channel = 1;
    TThdFailure Failure = TThdFailure::None;
};
std::string ThdReasonText(const std::vector<TThdChannelFailure>& failed, bool instrument,
                          const TThdReasonTexts& texts);

// ------------------------------------------------------------ page plan

struct TThdPagePlan {
    int Margin = 0; // page width x 0.095
    int Right = 0;  // page width - margin
    int Top = 0;    // page height - bottom: the header starts below it
    int Bottom = 0; // page height x 0.95
    int RowsPerPage = 1;
    bool TwoColumns = false;
    int Pages = 0;
    // Where table column c (0 to 5) prints: six columns between the margins.
    int ColumnX(int c) const { return Margin + (c * (Right - Margin)) / 6; }
};

// The page's margins (left and right, top and bottom) and bottom limit.
TThdPagePlan PlanThdPage(int pageWidth, int pageHeight);
// Rows per page (at least 1), the two halves when the data rows do not fit
// one column of a table of at most 3 columns, and the page count.
void PlanThdRows(TThdPagePlan& plan, int rowsPerPage, int tableRows, int tableColumns);
// Rows per page from the space below the table header: trunc((bottom - y) /
// (1.2 x H)).
int ThdRowsPerPage(int bottom, int y, int textHeight);
// The data row printed on page p, line t (both from 1), in half 0 or 1; 0
// when there is none.
int ThdRowAt(const TThdPagePlan& plan, int page, int line, int half, int tableRows);

// ------------------------------------------------------------ the printed page

// What a printed table shows besides the table itself.
struct TThdPrintTexts {
    std::array<std::string, 3> DefTexts; // the program's three header lines
    std::array<std::string, 3> Comments; // the spectrum analyzer's comment lines
    std::string Title;                   // 18382
    std::string FreqItem, DistItem;      // the row titles
    TBoundedArray<std::string, 1, 4> FreqLabels, DistLabels;
    TBoundedArray<int, 1, 4> ColumnChannel{}; // the channel shown in each column
    std::string ChannelText;                  // 7540, "#" the channel
    std::string MomentText;                   // 4688
    std::string Moment;                       // the measuring moment as text
    std::string Note;                         // 18937
    int ChannelCount = 2;
};

// Where the pages go: a printer, or a recording canvas in tests.
class TThdPageSink {
public:
    virtual ~TThdPageSink() = default;
    virtual TCanvas* Canvas() = 0;
    virtual int PageWidth() = 0;
    virtual int PageHeight() = 0;
    virtual void BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    // Ends a document that failed on its way, leaving nothing of it.
    virtual void Abort() {}
    // Page p starts (the information window shows it).
    virtual void PageStarted(int page) { (void)page; }
};

// The whole print: header block, title, the frequency, distortion, moment
// and note lines on the first page, then the table over as many pages as it
// needs, with the header block and the table header again on every page.
// table holds the rows (row 0 the column titles) of the dialog's table.
// Returns the page plan used.
TThdPagePlan DrawThdPage(TThdPageSink& sink, const TThdPrintTexts& texts,
                         const std::vector<std::vector<std::string>>& table);
// DrawThdPage with a print that fails told in one message
// (ReportPrintFailure); false then, and nothing of the document is left.
bool DrawThdPageOrReport(TThdPageSink& sink, const TThdPrintTexts& texts,
                         const std::vector<std::vector<std::string>>& table);

// ------------------------------------------------------------ the dialog

// Where the dialog takes the live settings, the driver and the texts from;
// missing ones come from the launcher.
struct TThdSources {
    TSettings* Settings = nullptr;
    TApplicationSettings* AppSettings = nullptr;
    TKX520* Driver = nullptr;
    const TLanguageTexts* Texts = nullptr;
};

class TTHDDlg : public TForm {
public:
    explicit TTHDDlg(TComponent* AOwner);
    const char* ClassName() const override { return "TTHDDlg"; }

    void FormCreate(TObject* Sender);
    void ApplyLanguageTexts();
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormResize(TObject* Sender);
    void StringGrid1TopLeftChanged(TObject* Sender);
    void PrintBtnClick(TObject* Sender);
    void PrintThdTable();
    void WMSpoolerStatus(TMessage& Message);
    void WndProc(TMessage& Message) override;

    // The dialog's table as rows of texts.
    std::vector<std::vector<std::string>> TableTexts() const;
    // The texts of the print.
    TThdPrintTexts PrintTexts() const;

    TBevel* Bevel1;
    TLabel* TitleLabel;
    TLabel* FreqItemLbl;
    TLabel* DistItemLbl;
    TBoundedArray<TLabel*, 1, 4> FreqLabels{};
    TBoundedArray<TLabel*, 1, 4> DistLabels{};
    TLabel* NrHarmonicsLabel;
    TLabel* RMSLbl;
    // Over the two lines below the table, shown only when a channel's
    // distortion needs more lines: those channels and the reason.
    TLabel* ReasonLbl;
    TOwnSpeedButton* PrintBtn;
    TBitBtn* OKBtn;
    TStringGrid* StringGrid1;

    TBoundedArray<int, 1, 4> ChannelColumn{};
    // The channels whose spectrum shows (bit c - 1); by default those of the
    // measure mode.
    int VisibleChannels = -1;
    bool bComputed = false;
    bool bPrinting = false;
    TDateTime MeasureMoment = 0;
    TThdSources Sources;

protected:
    // Test seams: the port check and whether the system has printers.
    virtual bool ConfirmPortReleased(const std::string& portName);
    virtual bool PrintersPresent() const;

private:
    TThdSources Src() const;
    int ChannelCount() const;
    void PrintOnInstrumentPort();
    void PrintOnOtherPort();
};

// The spectrum window's THD button: a new dialog centred over the window,
// shown modally and released.
void ShowThdDialog(TForm* spectrum);

} // namespace kardeno
