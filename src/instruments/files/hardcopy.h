// Hard copies of the instrument windows: one page model for the printer, the
// print preview and window images. The page's short side is 500 units; one
// factor p turns units into device pixels on both axes. The plain functions
// (page set-up, fractions, trace columns) work without a canvas; the drawing
// routines draw into the page they set up.
#pragma once

#include "core/global.h"
#include "instruments/shared/samplespan.h"
#include "platform/graphics.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kardeno {

class TBitmap;
class TMetafile;
class TWinControl;

// Window codes of the page (TDeviceType ordinals).
constexpr uint8_t HardCopyScope = 1;
constexpr uint8_t HardCopyTrans = 3;
constexpr uint8_t HardCopySpectrum = 4;

class TCompleteDisplay;
class TForm;
class TLabel;
class TPanel;
class TScopeReadoutBar;
class TStringGrid;

// What the page reads of the instrument window it prints (code 1
// oscilloscope, 2 voltmeter, 3 recorder, 4 spectrum analyzer; any other the
// oscilloscope). A window that is not there leaves every member null.
struct THardCopyWindow {
    TForm* Window = nullptr;
    TCompleteDisplay* Display = nullptr;
    TScopeReadoutBar* ReadoutBar = nullptr;
    TPanel* HintBar = nullptr;
    // The values window's grid and channel (the spectrum's nChannel, the
    // others' ActiveChannel); no channel without a values window.
    TStringGrid* ValuesGrid = nullptr;
    bool bValuesWindow = false;
    int ValuesChannel = 1;
    // The measuring cursors each grid row's value belongs to (LeftCursorRow,
    // RightCursorRow, both for a difference of the two; none for a value of
    // neither, such as one measured between them); rows past its end belong
    // to neither.
    std::vector<uint8_t> ValuesRowCursors;
    // The recorder: the length of the record it shows (which a length set
    // for the next record leaves as it is); 0 for the live settings'.
    int32_t RecordLength = 0;
    // The spectrum analyzer's unit labels and the alignment of its dB traces.
    TBoundedArray<TLabel*, 1, 4> UnitLabels{};
    TBoundedArray<Extended, 1, 8> DisplayAlignOffset{};
};
constexpr uint8_t LeftCursorRow = 1;
constexpr uint8_t RightCursorRow = 2;
// The program's own windows, read above them
// (src/instruments/commands/hardcopywindows.cpp).
THardCopyWindow HardCopyWindowOf(int code);

// The page state, kept between pages.
struct THardCopyLayout {
    uint8_t WindowCode = 0;
    int32_t PageWidth = 0;  // W, units
    int32_t PageHeight = 0; // H, units
    int32_t PlotLeft = 0;   // units
    int32_t PlotTop = 0;
    int32_t PlotWidth = 0;
    int32_t PlotHeight = 0;
    int32_t GraticuleLeft = 0; // pixels, set by DrawHardCopyGrid
    int32_t GraticuleWidth = 0;
    int32_t GraticuleTop = 0;
    int32_t GraticuleHeight = 0;
    double LeftFraction = 0; // of W
    double TopFraction = 0.14;
    double RightFraction = 0;
    double BottomFraction = 0.86;
    TBoundedArray<double, 1, 4> AxisFraction{};
    TBoundedArray<double, 1, 4> TrigSymbolFraction{};
};

extern THardCopyLayout HardCopyLayout;

// The companions of the page state.
struct THardCopyPage {
    int32_t DeviceWidth = 0; // pixels
    int32_t DeviceHeight = 0;
    double p = 1; // pixels per unit
    uint8_t CurrentCode = 0;
    int32_t TimeCursor1 = -1; // page x, -1 when the cursor's sample is not met
    int32_t TimeCursor2 = -1;
    int32_t LegendOffset = 0;
};

extern THardCopyPage HardCopyPage;

// ------------------------------------------------------------ plain functions

// Every page value that becomes an integer goes through here: NaN gives 0,
// values beyond the Int32 limits the limit, the rest rounds half to even.
int32_t PageRound(long double value);
// The same, truncating towards zero.
int32_t PageTrunc(long double value);

// Geometry for a device of w x h pixels: landscape when w > h, else
// portrait. Stores code, device size and p; the legend offset becomes 0.
void SetUpHardCopyPage(THardCopyLayout& layout, THardCopyPage& page, uint8_t code, int32_t w,
                       int32_t h);
// The printer's correction of W for unequal resolutions.
void CorrectHardCopyForPrinter(THardCopyLayout& layout, const THardCopyPage& page, int32_t dpiX,
                               int32_t dpiY);

// Column width c of one vertical-axis column, as a fraction of W.
double HardCopyColumnWidth(uint8_t code);
// Left, right, axis and trigger-symbol fractions for a measure mode;
// mNone leaves them as they are. Top and bottom become 0.14 and 0.86.
void SetHardCopyFractions(THardCopyLayout& layout, TMeasureMode mode, uint8_t code);

// The nominal font size for a screen or bitmap of the given height and
// divisor, clamped into 1 .. 72.
int HardCopyNominalFontSize(int32_t deviceHeight, int divisor);
// The divisor of a window image's size kind.
int HardCopyBitmapDivisor(uint8_t sizeKind);

// Whether the page draws a math trace in this mode.
bool HardCopyDrawsMath(TMathMode mode);

// The interpolation used with fewer than one sample per column: itStep,
// itLinear and itQuadratic as given; any other follows the window's screen.
TInterpolationType HardCopyInterpolation(TInterpolationType type, uint8_t code);

// The column buffer for a graticule gw pixels wide, numbered from 1 (entry 0
// unused): at least 40,000 entries.
std::vector<int32_t> NewColumnBuffer(int32_t gw);

// Scale of one sample source: offset of code v = rnd(k x ((32768 - v) - c)).
struct TTraceScale {
    long double k = 0;
    long double c = 0;
};
TTraceScale TraceScale(int32_t gh, long double gain, long double offset, long double sensitivity,
                       bool invert);

// What one trace's column computation reads.
struct TTraceColumnInput {
    std::span<const uint16_t> Samples; // the record (at most 132,001 used)
    TTraceScale Scale;
    TSampleSpan Span; // the positions of Samples that hold samples
    // Math: channel 2's record and scale, and the mode.
    std::span<const uint16_t> Samples2;
    TTraceScale Scale2;
    TSampleSpan Span2;
    TMathMode MathMode = mmNone;
    bool Math = false;
    uint8_t Code = HardCopyScope;
    int32_t gl = 0;
    int32_t gw = 0;
    int32_t gh = 0;
    long double RecordLength = 0; // measured
    long double HorGain = 1;
    int32_t HorOffset = 0;
    TInterpolationType Interpolation = itStep;
    int32_t Cursor1 = 0; // sample positions (counted from 1)
    int32_t Cursor2 = 0;
    // The sample indices from here on hold no sample (a recorder record's
    // unrecorded rest, or past its end): the spans end before it.
    int64_t MeasuredEnd = INT64_MAX;
};

// Fills columns 1 .. gw - 1 (entries 2x - 1 and 2x) and the time-cursor
// positions (-1 when not met). A column without samples (outside Span, or for
// the math trace outside either span) or one that begins at or after
// MeasuredEnd gets NoTraceColumn (components/graph.h) as its first entry and
// is not drawn.
void ComputeColumns(const TTraceColumnInput& in, std::vector<int32_t>& columns, int32_t& cursor1,
                    int32_t& cursor2);

struct TSpectrumColumnInput {
    std::span<const int32_t> Values; // bins from 0 (at most 131,072 used)
    long double Gain = 1;            // spectrum gain
    long double Offset = 0;          // per-trace offset
    long double Sensitivity = 1;
    long double ScaleFactor = 1; // reference scaling
    int32_t gl = 0;
    int32_t gw = 0;
    int32_t gh = 0;
    long double BinCount = 0;
    long double HorGain = 1;
    int32_t HorOffset = 0;
    TInterpolationType Interpolation = itStep;
    int32_t Cursor1 = 0;
    int32_t Cursor2 = 0;
};

// Fills columns 1 .. gw and the time-cursor positions.
void ComputeSpectrumColumnValues(const TSpectrumColumnInput& in, std::vector<int32_t>& columns,
                                 int32_t& cursor1, int32_t& cursor2);

// ------------------------------------------------------------ drawing

// Prints the page of window code on the current printer (preview false; the
// page the preview took when there is one, see TakeHardCopyPage) or takes
// it and shows it in the print preview (preview true). A page printed into a
// PDF file is reported in the status line of the window.
void PrintHardCopy(int code, bool preview);
// PrintHardCopy(code, false), with a print that fails told in one message
// (ReportPrintFailure); false then, and no file or job is left.
bool PrintHardCopyOrReport(int code);
// The status line of the window of code (the oscilloscope's for codes other
// than 3 and 4) tells where the page was written.
void ShowPrintedFile(int code, const std::string& fileName);
std::string PrintedFileText(const std::string& fileName);
// The sheet a page is printed on: the area the page is laid out on (the
// printable area of the selected printer in its set-up orientation, less a
// band of 1/36 inch at the right and the bottom, which a printer or a PDF
// viewer may not show), the band and the printer's resolution.
struct THardCopySheet {
    int32_t Width = 0; // device pixels
    int32_t Height = 0;
    int32_t BandX = 0;
    int32_t BandY = 0;
    int32_t DpiX = 600;
    int32_t DpiY = 600;
    friend bool operator==(const THardCopySheet&, const THardCopySheet&) = default;
};
THardCopySheet PrintedHardCopySheet();
// The whole sheet of the selected printer in device pixels, and where its
// printable area (the sheet of the page with its band) lies on it.
struct TPreviewSheet {
    int32_t Width = 0, Height = 0;
    int32_t OffsetX = 0, OffsetY = 0;
    int32_t AreaWidth = 0, AreaHeight = 0;
};
TPreviewSheet PreviewSheetOf(const THardCopySheet& sheet);
// The printable area on a preview of w x h pixels of the whole sheet.
TRect PreviewPageArea(const TPreviewSheet& whole, int32_t w, int32_t h);
// Where the page of the sheet lies on that preview: the printable area less
// the band the printer keeps free at its right and bottom.
TRect PreviewPageRect(const TPreviewSheet& whole, const THardCopySheet& sheet, int32_t w,
                      int32_t h);
// The page font's size on paper, in points.
constexpr int HardCopyPrintFontSize = 8;
// Lays the page of code out for the sheet and gives the canvas the page font
// (its resolution the sheet's): the page as it prints.
void SetUpPrintedHardCopyPage(TCanvas* canvas, uint8_t code, const THardCopySheet& sheet);

// ------------------------------------------------------------ the taken page

// The page the print preview shows, and that a print of the same window
// sends while it is kept: taken once, when the preview opens, from the
// window's records as they stand then, laid out for the selected printer's
// sheet as it prints. Later records, repaints and resizes of the preview
// change nothing on it; a print on another sheet draws the page anew.
void TakeHardCopyPage(uint8_t code);
// A page of code is kept, taken for the sheet the printer has now.
bool HardCopyPageTaken(uint8_t code);
// The window of the kept page (0 for none) and the page.
uint8_t TakenHardCopyCode();
const TMetafile& TakenHardCopyPage();
void DropTakenHardCopyPage();
// The preview's paint box laid out for the kept page's sheet and cleared,
// and the kept page drawn in its printable area, scaled.
void PaintTakenHardCopyPage();
// The printer path of PrintHardCopy with the page drawn by draw: the
// printer's orientation and printable area, page set-up, one job titled app
// text 4627. When draw raises, the job is
// aborted (no output), the canvas's pen, font and brush are restored and the
// exception goes on to the caller.
void PrintHardCopyPage(uint8_t code, const std::function<void(TCanvas*)>& draw);
// Draws the page of window code into the bitmap, fonts by size kind.
void RenderHardCopyToBitmap(uint8_t code, TBitmap* bitmap, uint8_t sizeKind);
// Draws the page described by the page state.
void DrawHardCopy(TCanvas* canvas);
// Draws the frame again (closed on all four sides) and clears what lies
// beyond its right and bottom edges; the last step of DrawHardCopy.
void CloseHardCopyFrame(TCanvas* canvas);

void DrawHardCopyFrame(TCanvas* canvas);
void DrawHardCopyGrid(TCanvas* canvas);
void DrawHardCopyVertAxis(TCanvas* canvas, int channel, double axisFraction);
void DrawHardCopyHorAxis(TCanvas* canvas);
void DrawHardCopyTrigSymbol(TCanvas* canvas, int channel, double fraction);
// Into the page's column buffer (kinds 1..4 channels, 5..8 references, 9 math).
void ComputeTraceColumns(int kind);
void ComputeSpectrumColumns(int kind);

// ------------------------------------------------------------ annotations

// Trace kinds: 1..4 channels, 5..8 references, 9 math. Marker kinds follow
// them: plus, square, triangle up, circle, diagonal cross, diamond, triangle
// down, twelve-point star, pentagon.

// What a marker draws with the canvas's current pen: line pairs (Lines, each
// two points a MoveTo/LineTo), a closed polygon, or an ellipse in Box under a
// clear brush.
struct TMarkerOutline {
    enum TKind { None, Lines, Polygon, Ellipse } Kind = None;
    std::vector<TPoint> Points;
    TRect Box;
};
TMarkerOutline MarkerOutline(int kind, TPoint centre, int32_t s);
// The size unit of a marker kind on a graticule gh pixels high: gh div 200
// for square, circle and diagonal cross, gh div 160 for the others.
int32_t MarkerSize(int kind, int32_t gh);

// Whether a cursor at a sample position (counted from 1) stands in the page's
// view of a record: from sample offset over length / gain samples. A gain of
// 0 shows every cursor.
bool CursorInView(int32_t position, long double offset, long double length, long double gain);
// Whether the values panel prints a grid row: not when it belongs to a
// cursor outside the view.
bool ValuesRowPrinted(const std::vector<uint8_t>& rowCursors, int row, bool leftInView,
                      bool rightInView);

// The dashes of a trace on the page: the references (kinds 5 to 8) are drawn
// in dashes of 6 units with gaps of 3 (at least 2 and 1 pixels), so that they
// differ from the live traces without colour; every other kind is whole.
// Column i (from 1) is drawn when Drawn(i).
struct TTraceDashes {
    int32_t On = 0; // 0: whole
    int32_t Off = 0;
    bool Drawn(int32_t column) const { return On <= 0 || (column - 1) % (On + Off) < On; }
};
TTraceDashes TraceDashes(int kind, double p);

// The legend entry of a kind: prefix (" " with symbols, "-" without) and the
// nine-character text, cut to 15 characters; empty with symbols on, colour
// off and a measurement in XY. mathSlot is the math read-out (empty for the
// spectrum).
std::string LegendText(int kind, bool xy, bool symbols, bool colour, const std::string& mathSlot);
// Where an entry is written: the graticule's left edge plus the offset, a
// little more than four text lines below the graticule's bottom.
TPoint LegendPosition(const THardCopyLayout& layout, double p, int32_t offset, int32_t textHeight);

// value kept within [low, high]; clamped is set when it had to move.
int32_t ClampToRange(int32_t value, int32_t low, int32_t high, bool& clamped);
// The part of a..b inside clip (edges included): false when both ends lie
// outside (nothing drawn); else each outside end moved onto the edge it lies
// beyond.
bool ClipSegment(TPoint& a, TPoint& b, const TRect& clip);

// A memo's box on the page: x, y the corner, w, h the measured text block
// (widest line and lines x line height) before the shape's scaling. A box
// reaching past the clip rectangle is moved inside it, so that its text
// prints whole; one wider or higher than the clip rectangle stays and is
// clamped to it (drawn as a plain rectangle of the clamped corners).
struct TMemoBox {
    int32_t x = 0, y = 0, w = 0, h = 0; // scaled, moved inside where it fits
    TRect Clamped;                      // corners clamped to the clip rectangle
    bool bClamped = false;
};
TMemoBox MemoBoxFor(int shape, int32_t x, int32_t y, int32_t textWidth, int32_t textHeight,
                    const TRect& clip);
// The middle of a box side (spLeft, spTop, spRight, spBottom); other values
// give the corner.
TPoint MemoSideMiddle(int startPoint, int32_t x, int32_t y, int32_t w, int32_t h);
// A filled arrow head with its tip at end, its base k either side of the
// line: lh / 2 back along an oblique line, k back along a level one.
std::array<TPoint, 3> ArrowHead(TPoint start, TPoint end, int32_t k, int32_t lh);

// The record bar between L and R at T, th high.
struct TRecordBarGeometry {
    int32_t L = 0, T = 0, R = 0, th = 0;
    int32_t bw = 0;        // R - L
    int32_t m = 0;         // end block width
    bool bVisible = false; // a record length and gain to show
    int32_t VisibleLeft = 0;
    int32_t VisibleWidth = 0;
};
TRecordBarGeometry RecordBarGeometry(int32_t L, int32_t T, int32_t R, int32_t th,
                                     long double offset, long double length, long double gain);
// The x of a sample of a record of length on the bar (L + m for length 0).
int32_t RecordBarX(const TRecordBarGeometry& bar, long double sample, long double length);

// The footer line: the product text and model, the caption and serial number
// for the instrument types that carry one, or the fixed word for the others.
// The title (app0) is left out when the name and version (app31) begin with
// it, so that the program is named once.
std::string HardCopyFooterText(const std::string& app0, const std::string& model,
                               const std::string& app31, const std::string& serialCaption,
                               bool instrumentFound, uint8_t instrumentType, uint32_t serial);
// The fixed footer of other instrument types with a serial number.
inline constexpr const char* HardCopyFixedFooter = "Kardeno";

// The data file's line of a page: the path as it fits into room (width
// measures a text), its leading folders giving way first behind an
// ellipsis, so that the file name stays whole; only a file name wider than
// room alone loses its start as well.
std::string PathWithin(const std::string& path, int32_t room,
                       const std::function<int32_t(const std::string&)>& width);

// Legends, trace drawing, markers and annotations.
void DrawRecordBar(TCanvas* canvas, int32_t leftX, int32_t y, int32_t rightX);
void DrawTraceLegend(TCanvas* canvas, int kind);
int32_t DrawTraceColumns(TCanvas* canvas, int kind);
TPoint DrawXYLiveTrace(TCanvas* canvas);
TPoint DrawXYReferenceTrace(TCanvas* canvas);
void DrawValuesPanel(TCanvas* canvas);
void DrawHorizontalCursors(TCanvas* canvas);
void DrawCommentMemos(TCanvas* canvas);
void DrawHardCopyFooter(TCanvas* canvas);
void DrawClippedLine(TCanvas* canvas, TPoint start, TPoint end, TColor colour, const TRect& clip);

void DrawPlusMarker(TCanvas* canvas, TPoint at);
void DrawSquareMarker(TCanvas* canvas, TPoint at);
void DrawTriangleUpMarker(TCanvas* canvas, TPoint at);
void DrawCircleMarker(TCanvas* canvas, TPoint at);
void DrawCrossMarker(TCanvas* canvas, TPoint at);
void DrawDiamondMarker(TCanvas* canvas, TPoint at);
void DrawTriangleDownMarker(TCanvas* canvas, TPoint at);
void DrawStarMarker(TCanvas* canvas, TPoint at);
void DrawPentagonMarker(TCanvas* canvas, TPoint at);
// The marker of a trace kind (1..9); others draw nothing.
void DrawMarker(TCanvas* canvas, int kind, TPoint at);

// The page's column buffer (valid while DrawHardCopy runs, and after
// ComputeTraceColumns / ComputeSpectrumColumns outside it).
std::vector<int32_t>& HardCopyColumns();

// ------------------------------------------------------------ window images

// Image kinds: 0 the window's client area as shown, 1 to 3 the hard-copy page
// at 634 x 483, 1267 x 965 and 1900 x 1447 pixels.
constexpr uint8_t ImageKindScreen = 0;

// The kind of the save-image dialog's image-type item: 0 -> 0, 1 -> 3,
// 2 -> 2, 3 -> 1, any other -> 0.
uint8_t ImageKindOfChoice(int imageTypeIndex);
// The page size of kinds 1 to 3; 0 x 0 for the screen copy (the window's
// client size) and any other kind.
TSize ImageKindSize(uint8_t kind);

enum class TImageWriter { None, Bitmap, Jpeg, Gif };
// The writer of a file by its lower-cased extension: containing "bmp", else
// "jpg", else "gif"; None for any other.
TImageWriter ImageWriterOfFile(const std::string& fileName);

// The grey of a colour (system colours resolved):
// v = (77 red + 150 green + 29 blue) >> 8, as RGB(v, v, v).
TColor ColorToGray(TColor colour);
// Every pixel replaced by its grey, row by row.
void MakeBitmapGray(TBitmap* bitmap);

// The writers of a window image; without colour the BMP and GIF are made
// grey first (with ColorToGray), the JPEG is a grayscale JPEG (quality 90,
// baseline). Each writes a temporary file beside the target and renames it
// into place; false when the write fails (nothing is left behind).
bool SaveBitmapFile(TBitmap* bitmap, const std::string& fileName, bool colour);
bool SaveJpegFile(TBitmap* bitmap, const std::string& fileName, bool colour);
bool SaveGifFile(TBitmap* bitmap, const std::string& fileName, bool colour);

// The image of window code (1 oscilloscope, 2 voltmeter, 3 recorder,
// 4 spectrum; others as the oscilloscope) as kind, written by the file's
// extension. The colour option of the hard copy is the colour flag while the
// image is made and has its old value again afterwards, failures included. A
// failure to build the image, or to write it (the file and why), is told in
// one message in the program's words.
void MakeWindowImage(int code, uint8_t kind, const std::string& fileName, bool colour);
// Asks with the save-image dialog (made for this one use, centred over the
// window) and makes the image; the voltmeter's is always a screen copy.
void SaveWindowAsImage(int code);

// Where the images come from: the instrument window of a code (the
// program's windows when not set) and the page renderer
// (RenderHardCopyToBitmap when not set). Tests replace them.
struct TWindowImageSources {
    std::function<TWinControl*(int code)> Window;
    std::function<void(uint8_t code, TBitmap* bitmap, uint8_t kind)> Render;
};
TWindowImageSources& WindowImageSources();

} // namespace kardeno
