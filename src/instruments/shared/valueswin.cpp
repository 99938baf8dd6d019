/*
 * Builds and runs a floating window that shows one channel's measurements in a grid, and reads and
 * writes its settings sections. A frame class supplies caption strip, dragging, roll-up and
 * layout; the derived window adds menu, channel buttons and four channel records. Menu handlers
 * change the record ActiveChannel picks, fit the grid's rows or columns to it, lay the window out
 * and recalculate. CalculateValues gathers settings, sample buffers and cursors, has
 * CalculateValueCells fill the grid and takes the cursors back. One grid serves the four channels,
 * so its shape is saved before a channel switch and restored after it.
 */
#include "instruments/shared/valueswin.h"

#include "components/commemo.h"
#include "components/speedbtn.h"
#include "core/appset.h"
#include "core/langdef.h"
#include "core/services.h"
#include "core/settings.h"
#include "dialogs/numinput.h"
#include "driver/adkx520.h"
#include "instruments/shared/peers.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/grids.h"
#include "platform/inifiles.h"
#include "platform/scopeexit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace kardeno {

// ------------------------------------------------------------ settings sections

namespace {

// The keys of the cursor items in a channel section. Key i belongs to bItems[i] in both the writer
// and the reader, so the order must stay in step with that array. A changed spelling would make
// stored files fall back to the default for that item.
constexpr std::array<std::string_view, 15> kItemKeys{
    "Rise time left",       "Rise time right",        "Sample time left",
    "Sample time right",    "Sample time difference", "Cursor frequency",
    "Voltage left",         "Voltage right",          "Voltage difference",
    "Slew rate left",       "Slew rate right",        "Phase difference degrees",
    "Phase difference rad", "Phase difference cos",   "PulseCount"};

// Word i names the style at position i of kStyles; ValuesFontStyleText walks both arrays with one
// index, so they must change together.
constexpr std::array<std::string_view, 4> kStyleWords{"BOLD", "ITALIC", "UNDERLINE", "STRIKEOUT"};
constexpr std::array<TFontStyle, 4> kStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut};

// Reads the flag as a number: 0 is false, any other number is true, and a missing key gives def.
bool ReadFlag(const TCustomIniFile& ini, const std::string& s, std::string_view key, bool def) {
    return ini.ReadInteger(s, key, def ? 1 : 0) != 0;
}

// At most n characters of a UTF-8 text.
std::string Utf8Left(std::string_view text, size_t n) {
    size_t i = 0;
    for (size_t count = 0; i < text.size(); ++count) {
        if (count == n) break;
        ++i;
        // Bytes whose top two bits are 10 continue the character before them, so they are stepped
        // over without being counted. For a two-byte character followed by "m" and n = 1, i ends
        // at 2 and the cut falls between the characters, not inside the first one.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return std::string(text.substr(0, i));
}
} // namespace

// Puts a blank before each word, so bold and italic give " BOLD ITALIC" and a plain font gives an
// empty text.
std::string ValuesFontStyleText(TFontStyles style) {
    std::string text;
    for (size_t i = 0; i < kStyles.size(); ++i)
        if (style.Contains(kStyles[i])) text += " " + std::string(kStyleWords[i]);
    return text;
}

TFontStyles FontStyleOfText(std::string_view text) {
    return ParseFontStyle(text);
}

// Sets its four keys in place, without erasing the section first as the channel writer does.
void WriteValuesCommonSettings(TCustomIniFile& ini, const std::string& section,
                               const TValuesCommonSettings& common) {
    ini.WriteInteger(section, "Active channel", common.ActiveChannel);
    ini.WriteBool(section, "Full window", common.bFullWindow);
    ini.WriteInteger(section, "Left", common.Left);
    ini.WriteInteger(section, "Top", common.Top);
}

// A missing section gives channel 1, the full window and the place 0, 0. The channel number is
// returned as read; ReadIniSettings tests its range before it uses it as an index.
TValuesCommonSettings ReadValuesCommonSettings(const TCustomIniFile& ini,
                                               const std::string& section) {
    TValuesCommonSettings c;
    c.ActiveChannel = ini.ReadInteger(section, "Active channel", 1);
    c.bFullWindow = ReadFlag(ini, section, "Full window", true);
    c.Left = ini.ReadInteger(section, "Left", 0);
    c.Top = ini.ReadInteger(section, "Top", 0);
    return c;
}

void WriteValuesChannelSettings(TCustomIniFile& ini, const std::string& section,
                                const TValuesChannelSettings& c) {
    // The section is emptied first, so that keys from an earlier save which are not written below
    // do not stay behind.
    ini.EraseSection(section);
    for (int i = 0; i < kVoltmeterItemCount; ++i)
        ini.WriteBool(section, ValuesWindowMeasurementKeys[static_cast<size_t>(i)],
                      c.bVoltmeter[static_cast<size_t>(i)]);
    for (size_t i = 0; i < kItemKeys.size(); ++i)
        ini.WriteBool(section, kItemKeys[i], c.bItems[i]);
    ini.WriteBool(section, "Show measurement name", c.bShowName);
    ini.WriteBool(section, "Show measurement", c.bShowValue);
    ini.WriteBool(section, "Show measurement unit", c.bShowUnit);
    ini.WriteBool(section, "Calculate values", c.bCalculate);
    ini.WriteBool(section, "Auto correcting cursors", c.bAutoCorrectPoints);
    ini.WriteBool(section, "Auto tracking cursors", c.bAutoTrackingCursor);
    // The impedance is stored as text, because the other numbers here are written as integers and
    // it can be a fraction. The reader asks for this same key spelling, so the two must change
    // together or stored values are no longer found.
    ini.WriteString(section, "Impendance", FloatToStr(c.rImpedance));
    ini.WriteInteger(section, "Background color", c.clBackground);
    ini.WriteString(section, "Font name", c.FontName);
    ini.WriteInteger(section, "Font color", c.FontColor);
    ini.WriteString(section, "Font style", ValuesFontStyleText(c.FontStyle));
    ini.WriteInteger(section, "Font size", c.FontSize);
}

// Builds a channel's settings with a default for each missing key. The font size default comes
// from the caller, which passes the scaled size; the others are given here or by the settings
// type.
TValuesChannelSettings ReadValuesChannelSettings(const TCustomIniFile& ini,
                                                 const std::string& section, int32_t fontSize) {
    TValuesChannelSettings c;
    for (int i = 0; i < kVoltmeterItemCount; ++i)
        c.bVoltmeter[static_cast<size_t>(i)] =
            ReadFlag(ini, section, ValuesWindowMeasurementKeys[static_cast<size_t>(i)], false);
    // A missing key keeps the value that a new TValuesChannelSettings already holds, so the
    // defaults of the cursor items are set in that type and not here.
    for (size_t i = 0; i < kItemKeys.size(); ++i)
        c.bItems[i] = ReadFlag(ini, section, kItemKeys[i], c.bItems[i]);
    c.bShowName = ReadFlag(ini, section, "Show measurement name", true);
    c.bShowValue = ReadFlag(ini, section, "Show measurement", true);
    c.bShowUnit = ReadFlag(ini, section, "Show measurement unit", true);
    c.bCalculate = ReadFlag(ini, section, "Calculate values", true);
    c.bAutoCorrectPoints = ReadFlag(ini, section, "Auto correcting cursors", false);
    c.bAutoTrackingCursor = ReadFlag(ini, section, "Auto tracking cursors", false);
    Extended z = StrToFloat(ini.ReadString(section, "Impendance", FloatToStr(600)));
    // A NaN has to be turned away before the clamp: comparisons with it are false, so std::clamp
    // would hand it through as the impedance. ReadIniSettings reports the exception as result 1.
    if (std::isnan(z)) throw EConvertError("The impedance is no number");
    // The same range as in the impedance dialog: 0 becomes 1e-5 and 50000 becomes 20000.
    c.rImpedance = std::clamp<Extended>(z, 1e-5L, 20000);
    c.clBackground = ini.ReadInteger(section, "Background color", 16777215);
    c.FontName = ini.ReadString(section, "Font name", "Arial");
    c.FontColor = ini.ReadInteger(section, "Font color", static_cast<int32_t>(clWindowText));
    c.FontStyle = FontStyleOfText(ini.ReadString(section, "Font style", ""));
    c.FontSize = ini.ReadInteger(section, "Font size", fontSize);
    return c;
}

// The array is static, so the returned span stays valid after the call.
std::span<const std::string_view> ReservedSettingsSections() {
    static constexpr std::array<std::string_view, 14> reserved{"Common",
                                                               "Mode",
                                                               "Ch1",
                                                               "Ch2",
                                                               "Ch3",
                                                               "Ch4",
                                                               "Horizontal",
                                                               "Trigger",
                                                               "Oscilloscope",
                                                               "Transient Recorder",
                                                               "Spectrum Analyzer",
                                                               "Voltmeter",
                                                               "Function Generator",
                                                               "Hardware"};
    return reserved;
}

// Turns a wished prefix into one that can stand before "Common" and "Channel n" in a settings
// file. Characters that would break a section line are dropped, blanks at the ends are trimmed and
// the length is limited. If nothing is left, or one of the five resulting names is already in use,
// the fallback is returned unchanged.
std::string SanitiseSectionPrefix(std::string_view prefix, std::string_view fallback,
                                  std::span<const std::string> taken) {
    std::string clean;
    for (char c : prefix) {
        // The cast matters for UTF-8 texts: bytes from 128 up would be negative in a signed char
        // and would be dropped below as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || c == '[' || c == ']' || c == '=') continue;
        clean += c;
    }
    clean = Trim(clean);
    // The second trim is needed because the cut to 118 characters can end just behind a blank. The
    // limit counts characters, not bytes, so a multi-byte character is not split.
    clean = Trim(Utf8Left(clean, 118));
    if (clean.empty()) return std::string(fallback);
    // The names this prefix would produce, for four channels whatever the instrument has. The
    // prefix "Scope" gives "ScopeCommon" and "ScopeChannel 1" to "ScopeChannel 4".
    std::vector<std::string> own{clean + "Common"};
    for (int n = 1; n <= 4; ++n)
        own.push_back(clean + "Channel " + std::to_string(n));
    // One clash is enough to reject the prefix. SameText ignores case, so names that differ only
    // in case count as equal here.
    for (const std::string& name : own) {
        for (std::string_view r : ReservedSettingsSections())
            if (SameText(name, r)) return std::string(fallback);
        for (const std::string& t : taken)
            if (SameText(name, t)) return std::string(fallback);
    }
    return clean;
}

// ------------------------------------------------------------ presentation

TValuesLayout LayValuesWindow(const TValuesLayoutInput& in) {
    // Computes positions from numbers alone and touches no control; ApplyValuesLayout collects the
    // input and applies the result.
    TValuesLayout l;
    const int line = in.GridLineWidth;
    // The header is fixed only when another row follows it, since a grid has to keep at least one
    // row that is not fixed.
    l.FixedHeader = in.RowCount > 1;
    // A font's height can be negative, which in Windows fonts means the height of the characters
    // without the leading. The absolute value plus 4 pixels of margin gives the row height for
    // either sign.
    l.HeaderRowHeight = std::abs(in.HeaderFontHeight) + 4;
    l.RowHeight = std::abs(in.RecordFontHeight) + 4;
    // Each row below the header brings its height and one grid line. With 7 rows, row height 17,
    // header height 18 and lines of 1 pixel this gives (17 + 1) * 6 + 2 + 18 = 128.
    const int gridHeight = (l.RowHeight + line) * (in.RowCount - 1) + 2 * line + l.HeaderRowHeight;
    const int gridTop = in.StripTop + kValuesStripHeight + 4;
    l.Grid = Bounds(3, gridTop, in.ClientWidth - 8, gridHeight);
    // Rolled up, the window ends 3 pixels below the strip. The grid keeps its computed place and
    // height and merely lies beyond the window's lower edge.
    l.ClientHeight =
        in.FullWindow ? gridTop + gridHeight + 6 : in.StripTop + kValuesStripHeight + 3;
    // The border panel fills the form.
    l.StripWidth = in.ClientWidth - 4;
    // The two panels are placed from the right end inwards with one pixel between them. For a
    // client width of 300, StripLeft 0 and buttons of size b, the close panel starts at 295 - b
    // and the size panel at 294 - 2b.
    l.ClosePanel = {l.StripWidth - kValuesButtonSize + in.StripLeft - 1, in.StripTop + 1};
    l.SizePanel = {l.ClosePanel.X - kValuesButtonSize - 1, in.StripTop + 1};
    // The left end is filled from left to right: next moves on by a button and one pixel per
    // channel button. The configuration button takes the place that is left, which is the first
    // one when the instrument has a single channel.
    TPoint next{in.StripLeft + 1, in.StripTop + 1};
    if (in.ChannelCount >= 2) {
        l.ChannelButtonCount = std::min(in.ChannelCount, 4);
        for (int i = 0; i < l.ChannelButtonCount; ++i) {
            l.ChannelButtons[static_cast<size_t>(i)] = next;
            next.X += kValuesButtonSize + 1;
        }
    }
    l.ConfigBtn = next;
    return l;
}

// Four pixels at either side count as an edge: in a panel 200 wide, x from 0 to 3 is the left one
// and x from 196 on the right one. The left edge is tested first and wins in a panel too narrow
// for both.
TValuesEdge ValuesEdgeAt(int x, int panelWidth) {
    if (x <= 3) return TValuesEdge::Left;
    if (x >= panelWidth - 4) return TValuesEdge::Right;
    return TValuesEdge::None;
}

// The distance between the two panels is one button step, so the window keeps room for three such
// steps right of the configuration button. With that button ending at 60 and panels at 165 and 180
// the minimum is 60 + 3 * 15 = 105.
int ValuesMinimumWidth(int configBtnRight, int closePanelLeft, int sizePanelLeft) {
    return configBtnRight + 3 * (closePanelLeft - sizePanelLeft);
}

// Gives the window's new left side and width for a pointer at x, and moves drag.Reference on for
// the next call. On the left edge both change: with Reference 2 and x = -8 the window starts 10
// pixels further left and is 10 wider. On the right edge only the width follows.
TValuesSpan WidenValuesWindow(TValuesWidening& drag, int x, TValuesSpan window, int minimumWidth) {
    TValuesSpan next = window;
    if (drag.Edge == TValuesEdge::Left) {
        next.Left = window.Left + x - drag.Reference;
        next.Width = window.Width + drag.Reference - x;
    } else if (drag.Edge == TValuesEdge::Right) {
        next.Width = window.Width + x - drag.Reference;
    } else {
        return window;
    }
    if (next.Width > drag.Limit) next.Width = drag.Limit;
    if (next.Width < minimumWidth) {
        next.Width = minimumWidth;
        // Puts the reference where the right edge now stands, so the edge waits until the pointer
        // comes back to it. With a minimum of 105 and the pointer at 80 the width stays 105; at 90
        // it still does, and at 110 it becomes 110.
        drag.Reference = minimumWidth;
    } else {
        // On the right edge x is measured from the window's left side, which stands still, so the
        // reference follows the pointer. From 200 to 205 the width grows by 5, and a second event
        // at 205 adds nothing.
        drag.Reference = x;
    }
    // The panel's left edge moved with the window: the pointer is now
    // measured from there.
    if (drag.Edge == TValuesEdge::Left) drag.Reference = 0;
    return next;
}

// Gives the roll-up button's triangle as pixels relative to the face's corner. A full window gets
// rows of 1, 3 and 5 pixels, pointing up; a rolled-up one gets 5, 3 and 1, pointing down. A
// pressed button has the same picture one pixel lower.
std::vector<TPoint> SizeGlyphPixels(bool fullWindow, bool pressed) {
    // Rows of the triangle: (row, first x, last x).
    static constexpr int up[3][3] = {{2, 3, 3}, {3, 2, 4}, {4, 1, 5}};
    static constexpr int down[3][3] = {{2, 1, 5}, {3, 2, 4}, {4, 3, 3}};
    const auto& rows = fullWindow ? up : down;
    const int dy = pressed ? 1 : 0;
    std::vector<TPoint> pixels;
    for (const auto& r : rows)
        for (int x = r[1]; x <= r[2]; ++x)
            pixels.push_back({x, r[0] + dy});
    return pixels;
}

std::vector<TPoint> CloseGlyphPixels(bool pressed) {
    const int dy = pressed ? 1 : 0;
    std::vector<TPoint> pixels;
    // The falling stroke of the cross: these pixels run from (1, 1) to (5, 5), and the next loop
    // sets the pixel to the right of each, so the stroke is two pixels wide.
    for (int i = 1; i <= 5; ++i)
        pixels.push_back({i, i + dy});
    for (int i = 0; i <= 4; ++i)
        pixels.push_back({i + 2, i + 1 + dy});
    // The rising stroke, also two pixels wide. The point (4, 3) is not listed because the second
    // loop above has already set it, at i = 2.
    static constexpr TPoint rest[] = {{1, 5}, {2, 4}, {3, 3}, {4, 2}, {5, 1},
                                      {2, 5}, {3, 4}, {5, 2}, {6, 1}};
    for (TPoint p : rest)
        pixels.push_back({p.X, p.Y + dy});
    return pixels;
}

void PaintGlyph(TCanvas* canvas, const TRect& face, const std::vector<TPoint>& pixels) {
    // The face is filled before the pixels are set. Pressing moves the glyph down by one pixel, so
    // without the fill the pixels of the former position would remain.
    canvas->Brush->Color = clBtnFace;
    canvas->Brush->Style = bsSolid;
    canvas->FillRect(face);
    for (TPoint p : pixels)
        canvas->SetPixels(face.Left + p.X, face.Top + p.Y, clWindowText);
}

// Leaves 2 pixels of margin on the side the text is aligned to. In a cell from 0 to 120 a
// right-aligned text of width 40 starts at 120 - 2 - 40 = 78. A text wider than the cell gets a
// start left of it, and drawing with TextRect cuts it at the cell.
TPoint ValuesCellTextPos(const TRect& cell, int textWidth, bool rightAligned) {
    return {rightAligned ? cell.Right - 2 - textWidth : cell.Left + 2, cell.Top + 2};
}

// The light line runs along the top and down the left side, the dark one along the bottom. LineTo
// does not draw its end point, so the dark line is led to cell.Right in order to cover the last
// column, Right - 1.
TValuesHeaderEdge ValuesHeaderEdge(const TRect& cell) {
    TValuesHeaderEdge e;
    e.Light = {TPoint{cell.Right - 1, cell.Top}, TPoint{cell.Left, cell.Top},
               TPoint{cell.Left, cell.Bottom - 1}};
    e.Dark = {TPoint{cell.Left, cell.Bottom - 1}, TPoint{cell.Right, cell.Bottom - 1}};
    return e;
}

void DrawValuesCell(TCanvas* canvas, const TRect& cell, const std::string& text,
                    const TValuesCellStyle& style) {
    // The font is assigned before the text is measured further down, because the start of a
    // right-aligned text depends on its width in this font. Without a font in the style the canvas
    // keeps the one it has.
    if (style.Font) canvas->Font->Assign(*style.Font);
    canvas->Brush->Color = style.Brush;
    canvas->Brush->Style = bsSolid;
    canvas->Pen->Color = style.Frame;
    canvas->Pen->Style = psSolid;
    canvas->Pen->Mode = pmCopy;
    canvas->Pen->Width = 1;
    // The rectangle is one pixel larger on each side, so its frame lies around the cell and the
    // brush fills the cell itself, removing the former text.
    canvas->Rectangle(cell.Left - 1, cell.Top - 1, cell.Right + 1, cell.Bottom + 1);
    const TPoint at = ValuesCellTextPos(cell, canvas->TextWidth(text), style.RightAligned);
    canvas->TextRect(cell, at.X, at.Y, text);
    if (!style.Header) return;
    const TValuesHeaderEdge e = ValuesHeaderEdge(cell);
    canvas->Pen->Color = clBtnHighlight;
    canvas->MoveTo(e.Light[0].X, e.Light[0].Y);
    canvas->LineTo(e.Light[1].X, e.Light[1].Y);
    canvas->LineTo(e.Light[2].X, e.Light[2].Y);
    canvas->Pen->Color = clWindowText;
    canvas->MoveTo(e.Dark[0].X, e.Dark[0].Y);
    canvas->LineTo(e.Dark[1].X, e.Dark[1].Y);
}

// ------------------------------------------------------------ the window

namespace {

// The windows that exist at present, not owned by the list. The constructor adds a window and the
// destructor removes it; SetSectionPrefix walks the list to keep the section names of two windows
// apart. A window left in it after its end would be a dangling pointer there.
std::vector<TVoltmeterValuesWindow*>& Windows() {
    static std::vector<TVoltmeterValuesWindow*> windows;
    return windows;
}

// The grid as the calculations write it.
class TValuesGridCells : public TValuesCells {
public:
    // Holds the grid without owning it. CalculateValues makes one on the stack for a single
    // calculation, so it does not outlive the grid.
    explicit TValuesGridCells(TStringGrid* grid) : FGrid(grid) {}
    int ColCount() const override { return FGrid->ColCount(); }
    int RowCount() const override { return FGrid->RowCount(); }
    std::string Cell(int col, int row) const override { return FGrid->Cells(col, row); }
    void SetCell(int col, int row, const std::string& text) override {
        FGrid->SetCell(col, row, text);
    }

private:
    TStringGrid* FGrid;
};

} // namespace

// ------------------------------------------------------------ the floating frame

TFloatingValuesWindow::TFloatingValuesWindow(TComponent* AOwner, const char* name, int gridRows)
    : TForm(AOwner) {
    SetName(name);
    SetBorderStyle(bsNone);
    // Floats above its instrument window only: a dialog opened over it (a file
    // or font dialog, a modal dialog of the program) comes to the front.
    SetToolWindow(true);
    // The form sees keys before the focused control. This matters because the grid usually has the
    // focus, while the digits and the configuration key are handled by the form.
    SetKeyPreview(true);
    Font()->SetName("Arial");
    // The font; the border panel with its one-pixel frame fills the form.
    Font()->SetSize(ScaledFontSizes[9]);
    BorderPanel = NewChild<TPanel>(this, this, "BorderPanel");
    BorderPanel->SetAlign(alClient);
    BorderPanel->SetBorderStyle(bsSingle);
    BorderPanel->SetCaption("");
    BorderPanel->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        BorderPanelMouseDown(s, b, sh, x, y);
    };
    BorderPanel->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        BorderPanelMouseMove(s, sh, x, y);
    };
    BorderPanel->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        BorderPanelMouseUp(s, b, sh, x, y);
    };

    // The caption strip (below the buttons that lie on it), the grid and the
    // configuration button.
    CaptionPaintBox = NewChild<TPaintBox>(this, BorderPanel, "CaptionPaintBox");
    CaptionPaintBox->SetAlign(alTop);
    CaptionPaintBox->SetHeight(kValuesStripHeight);
    CaptionPaintBox->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x,
                                          int y) { CaptionPaintBoxMouseDown(s, b, sh, x, y); };
    CaptionPaintBox->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        CaptionPaintBoxMouseMove(s, sh, x, y);
    };
    CaptionPaintBox->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        CaptionPaintBoxMouseUp(s, b, sh, x, y);
    };

    StringGrid = NewChild<TStringGrid>(this, BorderPanel, "StringGrid");
    StringGrid->SetColCount(3);
    StringGrid->SetRowCount(gridRows);
    StringGrid->SetFixedCols(0);
    StringGrid->SetFixedRows(0);
    StringGrid->SetDefaultColWidth(120);
    StringGrid->SetDefaultRowHeight(18);
    StringGrid->SetScrollBars(ssNone);
    StringGrid->SetOptions(
        {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSizing, goColSizing});
    // The grid draws no cells by itself. The derived window sets OnDrawCell, which paints through
    // DrawGridCell; without that handler the cells would stay unpainted.
    StringGrid->SetDefaultDrawing(false);
    StringGrid->SetShowHint(true);
    // The grid passes its key presses to the same handler as the form. A key that was already
    // handled arrives here as 0 and so does nothing a second time.
    StringGrid->OnKeyPress = [this](TObject* s, char& k) { FormKeyPress(s, k); };
    // A press scrolls back to the first column; double clicks and moves do
    // nothing.
    StringGrid->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        StringGrid->SetLeftCol(0);
    };

    ConfigBtn = NewChild<TOwnSpeedButton>(this, BorderPanel, "ConfigBtn");
    ConfigBtn->SetBounds(0, 0, kValuesButtonSize, kValuesButtonSize);
    ConfigBtn->SetCaption("c");
    // Lets the button come up again without another of its group going down; ConfigBtnClick
    // releases it after the menu.
    ConfigBtn->SetAllowAllUp(true);
    ConfigBtn->OnClick = [this](TObject* s) { ConfigBtnClick(s); };

    // The roll-up and close buttons: a paint box on a small panel each; the
    // box passes the panel's mouse events on.
    auto glyphPanel = [this](const char* panelName, TPaintBox*& box, const char* boxName) {
        // The parameter box is a reference to the window's own member, so one call sets both: the
        // paint box through the reference and the panel through the return value.
        auto* panel = NewChild<TPanel>(this, BorderPanel, panelName);
        panel->SetBorderStyle(bsSingle);
        panel->SetCaption("");
        panel->SetBounds(0, 1, kValuesButtonSize, kValuesButtonSize);
        box = NewChild<TPaintBox>(this, panel, boxName);
        box->SetAlign(alClient);
        return panel;
    };
    SizePanel = glyphPanel("SizePanel", SizePaintBox, "SizePaintBox");
    SizePaintBox->OnClick = [this](TObject* s) { SizePanelClick(s); };
    // The second of two quick clicks arrives as a double click. Handling it in the same way makes
    // two quick clicks turn the window over twice.
    SizePaintBox->OnDblClick = [this](TObject* s) { SizePanelClick(s); };
    ClosePanel = glyphPanel("ClosePanel", ClosePaintBox, "ClosePaintBox");
    ClosePaintBox->OnClick = [this](TObject* s) { ClosePanelClick(s); };

    // The dialogs and the menu have the window as their owner, which frees them with itself.
    FontDialog = new TFontDialog(this);
    FontDialog->Options = TFontDialogOptions{fdEffects, fdForceFontExist};
    BackgroundColorDialog = new TColorDialog(this);
    BackgroundColorDialog->Options = TColorDialogOptions{cdPreventFullOpen};

    // The configuration menu; the derived window fills it.
    DisplayPopupMenu = new TPopupMenu(this);
    DisplayPopupMenu->OnPopup = [this](TObject* s) { DisplayPopupMenuPopup(s); };
    StringGrid->SetPopupMenu(DisplayPopupMenu);
}

void TFloatingValuesWindow::TakeKeyboardBack() {
    // A hidden form cannot take the focus, so the call is left out for one.
    if (Visible()) SetFocus();
}

// Connects the form's events to the handlers. The derived constructor calls this near its end,
// when fonts, records and menu items exist, because FormResize, FormShow and the key handlers use
// them.
void TFloatingValuesWindow::WireFormEvents() {
    OnShow = [this](TObject* s) { FormShow(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyUp = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyUp(s, k, sh); };
    OnKeyPress = [this](TObject* s, char& k) { FormKeyPress(s, k); };
}

// A heading that only opens a submenu passes no click handler. The item's owner is the form,
// whichever menu it is added to.
TMenuItem* TFloatingValuesWindow::AddMenuItem(TMenuItem* parent, const char* name,
                                              const char* caption, TNotifyEvent click) {
    auto* item = new TMenuItem(this);
    item->SetName(name);
    item->SetCaption(caption);
    item->OnClick = std::move(click);
    parent->Add(item);
    return item;
}

void TFloatingValuesWindow::ApplyValuesLayout(
    const TFont* recordFont, TColor background,
    const TBoundedArray<TOwnSpeedButton*, 1, 4>& channelButtons, int channelCount,
    int configGroup) {
    // Setting the client height below resizes the form, and its OnResize leads back here through
    // FormResize. The flag ends that second call at once, and TAtExit clears it on each way out,
    // also after an exception.
    if (FInResize) return;
    FInResize = true;
    TAtExit done{[this] { FInResize = false; }};
    TValuesLayoutInput in;
    in.ClientWidth = ClientWidth();
    in.RowCount = StringGrid->RowCount();
    in.HeaderFontHeight = Font()->Height();
    // Without a record font the rows take the height of the form's font, which is also the
    // header's.
    in.RecordFontHeight = recordFont ? recordFont->Height() : Font()->Height();
    in.GridLineWidth = StringGrid->GridLineWidth();
    in.ChannelCount = channelCount;
    in.FullWindow = bFullWindow;
    in.StripLeft = CaptionPaintBox->Left();
    in.StripTop = CaptionPaintBox->Top();
    const TValuesLayout l = LayValuesWindow(in);

    // Header row, the record's font, row heights.
    StringGrid->SetFixedRows(l.FixedHeader ? 1 : 0);
    if (recordFont) StringGrid->Canvas()->Font->Assign(*recordFont);
    StringGrid->SetDefaultRowHeight(l.RowHeight);
    StringGrid->SetRowHeights(0, l.HeaderRowHeight);
    if (StringGrid->Color() != background) StringGrid->SetColor(background);
    // The grid and the window's height.
    StringGrid->SetBounds(l.Grid.Left, l.Grid.Top, l.Grid.Width(), l.Grid.Height());
    SetClientHeight(l.ClientHeight);
    // The panels at the strip's right end.
    ClosePanel->SetBounds(l.ClosePanel.X, l.ClosePanel.Y, kValuesButtonSize, kValuesButtonSize);
    SizePanel->SetBounds(l.SizePanel.X, l.SizePanel.Y, kValuesButtonSize, kValuesButtonSize);
    // The channel buttons and the configuration button at its left end.
    for (int i = 0; i < l.ChannelButtonCount; ++i) {
        const TPoint p = l.ChannelButtons[static_cast<size_t>(i)];
        // The layout counts the buttons from 0, the array from 1. Buttons beyond the layout's
        // count are not moved here.
        channelButtons[i + 1]->SetBounds(p.X, p.Y, kValuesButtonSize, kValuesButtonSize);
    }
    ConfigBtn->SetBounds(l.ConfigBtn.X, l.ConfigBtn.Y, kValuesButtonSize, kValuesButtonSize);
    ConfigBtn->SetGroupIndex(configGroup);
    CaptionPaintBox->SetWidth(BorderPanel->Width() - 4);
    StringGrid->Invalidate();
    CaptionPaintBox->Invalidate();
}

// Paints the strip's background and the window's caption between the buttons. A textTop other than
// kCentredCaption is used as it is. Otherwise the text is centred by its height in the font set
// just before: a strip of 16 with text of 13 gives (16 - 13) / 2 = 1, and text taller than the
// strip starts at 0.
void TFloatingValuesWindow::PaintCaptionStrip(TApplicationSettings* app, int textTop) {
    TCanvas* c = CaptionPaintBox->Canvas();
    std::string fontName = "Arial";
    if (app) ProportionalFontName(app->lAppLanguage(), fontName);
    c->Font->SetName(fontName);
    c->Font->SetSize(8);
    c->Font->SetStyle(TFontStyles{fsBold});
    // The colours show whether the window is active. They are looked up only while painting, so
    // FormActivate and FormDeactivate have to invalidate the strip to bring the change to the
    // screen.
    const bool active = Active();
    c->Brush->Color = active ? clActiveCaption : clInactiveCaption;
    c->Brush->Style = bsSolid;
    c->Pen->Color = c->Brush->Color;
    c->Pen->Style = psSolid;
    c->Font->SetColor(active ? clCaptionText : clInactiveCaptionText);
    const TRect strip = CaptionPaintBox->ClientRect();
    c->FillRect(strip);
    // Between the configuration button and the size panel, in the strip's
    // own coordinates.
    const int left = ConfigBtn->Left() + ConfigBtn->Width() + 1 - CaptionPaintBox->Left();
    const int right = SizePanel->Left() - 1 - CaptionPaintBox->Left();
    const int y = textTop != kCentredCaption
                      ? textTop
                      : std::max(0, (strip.Height() - c->TextHeight(Caption())) / 2);
    // The rectangle ends before the size panel, so a long caption is cut there instead of running
    // on beneath the buttons.
    c->TextRect(TRect(left, strip.Top, right, strip.Bottom), left, y, Caption());
}

void TFloatingValuesWindow::DrawGridCell(const TRect& cell, int col, int row,
                                         const TFont* recordFont, TColor background,
                                         int valueColumn) {
    // Row 0 is drawn as the header, in the form's font and the grid's fixed colour; the other rows
    // use the channel's font and background. Cells in valueColumn are right-aligned, and -1 fits
    // no column, so a grid without values has none.
    TValuesCellStyle style;
    style.Header = row == 0;
    if (style.Header) {
        style.Font = Font();
        style.Brush = StringGrid->FixedColor();
        style.Frame = clWindowText;
    } else {
        style.Font = recordFont;
        style.Brush = background;
        style.Frame = clSilver;
    }
    style.RightAligned = col == valueColumn;
    DrawValuesCell(StringGrid->Canvas(), cell, StringGrid->Cells(col, row), style);
}

void TFloatingValuesWindow::PaintSizeGlyphBox() {
    // The panel's bevel is what tells pressed from released here. GlyphPanelMove raises it when
    // the pointer leaves the panel, and the picture goes back up with it although the button is
    // still held.
    PaintGlyph(SizePaintBox->Canvas(), SizePaintBox->ClientRect(),
               SizeGlyphPixels(bFullWindow, SizePanel->BevelOuter() == bvLowered));
}

void TFloatingValuesWindow::PaintCloseGlyphBox() {
    PaintGlyph(ClosePaintBox->Canvas(), ClosePaintBox->ClientRect(),
               CloseGlyphPixels(ClosePanel->BevelOuter() == bvLowered));
}

void TFloatingValuesWindow::CaptionPaintBoxMouseDown(TObject*, TMouseButton Button, TShiftState,
                                                     int X, int Y) {
    if (Button != mbLeft) return;
    // Dragging starts with the left button only. The press point is kept in the strip's own
    // coordinates, and the move handler relies on that.
    FCaptionDragging = true;
    FDragStart = {X, Y};
}

void TFloatingValuesWindow::CaptionPaintBoxMouseMove(TObject*, TShiftState, int X, int Y) {
    if (!FCaptionDragging) return;
    const int dx = X - FDragStart.X;
    const int dy = Y - FDragStart.Y;
    // The strip travels with the window, so after each step the pointer is back at the press point
    // and FDragStart need not change. Pressed at (50, 5) and moved to (53, 5), the window goes 3
    // to the right and the next offset counts from 50 again.
    if (dx != 0 || dy != 0) SetBounds(Left() + dx, Top() + dy, Width(), Height());
}

void TFloatingValuesWindow::CaptionPaintBoxMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    FCaptionDragging = false;
    CaptionPaintBox->Invalidate();
}

void TFloatingValuesWindow::GlyphPanelDown(TPanel* panel, TPaintBox* box, bool& pressed,
                                           TMouseButton button) {
    if (button != mbLeft) return;
    // Marks the button as held, which GlyphPanelMove needs to follow the pointer. The action
    // itself does not start here but in the paint box's OnClick.
    pressed = true;
    panel->SetBevelOuter(bvLowered);
    box->Invalidate();
}

void TFloatingValuesWindow::GlyphPanelMove(TPanel* panel, TPaintBox* box, bool pressed, int X,
                                           int Y) {
    if (!pressed) return;
    // The pointer over the panel, in the panel's parent's coordinates.
    const TPoint at = panel->Parent()->ScreenToClient(box->ClientToScreen(TPoint{X, Y}));
    const TRect bounds = Bounds(panel->Left(), panel->Top(), panel->Width(), panel->Height());
    const TBevelCut bevel = bounds.Contains(at) ? bvLowered : bvRaised;
    // Mouse moves come in quick succession; the box is repainted only when the pointer crosses the
    // panel's border and the bevel really changes.
    if (panel->BevelOuter() != bevel) {
        panel->SetBevelOuter(bevel);
        box->Invalidate();
    }
}

// Ends the press for any mouse button and raises the panel if it is still lowered. If the pointer
// had already left the panel, the bevel is up and nothing is repainted.
void TFloatingValuesWindow::GlyphPanelUp(TPanel* panel, TPaintBox* box, bool& pressed) {
    pressed = false;
    if (panel->BevelOuter() != bvRaised) {
        panel->SetBevelOuter(bvRaised);
        box->Invalidate();
    }
}

void TFloatingValuesWindow::BorderPanelMouseDown(TObject*, TMouseButton Button, TShiftState, int X,
                                                 int) {
    // The sizing cursor is set by BorderPanelMouseMove when it finds the pointer on an edge.
    // Testing it here makes sure that FWidening.Edge already names the edge to be dragged.
    if (Button != mbLeft || BorderPanel->Cursor() != crSizeWE) return;
    FBorderDragging = true;
    FWidening.Reference = X;
    // No wider than the client area of a full-screen window on the primary display.
    FWidening.Limit = GetSystemMetrics(SM_CXFULLSCREEN);
}

void TFloatingValuesWindow::BorderPanelMouseMove(TObject*, TShiftState, int X, int) {
    // Between drags this only finds the edge under the pointer and shows the matching cursor.
    // During a drag the edge is not looked up again, so the drag stays with the edge it began on
    // even when the pointer strays from it.
    if (!FBorderDragging) {
        FWidening.Edge = ValuesEdgeAt(X, BorderPanel->Width());
        BorderPanel->SetCursor(FWidening.Edge == TValuesEdge::None ? crDefault : crSizeWE);
        return;
    }
    const int minimum = ValuesMinimumWidth(ConfigBtn->Left() + ConfigBtn->Width(),
                                           ClosePanel->Left(), SizePanel->Left());
    // Passes the window's present span, not the one at the start of the drag. WidenValuesWindow
    // moves FWidening.Reference on each time, so each call adds only the latest step.
    const TValuesSpan next = WidenValuesWindow(FWidening, X, {Left(), Width()}, minimum);
    SetBounds(next.Left, Top(), next.Width, Height());
}

void TFloatingValuesWindow::BorderPanelMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    FBorderDragging = false;
}

void TFloatingValuesWindow::SizePanelClick(TObject*) {
    // The handler turns the state over, so a caller that wants a certain state compares first, as
    // ReadIniSettings does. FormResize then takes the new height from the layout.
    bFullWindow = !bFullWindow;
    SizePaintBox->Invalidate();
    FormResize(this);
}

void TFloatingValuesWindow::ClosePanelClick(TObject*) {
    Close();
}

void TFloatingValuesWindow::FormShow(TObject*) {
    // OnShow runs before the form counts as visible; the values are shown now.
    FShowingNow = true;
    TAtExit done{[this] { FShowingNow = false; }};
    // The owner is told first. ApplyLanguageTexts ends in CalculateValues, so anything the owner
    // sets on the window in this call already counts for the values shown.
    if (OnChannelChange) OnChannelChange(this);
    ApplyLanguageTexts();
    FormResize(this);
}

void TFloatingValuesWindow::FormActivate(TObject*) {
    CaptionPaintBox->Invalidate();
}

void TFloatingValuesWindow::FormDeactivate(TObject*) {
    CaptionPaintBox->Invalidate();
}

void TFloatingValuesWindow::FormKeyUp(TObject*, uint16_t&, TShiftState) {
    // Arrow keys can scroll the grid sideways; this brings the first column back.
    StringGrid->SetLeftCol(0);
}

// ------------------------------------------------------------ the window

TVoltmeterValuesWindow::TVoltmeterValuesWindow(TComponent* AOwner)
    : TFloatingValuesWindow(AOwner, "VoltmeterValuesWindow", 7) {
    // 3. The caption strip, the grid and the buttons (the frame's), drawn and
    // pressed here.
    CaptionPaintBox->OnPaint = [this](TObject* s) { CaptionPaintBoxPaint(s); };
    // Set before the channel records are made below, because each record's font starts as a copy
    // of the grid's font.
    StringGrid->Font()->SetSize(ScaledFontSizes[9]);
    StringGrid->SetBounds(3, kValuesStripHeight + 5,
                          StringGrid->GridWidth() + 2 * StringGrid->BorderWidth(),
                          StringGrid->GridHeight() + 2 * StringGrid->BorderWidth());
    StringGrid->OnDrawCell = [this](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        StringGridDrawCell(s, c, r, rect, st);
    };
    ConfigBtn->SetGroupIndex(5);
    ConfigBtn->Font()->SetSize(ScaledFontSizes[7]);
    SizePaintBox->OnPaint = [this](TObject* s) { PaintSizeGlyph(s); };
    SizePaintBox->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        SizePaintBoxMouseDown(s, b, sh, x, y);
    };
    SizePaintBox->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        SizePaintBoxMouseMove(s, sh, x, y);
    };
    SizePaintBox->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        SizePaintBoxMouseUp(s, b, sh, x, y);
    };
    ClosePaintBox->OnPaint = [this](TObject* s) { PaintCloseGlyph(s); };
    ClosePaintBox->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        ClosePaintBoxMouseDown(s, b, sh, x, y);
    };
    ClosePaintBox->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        ClosePaintBoxMouseMove(s, sh, x, y);
    };
    ClosePaintBox->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        ClosePaintBoxMouseUp(s, b, sh, x, y);
    };

    // The configuration menu.
    auto add = [this](TMenuItem* parent, const char* name, TNotifyEvent click = nullptr) {
        // Items are created without a caption; ApplyLanguageTexts fills the captions in when
        // language texts are at hand.
        return AddMenuItem(parent, name, "", std::move(click));
    };
    // One handler serves the measurement items. It finds out which one was clicked by comparing
    // the sender with FItems, so an item missing from that table could not change a flag.
    auto measure = [this](TObject* s) { GlobalMeasurementMenuItemClick(s); };
    TMenuItem* root = DisplayPopupMenu->Items();
    MeasurementMenuItem = add(root, "MeasurementMenuItem");
    RMSMenuItem = add(MeasurementMenuItem, "RMSMenuItem", measure);
    TimeMenuItem = add(root, "TimeMenuItem");
    LeftRiseTimeMenuItem = add(TimeMenuItem, "LeftRiseTimeMenuItem", measure);
    RightRiseTimeMenuItem = add(TimeMenuItem, "RightRiseTimeMenuItem", measure);
    SampleTimeLeftCursorMenuItem = add(TimeMenuItem, "SampleTimeLeftCursorMenuItem", measure);
    SampleTimeRightCursorMenuItem = add(TimeMenuItem, "SampleTimeRightCursorMenuItem", measure);
    SampleTimeDifferenceMenuItem = add(TimeMenuItem, "SampleTimeDifferenceMenuItem", measure);
    FrequencyMenuItem = add(TimeMenuItem, "FrequencyMenuItem", measure);
    VoltageMenuItem = add(root, "VoltageMenuItem");
    VoltageLeftCursorMenuItem = add(VoltageMenuItem, "VoltageLeftCursorMenuItem", measure);
    VoltageRightCursorMenuItem = add(VoltageMenuItem, "VoltageRightCursorMenuItem", measure);
    VoltageDifferenceMenuItem = add(VoltageMenuItem, "VoltageDifferenceMenuItem", measure);
    XVoltageleftMenuItem = add(VoltageMenuItem, "XVoltageleftMenuItem", measure);
    XvoltagerightMenuItem = add(VoltageMenuItem, "XvoltagerightMenuItem", measure);
    XVoltagediffMenuItem = add(VoltageMenuItem, "XVoltagediffMenuItem", measure);
    YVoltageupperMenuItem = add(VoltageMenuItem, "YVoltageupperMenuItem", measure);
    YVoltagelowerMenuItem = add(VoltageMenuItem, "YVoltagelowerMenuItem", measure);
    YvoltagediffMenuItem = add(VoltageMenuItem, "YvoltagediffMenuItem", measure);
    SlewRateMenuItem = add(root, "SlewRateMenuItem");
    LeftSlewRateMenuItem = add(SlewRateMenuItem, "LeftSlewRateMenuItem", measure);
    RightSlewRateMenuItem = add(SlewRateMenuItem, "RightSlewRateMenuItem", measure);
    PhasedifferenceMenuItem = add(root, "PhasedifferenceMenuItem");
    DegreesMenuItem = add(PhasedifferenceMenuItem, "DegreesMenuItem", measure);
    RadialsMenuItem = add(PhasedifferenceMenuItem, "RadialsMenuItem", measure);
    CosPhiMenuItem = add(PhasedifferenceMenuItem, "CosPhiMenuItem", measure);
    CountPulsesMenuItem = add(root, "CountPulsesMenuItem", measure);
    SpecialsMenuItem =
        add(root, "SpecialsMenuItem", [this](TObject* s) { SpecialsMenuItemClick(s); });
    SpecialsMenuItem->SetVisible(false);
    ImpendanceMenuItem =
        add(root, "ImpendanceMenuItem", [this](TObject* s) { ImpendanceMenuItemClick(s); });
    AutoCorrectPointsMenuItem = add(root, "AutoCorrectPointsMenuItem",
                                    [this](TObject* s) { AutoCorrectPointsMenuItemClick(s); });
    AutoTrackingCursorMenuItem = add(root, "AutoTrackingCursorMenuItem",
                                     [this](TObject* s) { AutoTrackingCursorMenuItemClick(s); });
    CalculateValueMenuItem =
        add(root, "CalculateValueMenuItem", [this](TObject* s) { CalculateValueMenuItemClick(s); });
    ShowMeasurementNameMenuItem = add(root, "ShowMeasurementNameMenuItem",
                                      [this](TObject* s) { ShowMeasurementNameMenuItemClick(s); });
    ShowMeasuredValueMenuItem = add(root, "ShowMeasuredValueMenuItem",
                                    [this](TObject* s) { ShowMeasuredValueMenuItemClick(s); });
    ShowMeasurementUnitMenuItem = add(root, "ShowMeasurementUnitMenuItem",
                                      [this](TObject* s) { ShowMeasurementUnitMenuItemClick(s); });
    DisplayFontMenuItem =
        add(root, "DisplayFontMenuItem", [this](TObject* s) { DisplayFontMenuItemClick(s); });
    BackgroundColorMenuItem = add(root, "BackgroundColorMenuItem",
                                  [this](TObject* s) { BackgroundColorMenuItemClick(s); });
    // 6. Ten voltmeter-type items.
    while (MeasurementMenuItem->Count() < kVoltmeterItemCount)
        add(MeasurementMenuItem, "", measure);
    // The ten voltmeter-type items have the numbers 0 to 9, which are also their positions in the
    // submenu. Inserting an entry between them would shift the numbers away from the flags in the
    // record.
    for (int i = 0; i < kVoltmeterItemCount; ++i)
        FItems[i] = MeasurementMenuItem->Items(i);
    // Connects the item numbers from 11 on with their menu items. Number 10 has no entry, which is
    // why loops over FItems test for null before they use one.
    const std::pair<int, TMenuItem*> items[] = {
        {viRiseTimeLeft, LeftRiseTimeMenuItem},
        {viRiseTimeRight, RightRiseTimeMenuItem},
        {viSampleTimeLeft, SampleTimeLeftCursorMenuItem},
        {viSampleTimeRight, SampleTimeRightCursorMenuItem},
        {viSampleTimeDifference, SampleTimeDifferenceMenuItem},
        {viCursorFrequency, FrequencyMenuItem},
        {viVoltageLeft, VoltageLeftCursorMenuItem},
        {viVoltageRight, VoltageRightCursorMenuItem},
        {viVoltageDifference, VoltageDifferenceMenuItem},
        {viSlewRateLeft, LeftSlewRateMenuItem},
        {viSlewRateRight, RightSlewRateMenuItem},
        {viPhaseDegrees, DegreesMenuItem},
        {viPhaseRadians, RadialsMenuItem},
        {viPhaseCos, CosPhiMenuItem},
        {viPulseCount, CountPulsesMenuItem},
        {viXVoltageLeft, XVoltageleftMenuItem},
        {viXVoltageRight, XvoltagerightMenuItem},
        {viXVoltageDifference, XVoltagediffMenuItem},
        {viYVoltageUpper, YVoltageupperMenuItem},
        {viYVoltageLower, YVoltagelowerMenuItem},
        {viYVoltageDifference, YvoltagediffMenuItem}};
    for (auto [item, menu] : items)
        FItems[item] = menu;

    // 4. Channel buttons and records.
    for (int ch = 1; ch <= 4; ++ch) {
        auto* b = new TOwnSpeedButton(this);
        b->SetParent(BorderPanel);
        b->SetBounds(0, 0, kValuesButtonSize, kValuesButtonSize);
        b->SetCaption(std::to_string(ch));
        // The four buttons share one group, so pressing one releases the others.
        b->SetGroupIndex(1);
        b->Font()->SetSize(ScaledFontSizes[7]);
        b->OnClick = [this](TObject* s) { MeasureChButtonClick(s); };
        ChannelButtons[ch] = b;
        UnitsGain[ch] = 1.0;
        TValuesChannelRecord& r = ChannelRecords[ch];
        r = TValuesChannelRecord{};
        // Each channel gets one font of its own. The records copied into XYStore and YtStore below
        // carry the same pointer, so the three copies share it and it is deleted once, in the
        // destructor.
        r.Font = new TFont();
        r.Font->Assign(*StringGrid->Font());
        r.nRowCount = StringGrid->RowCount();
        r.nColCount = StringGrid->ColCount();
        r.nNameColWidth = r.nValueColWidth = r.nUnitColWidth = StringGrid->DefaultColWidth();
        XYStore[ch] = r;
        // Only the channel that is active now starts the XY mode with the X and Y voltages ticked.
        // The parked Yt record is the plain default.
        if (ch == ActiveChannel) XYStore[ch].SetXYDefaults();
        YtStore[ch] = r;
    }
    MeasureCh1Button = ChannelButtons[1];
    MeasureCh1Button->SetDown(true);
    RebuildGrid();
    // 5., 7. The creation size: the grid below the strip, the window around
    // it.
    YtRowCount = XYRowCount = 7;
    // 8. Buttons by the instrument's channel count.
    const int channels = ChannelCount();
    // A single channel needs no button to choose it. Two channels show buttons 1 and 2, more than
    // two show the four of them.
    for (int ch = 2; ch <= 4; ++ch)
        ChannelButtons[ch]->SetVisible(channels > 2 || (channels == 2 && ch == 2));
    ChannelButtons[1]->SetVisible(channels > 1);
    // The width comes first because the layout in FormResize starts from it. The client height is
    // set after that call, from the place and height the layout gave the grid.
    SetClientWidth(StringGrid->Width() + 8);
    FormResize(this);
    SetClientHeight(StringGrid->Top() + StringGrid->Height() + 4);
    // Centred on the screen once, here: a stored place read later stays.
    const TRect screen = Screen.DesktopRect();
    SetBounds(screen.Left + (screen.Width() - Width()) / 2,
              screen.Top + (screen.Height() - Height()) / 2, Width(), Height());

    // Wired only now, so the resizing and moving above set off no handler on a window that is not
    // finished.
    WireFormEvents();
    Windows().push_back(this);
    // An empty prefix is replaced by the fallback for the window's tag, so the window has section
    // names from the start. SetOwnerTag chooses again once the owner is known.
    SetSectionPrefix("");
}

TVoltmeterValuesWindow::~TVoltmeterValuesWindow() {
    auto& w = Windows();
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
    // The four record fonts (shared with the parked copies).
    for (int ch = 1; ch <= 4; ++ch) {
        delete ChannelRecords[ch].Font;
        // SetXYMode copies records between the stores but keeps them within their channel, so the
        // three pointers of a channel name the same font. They are cleared together, because the
        // two copies would otherwise point to a deleted object.
        ChannelRecords[ch].Font = YtStore[ch].Font = XYStore[ch].Font = nullptr;
    }
}

TValuesWindowSources TVoltmeterValuesWindow::Src() const {
    // Works on a copy: what the owner put into Sources comes first, and only the empty places are
    // filled from the launcher and the program's voltmeter. Members can still be null afterwards,
    // so callers test those they use.
    TValuesWindowSources s = Sources;
    if (TLauncherServices* l = LauncherServices()) {
        if (!s.Settings) s.Settings = l->Setting;
        if (!s.AppSettings) s.AppSettings = l->asApplicationSetting;
        if (!s.Driver) s.Driver = l->Hardware;
        if (!s.Texts) s.Texts = l->Texts.get();
    }
    if (!s.VoltMeter) s.VoltMeter = ProgramVoltMeter();
    return s;
}

int TVoltmeterValuesWindow::ChannelCount() const {
    TValuesWindowSources s = Src();
    // Without a driver the program's channel number is used. The result is kept inside 1 to 4, the
    // range of the buttons and records it is used to index.
    int n = s.Driver ? s.Driver->nChannels : wInstrumentChannels;
    return std::clamp(n, 1, 4);
}

TMenuItem* TVoltmeterValuesWindow::ItemOf(int item) const {
    return item >= 0 && item < kValuesItemCount ? FItems[item] : nullptr;
}

void TVoltmeterValuesWindow::FillGrid() {
    RebuildGrid();
    ApplyLanguageTexts();
}

void TVoltmeterValuesWindow::RebuildGrid() {
    // Renews only the map from items to rows; the grid's own row count is left to the callers. It
    // has to follow each change of the flags or of the active channel, otherwise the map would
    // still describe the former set.
    Rows = PlaceValuesRows(Record());
}

void TVoltmeterValuesWindow::SetSectionPrefix(std::string_view prefix) {
    // Collects the five section names of each other window. The window itself is left out, or its
    // present names would keep it from choosing the same prefix again.
    std::vector<std::string> taken;
    for (TVoltmeterValuesWindow* w : Windows()) {
        if (w == this) continue;
        taken.push_back(w->SectionPrefix + "Common");
        for (int n = 1; n <= 4; ++n)
            taken.push_back(w->SectionPrefix + "Channel " + std::to_string(n));
    }
    // The fallbacks end in a blank, so the sections read "Oscilloscope values Common" and not one
    // joined word.
    const char* fallback = Tag() == 3   ? "Transient recorder values "
                           : Tag() == 1 ? "Oscilloscope values "
                                        : "Values window ";
    SectionPrefix = SanitiseSectionPrefix(prefix, fallback, taken);
}

void TVoltmeterValuesWindow::SetOwnerTag(int tag) {
    // The tag is set first because SetSectionPrefix chooses its fallback by it. Without language
    // texts the prefix stays empty and that fallback is used.
    SetTag(tag);
    std::string prefix;
    if (const TLanguageTexts* t = Src().Texts)
        prefix = t->AppTextAt(tag == 3 ? 6451 : 6442) + t->AppTextAt(34699);
    SetSectionPrefix(prefix);
}

// ------------------------------------------------------------ texts and values

TValuesTexts TVoltmeterValuesWindow::CellTexts() const {
    // Starts from the built-in English texts and replaces those for which a language text exists.
    // The captions lose their "&", which marks a menu's access key and would otherwise show in the
    // grid.
    TValuesTexts t;
    if (const TLanguageTexts* lt = Src().Texts) {
        t.Failure = lt->AppTextAt(28816);
        t.Seconds = lt->AppTextAt(7044);
        t.SlewUnit = lt->AppTextAt(35143);
    }
    t.Disabled = DisabledText;
    t.Overflow = OverflowText;
    t.Micro = MicroPrefix;
    t.PhaseName = StripAmpersands(PhasedifferenceMenuItem->Caption());
    for (int i = 0; i < kValuesItemCount; ++i)
        if (FItems[i]) t.Names[static_cast<size_t>(i)] = StripAmpersands(FItems[i]->Caption());
    t.Units = UnitTexts;
    return t;
}

void TVoltmeterValuesWindow::CalculateValues() {
    // A hidden window is not calculated. FormShow sets FShowingNow because the form does not yet
    // count as visible there, and the first values would otherwise be missing.
    if (!Visible() && !FShowingNow) return;
    const TValuesWindowSources s = Src();
    const int ch = ActiveChannel;
    Rows = PlaceValuesRows(Record());
    const TValuesTexts texts = CellTexts();
    // The input borrows its pointers from this function and the window: texts and the analyser are
    // locals. It is therefore used for this one calculation and not kept.
    TValuesInput in;
    in.Channel = ch;
    in.Record = &Record();
    in.Rows = &Rows;
    in.Texts = &texts;
    in.SampleFrequency = SampleFrequency;
    in.UnitsGain = UnitsGain[ch];
    in.StartMoment = StartMoment;
    in.VoltmeterItems = MeasurementMenuItem->Count();
    in.XCursorLeft = XCursorLeft;
    in.XCursorRight = XCursorRight;
    in.YCursorLower = YCursorLower;
    in.YCursorUpper = YCursorUpper;
    in.Results = &VoltmeterResults;
    if (s.AppSettings) in.DateTimeStyle = s.AppSettings->wDateTimeFormatIndex();
    // One less than the buffer holds, because a record is read from index 0 up to and including
    // its length: MakeValuesRecord needs maxLength + 1 codes.
    const int32_t maxLength =
        std::min(s.Driver ? s.Driver->lMaxRecordLength : 65520, kChannelBufferWords - 1);
    // The owner can supply the settings that belong to the record on show. If it gives none, the
    // current program settings are used instead.
    TSettings* measured = RecordSettings ? RecordSettings() : nullptr;
    if (!measured) measured = s.Settings;
    // The record's own time base and ranges: it is measured as it was
    // measured, whatever was chosen for the next one.
    // (The recorder's rate is its sample time, which it gives as
    // SampleFrequency.)
    if (RecordSettings && measured && Tag() != dtTrans)
        in.SampleFrequency = measured->rSampleFrequency();
    // The four channels are prepared although one is shown, since the phase items compare channel
    // 1 with channel 2. Without settings a scale keeps its defaults, such as sensitivity 1 and
    // offset 0.
    for (int n = 1; n <= 4; ++n) {
        TValuesChannelScale& sc = in.Scales[n];
        if (measured) {
            sc.Sensitivity = measured->GetSensitivity(n);
            sc.Offset = measured->GetOffset(n);
            sc.DCLevel = measured->GetDCLevel(n);
            sc.Gain = measured->GetGain(n);
            sc.UnitsGain = measured->GetUnitsGain(n);
            sc.UnitsOffset = measured->GetUnitsOffset(n);
            sc.Invert = measured->GetInvert(n);
        }
        const uint16_t* codes = s.Driver ? s.Driver->ChannelData[n] : nullptr;
        // The leading samples the instrument had not filled belong to the
        // oscilloscope's record; the recorder's has none.
        const int32_t unfilled = s.Driver && Tag() != dtTrans ? s.Driver->lUnfilledSamples : 0;
        TValuesRecord& r = in.Records[n] =
            MakeValuesRecord(codes, measured ? measured->lRecordLength() : 1, maxLength,
                             measured ? measured->lPreSamples() : 0, unfilled);
        // Minimum, maximum and overflow come from the driver, not from a search through the codes.
        // Without a driver the record has no buffer either and reads as the empty code.
        if (s.Driver) {
            r.Minimum = s.Driver->ChannelMinimum[n];
            r.Maximum = s.Driver->ChannelMaximum[n];
            r.Overflow = s.Driver->ChannelOverflow[n];
        }
    }
    if (s.Driver) in.Sig = s.Driver->GetNrSignificantFiguresFor(ch, in.Scales[ch].Sensitivity);
    // The analyser lives until the end of this function; in.Analyser only borrows it.
    const std::unique_ptr<TValuesAnalyser> analyser =
        VoltMeterAnalyser(s.VoltMeter, this, measured);
    in.Analyser = analyser.get();

    // The calculation works on a copy of the cursors and may move them. The fields are written
    // back below, so the window afterwards holds the positions and voltages that belong to the
    // values shown.
    TValuesCursors cursors{LeftCursorIndex, RightCursorIndex, LeftCursorVoltage,
                           RightCursorVoltage};
    TValuesGridCells cells(StringGrid);
    CalculateValueCells(in, cursors, Decimals, cells);
    LeftCursorIndex = cursors.Left;
    RightCursorIndex = cursors.Right;
    LeftCursorVoltage = cursors.LeftVoltage;
    RightCursorVoltage = cursors.RightVoltage;
}

void TVoltmeterValuesWindow::ApplyLanguageTexts() {
    // Sets font names, captions, units and column titles in the program's language and then
    // recalculates, since names and units are cells too. Without language texts the captions stay,
    // but the fonts and values are still renewed.
    const TValuesWindowSources s = Src();
    std::string fontName = Font()->Name();
    if (s.AppSettings) ProportionalFontName(s.AppSettings->lAppLanguage(), fontName);
    Font()->SetName(fontName);
    for (int ch = 1; ch <= 4; ++ch) {
        ChannelRecords[ch].Font->SetName(fontName);
        ChannelButtons[ch]->Font()->SetName(fontName);
    }
    if (const TLanguageTexts* t = s.Texts) {
        std::string hint = t->AppTextAt(20158);
        // Drops the first word of the text and starts the rest with a capital: "press here" would
        // become "Here". A text without a blank leaves an empty hint.
        size_t blank = hint.find(' ');
        hint = blank == std::string::npos ? std::string() : hint.substr(blank + 1);
        if (!hint.empty())
            hint[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(hint[0])));
        StringGrid->SetHint(hint);
        for (int ch = 1; ch <= 4; ++ch) {
            auto& u = UnitTexts[ch];
            const std::string unit = s.Settings ? s.Settings->GetUnits(ch) : std::string();
            // The order is that of the items 0 to 9. The first five are in the channel's own unit;
            // the others have units of their own, whatever the channel measures. Each is cut to
            // five characters.
            const std::string texts[kVoltmeterItemCount] = {unit,
                                                            unit,
                                                            unit,
                                                            unit,
                                                            unit,
                                                            t->AppTextAt(28039),
                                                            t->AppTextAt(6485),
                                                            t->AppTextAt(28150),
                                                            t->AppTextAt(6513),
                                                            t->AppTextAt(6489)};
            for (int i = 0; i < kVoltmeterItemCount; ++i)
                u[static_cast<size_t>(i)] = Utf8Left(texts[i], 5);
        }
        // The captions of the ten items lie 21 apart in the text table: item 0 is read at 8353,
        // item 2 at 8395 and item 9 at 8542.
        for (int i = 0; i < MeasurementMenuItem->Count(); ++i)
            MeasurementMenuItem->Items(i)->SetCaption(t->MenuTextAt(8353 + 21 * i));
        const std::pair<TMenuItem*, int> captions[] = {{MeasurementMenuItem, 10120},
                                                       {TimeMenuItem, 10171},
                                                       {LeftRiseTimeMenuItem, 10222},
                                                       {RightRiseTimeMenuItem, 10273},
                                                       {SampleTimeLeftCursorMenuItem, 10324},
                                                       {SampleTimeRightCursorMenuItem, 10375},
                                                       {SampleTimeDifferenceMenuItem, 10426},
                                                       {FrequencyMenuItem, 10681},
                                                       {VoltageMenuItem, 10885},
                                                       {VoltageLeftCursorMenuItem, 10936},
                                                       {VoltageRightCursorMenuItem, 10987},
                                                       {VoltageDifferenceMenuItem, 11038},
                                                       {XVoltageleftMenuItem, 11293},
                                                       {XvoltagerightMenuItem, 11344},
                                                       {XVoltagediffMenuItem, 11395},
                                                       {YVoltageupperMenuItem, 11446},
                                                       {YVoltagelowerMenuItem, 11497},
                                                       {YvoltagediffMenuItem, 11548},
                                                       {SlewRateMenuItem, 10732},
                                                       {LeftSlewRateMenuItem, 10783},
                                                       {RightSlewRateMenuItem, 10834},
                                                       {PhasedifferenceMenuItem, 11089},
                                                       {DegreesMenuItem, 11140},
                                                       {RadialsMenuItem, 11191},
                                                       {CosPhiMenuItem, 11242},
                                                       {AutoCorrectPointsMenuItem, 11599},
                                                       {AutoTrackingCursorMenuItem, 11650},
                                                       {CalculateValueMenuItem, 11701},
                                                       {ShowMeasurementNameMenuItem, 11752},
                                                       {ShowMeasuredValueMenuItem, 11803},
                                                       {ShowMeasurementUnitMenuItem, 11854},
                                                       {DisplayFontMenuItem, 11905},
                                                       {BackgroundColorMenuItem, 6232}};
        for (auto [item, offset] : captions)
            item->SetCaption(t->MenuTextAt(offset));
        // The background colour is chosen in a dialog.
        BackgroundColorMenuItem->SetCaption(t->MenuTextAt(6232) + t->MenuTextAt(5));
        CountPulsesMenuItem->SetCaption("Nr. pulses");
        ImpendanceMenuItem->SetCaption(t->AppTextAt(32035) + Utf8Left(t->MenuTextAt(5), 114));
        DisabledText = t->AppTextAt(35032);
        OverflowText = t->AppTextAt(34921);
        ConfigBtn->SetCaption(t->AppTextAt(35254));
        const TValuesChannelRecord& r = Record();
        int col = 0;
        // Titles are packed from the left, as the columns are: with the name hidden, the value's
        // title goes into column 0 and the unit's into column 1. The col test stops at the grid's
        // edge while the column count does not yet match the flags.
        const std::pair<bool, int> titles[] = {
            {r.bShowName, 35365}, {r.bShowValue, 35476}, {r.bShowUnit, 35587}};
        for (auto [shown, offset] : titles)
            if (shown && col < StringGrid->ColCount())
                StringGrid->SetCell(col++, 0, t->AppTextAt(offset));
    }
    CalculateValues();
}

// ------------------------------------------------------------ channels and modes

uint16_t TVoltmeterValuesWindow::SetChannel(uint16_t Channel) {
    // Returns the number it was given, also when it is out of range and nothing was done. The
    // channel really shown is in ActiveChannel.
    if (Channel == ActiveChannel) return Channel;
    if (Channel >= 1 && Channel <= 4) {
        // The click sets the channel; an owner's OnChannelChange may have sent
        // the window back, and that stays.
        ChannelButtons[Channel]->SetDown(true);
        MeasureChButtonClick(ChannelButtons[Channel]);
    }
    return Channel;
}

void TVoltmeterValuesWindow::SaveGridShape(int channel) {
    TValuesChannelRecord& r = ChannelRecords[channel];
    r.nRowCount = StringGrid->RowCount();
    r.nColCount = StringGrid->ColCount();
    // The value column is the second one behind the names and the first one without them; the unit
    // column is the last. Using last as the upper bound keeps the index inside a grid that has
    // fewer columns than the flags ask for.
    const int last = StringGrid->ColCount() - 1;
    if (r.bShowName) r.nNameColWidth = StringGrid->ColWidths(0);
    if (r.bShowValue) r.nValueColWidth = StringGrid->ColWidths(std::min(r.bShowName ? 1 : 0, last));
    if (r.bShowUnit) r.nUnitColWidth = StringGrid->ColWidths(last);
}

void TVoltmeterValuesWindow::MeasureChButtonClick(TObject* Sender) {
    int channel = 0;
    for (int ch = 1; ch <= 4; ++ch)
        if (Sender == ChannelButtons[ch]) channel = ch;
    if (channel == 0) return;
    // Nothing to switch: the grid already has this channel's shape, and saving and restoring it
    // would change nothing.
    if (channel == ActiveChannel) {
        RebuildGrid();
        return;
    }
    // The grid still shows the former channel here. Saved after the change of ActiveChannel, its
    // rows, columns and widths would be credited to the wrong channel.
    SaveGridShape(ActiveChannel);
    ActiveChannel = static_cast<uint16_t>(channel);
    ChannelButtons[channel]->SetDown(true);
    if (OnChannelChange) OnChannelChange(this);
    // The record is fetched only after OnChannelChange, because the owner may have sent the window
    // to another channel in that call. The rows, columns and widths below then belong to the
    // channel that is active now.
    const TValuesChannelRecord& r = Record();
    StringGrid->SetRowCount(std::max(1, r.nRowCount));
    StringGrid->SetColCount(std::max(1, r.nColCount));
    FormResize(this);
    const int last = StringGrid->ColCount() - 1;
    if (r.bShowName) StringGrid->SetColWidths(0, r.nNameColWidth);
    if (r.bShowValue)
        StringGrid->SetColWidths(std::min(r.bShowName ? 1 : 0, last), r.nValueColWidth);
    if (r.bShowUnit) StringGrid->SetColWidths(last, r.nUnitColWidth);
    RebuildGrid();
    ApplyLanguageTexts();
    // The window's own tracking flag mirrors the active channel's and has to be renewed before the
    // owner is told, as the owner may read it in the call.
    bAutoTrackingCursor = Record().bAutoTrackingCursor;
    if (OnCursorOptionsChange) OnCursorOptionsChange(this);
    RebuildGrid();
}

void TVoltmeterValuesWindow::EnableChannelButtons(int Mask) {
    // Bit 0 of the mask stands for channel 1, bit 3 for channel 4, and a set bit disables the
    // button: 2 disables channel 2 alone. An unchanged mask returns here, so repeated calls do not
    // touch the menu or the record.
    if (Mask == DisabledChannelMask) return;
    DisabledChannelMask = Mask;
    for (int ch = 1; ch <= 4; ++ch)
        ChannelButtons[ch]->SetEnabled((Mask & (1 << (ch - 1))) == 0);
    // A phase difference is measured between channels 1 and 2, so its menu needs both.
    if (ChannelButtons[1]->Enabled() && ChannelButtons[2]->Enabled()) {
        PhasedifferenceMenuItem->SetEnabled(true);
        return;
    }
    PhasedifferenceMenuItem->SetEnabled(false);
    // For the channel on show the items are switched off through the click handler, which also
    // takes their rows out of the grid. Only ticked items are clicked, since a click on an
    // unticked one would switch it on.
    for (int item : {viPhaseDegrees, viPhaseRadians, viPhaseCos})
        if (Record().Ticked(item)) GlobalMeasurementMenuItemClick(FItems[item]);
    for (int ch = 1; ch <= 4; ++ch)
        if (ch != ActiveChannel) {
            TValuesChannelRecord& r = ChannelRecords[ch];
            r.bPhaseDegrees = r.bPhaseRadians = r.bPhaseCos = false;
        }
}

void TVoltmeterValuesWindow::SetXYMode(uint8_t Value) {
    // Without this test, a second call with the same mode would park the present records in the
    // other mode's store and load old ones in their place.
    if (Value == bXYMode) return;
    bXYMode = Value;
    if (Value == 0 || Value == 1) {
        // Leaving a mode parks its row count and the records of channels 1 and 2, and the other
        // mode's set is loaded. From Yt to XY the records go to YtStore and come from XYStore.
        // Channels 3 and 4 keep their records in both modes. Changes made in one mode are
        // therefore found again on the way back.
        const bool toXY = Value == 1;
        (toXY ? YtRowCount : XYRowCount) = StringGrid->RowCount();
        for (int ch = 1; ch <= 2; ++ch) {
            (toXY ? YtStore : XYStore)[ch] = ChannelRecords[ch];
            ChannelRecords[ch] = (toXY ? XYStore : YtStore)[ch];
        }
        StringGrid->SetRowCount(std::max(1, toXY ? XYRowCount : YtRowCount));
    }
    RebuildGrid();
    FormResize(this);
    CalculateValues();
}

// ------------------------------------------------------------ menu handlers
//
// Each option handler turns the active channel's flag over and sets the check
// mark to match, so that a call from code acts as the user's click on a menu
// whose marks show the channel (DisplayPopupMenuPopup).

void TVoltmeterValuesWindow::DisplayPopupMenuPopup(TObject*) {
    // The menu is shared by the four channels, so its marks can still be those of another one.
    // They are set from the active record each time the menu opens.
    const TValuesChannelRecord& r = Record();
    for (int i = 0; i < kValuesItemCount; ++i)
        if (FItems[i]) FItems[i]->SetChecked(r.Ticked(i));
    AutoCorrectPointsMenuItem->SetChecked(r.bAutoCorrectPoints);
    AutoTrackingCursorMenuItem->SetChecked(r.bAutoTrackingCursor);
    CalculateValueMenuItem->SetChecked(r.bCalculate);
    ShowMeasurementNameMenuItem->SetChecked(r.bShowName);
    ShowMeasuredValueMenuItem->SetChecked(r.bShowValue);
    ShowMeasurementUnitMenuItem->SetChecked(r.bShowUnit);
}

void TVoltmeterValuesWindow::GlobalMeasurementMenuItemClick(TObject* Sender) {
    auto* clicked = dynamic_cast<TMenuItem*>(Sender);
    if (!clicked) return;
    TValuesChannelRecord& r = Record();
    // The check marks follow the record, so that a click from code toggles
    // what the channel shows.
    for (int i = 0; i < kValuesItemCount; ++i)
        if (FItems[i] && FItems[i] != clicked) FItems[i]->SetChecked(r.Ticked(i));
    int clickedItem = -1;
    for (int i = 0; i < kValuesItemCount; ++i)
        if (FItems[i] == clicked) clickedItem = i;
    // The new mark is the opposite of the record's flag, not of the mark as it was. A click from
    // code therefore works even when the menu last showed another channel.
    if (clickedItem >= 0) clicked->SetChecked(!r.Ticked(clickedItem));
    // Keeps the row count in step with the ticked items. A newly ticked item adds a row, unless
    // the grid was marked empty: then it uses the row that is there and only the mark goes.
    if (clicked->Checked()) {
        if (r.bGridEmpty)
            r.bGridEmpty = false;
        else
            StringGrid->SetRowCount(StringGrid->RowCount() + 1);
    } else if (StringGrid->RowCount() < 2) {
        // One row is left and a grid cannot have none, so the row is emptied and marked as free
        // for the next ticked item.
        r.bGridEmpty = true;
        for (int c = 0; c < StringGrid->ColCount(); ++c)
            StringGrid->SetCell(c, 0, "");
    } else {
        StringGrid->SetRowCount(StringGrid->RowCount() - 1);
    }
    // The flags are written back from the check marks, which is why the marks of the other items
    // were set from the record first. Marks left over from another channel would otherwise be
    // copied into this one.
    r.bAnyVoltmeterMeasurement = false;
    for (int i = 0; i < kValuesItemCount; ++i) {
        if (!FItems[i]) continue;
        *r.Flag(i) = FItems[i]->Checked();
        if (i < kVoltmeterItemCount) r.bAnyVoltmeterMeasurement |= FItems[i]->Checked();
    }
    RebuildGrid();
    FormResize(this);
    // While ReadIniSettings replays a file, bBusy is set, and this handler does not recalculate
    // for each item.
    if (!bBusy) CalculateValues();
}

void TVoltmeterValuesWindow::AutoCorrectPointsMenuItemClick(TObject*) {
    Record().bAutoCorrectPoints = !Record().bAutoCorrectPoints;
    AutoCorrectPointsMenuItem->SetChecked(Record().bAutoCorrectPoints);
    if (!bBusy) CalculateValues();
    // The owner is told after the calculation, which may have moved the cursors, so it finds the
    // new positions if it reads them.
    if (OnCursorOptionsChange) OnCursorOptionsChange(this);
}

void TVoltmeterValuesWindow::AutoTrackingCursorMenuItemClick(TObject*) {
    AutoTrackingCursorMenuItem->SetChecked(!Record().bAutoTrackingCursor);
    // The flag is kept twice, in the channel's record and in the window. MeasureChButtonClick
    // copies it to the window when another channel is chosen.
    bAutoTrackingCursor = Record().bAutoTrackingCursor = AutoTrackingCursorMenuItem->Checked();
    if (!bBusy) CalculateValues();
    if (OnCursorOptionsChange) OnCursorOptionsChange(this);
}

void TVoltmeterValuesWindow::AfterColumnChange() {
    // Writes the titles into the columns as they are now, lays the window out and then gives each
    // shown column its stored width. The widths come from the record, so they must have been
    // stored before the column count changed.
    ApplyLanguageTexts();
    FormResize(this);
    RestoreColumnWidths();
    StringGrid->SetLeftCol(0);
    if (!bBusy) CalculateValues();
}

void TVoltmeterValuesWindow::CalculateValueMenuItemClick(TObject*) {
    TValuesChannelRecord& r = Record();
    r.bCalculate = !r.bCalculate;
    CalculateValueMenuItem->SetChecked(r.bCalculate);
    // Switching off remembers the grid's size and cuts it to the header; switching on brings the
    // rows back, so 7 rows become 1 and then 7 again. The cells are blanked because the restored
    // rows could still carry old texts; AfterColumnChange writes titles and values anew.
    if (r.bCalculate) {
        StringGrid->SetRowCount(std::max(1, r.nRowCount));
        for (int row = 0; row < StringGrid->RowCount(); ++row)
            for (int c = 0; c < StringGrid->ColCount(); ++c)
                StringGrid->SetCell(c, row, "");
    } else {
        r.nRowCount = StringGrid->RowCount();
        r.nColCount = StringGrid->ColCount();
        StringGrid->SetRowCount(1);
    }
    AfterColumnChange();
}

// Shows or hides one of the three columns. The member pointer names the flag in the record, so one
// function serves the three menu items; position is the column's place when the three are shown.
void TVoltmeterValuesWindow::ColumnItemClick(TMenuItem* item, bool TValuesChannelRecord::*flag,
                                             int position) {
    TValuesChannelRecord& r = Record();
    const bool on = !(r.*flag);
    // The widths of the columns as they are, before one comes or goes.
    if (!on) StoreColumnWidths();
    r.*flag = on;
    item->SetChecked(on);
    const int shown = int{r.bShowName} + int{r.bShowValue} + int{r.bShowUnit};
    if (on) {
        // The grid has at least one column. The first column to be shown takes that one, and only
        // further ones add to the count.
        if (shown > 1) {
            StringGrid->SetColCount(StringGrid->ColCount() + 1);
            const int32_t widths[] = {r.nNameColWidth, r.nValueColWidth, r.nUnitColWidth};
            // With an earlier column hidden, the new one stands left of its usual position. If the
            // name is hidden and the unit joins the value, the grid has 2 columns and position 2
            // lies outside, so nothing is set here. RestoreColumnWidths then gives the widths by
            // the real places.
            if (position < StringGrid->ColCount())
                StringGrid->SetColWidths(position, widths[position]);
        }
    } else if (StringGrid->ColCount() < 2) {
        // The last column cannot be removed, so its cells are emptied instead.
        ClearFirstColumn();
    } else {
        StringGrid->SetColCount(StringGrid->ColCount() - 1);
    }
    AfterColumnChange();
}

void TVoltmeterValuesWindow::ShowMeasurementNameMenuItemClick(TObject*) {
    ColumnItemClick(ShowMeasurementNameMenuItem, &TValuesChannelRecord::bShowName, 0);
}
void TVoltmeterValuesWindow::ShowMeasuredValueMenuItemClick(TObject*) {
    ColumnItemClick(ShowMeasuredValueMenuItem, &TValuesChannelRecord::bShowValue, 1);
}
void TVoltmeterValuesWindow::ShowMeasurementUnitMenuItemClick(TObject*) {
    ColumnItemClick(ShowMeasurementUnitMenuItem, &TValuesChannelRecord::bShowUnit, 2);
}

void TVoltmeterValuesWindow::StoreColumnWidths() {
    TValuesChannelRecord& r = Record();
    // Counts only shown columns, so col is the real place in the grid. With the name hidden,
    // column 0 gives the value's width and column 1 the unit's. A hidden column keeps the width
    // stored earlier.
    int col = 0;
    for (auto [shown, width] :
         {std::pair{r.bShowName, &r.nNameColWidth}, std::pair{r.bShowValue, &r.nValueColWidth},
          std::pair{r.bShowUnit, &r.nUnitColWidth}})
        if (shown && col < StringGrid->ColCount()) *width = StringGrid->ColWidths(col++);
}

void TVoltmeterValuesWindow::RestoreColumnWidths() {
    const TValuesChannelRecord& r = Record();
    // The counterpart of StoreColumnWidths, and it must walk the columns in the same order, or
    // widths would change places.
    int col = 0;
    for (auto [shown, width] :
         {std::pair{r.bShowName, r.nNameColWidth}, std::pair{r.bShowValue, r.nValueColWidth},
          std::pair{r.bShowUnit, r.nUnitColWidth}})
        if (shown && col < StringGrid->ColCount()) StringGrid->SetColWidths(col++, width);
}

void TVoltmeterValuesWindow::ClearFirstColumn() {
    for (int row = 0; row < StringGrid->RowCount(); ++row)
        StringGrid->SetCell(0, row, "");
}

void TVoltmeterValuesWindow::ConfigBtnClick(TObject*) {
    // The menu opens at the button's upper left corner. Afterwards the focus goes to the grid and
    // the button is released, so that it does not stay down like a chosen channel's button.
    TPoint p = ConfigBtn->ClientToScreen(TPoint{0, 0});
    DisplayPopupMenu->Popup(p.X, p.Y);
    SetActiveControl(StringGrid);
    ConfigBtn->SetDown(false);
    RebuildGrid();
}

namespace {

// Runs run with a form's style switched, and switches it back however run
// ends.
void WithFormStyle(TForm* form, TFormStyle style, const std::function<void()>& run) {
    // No form means no style to switch, but run still has to be carried out.
    // ImpendanceMenuItemClick passes null when this window is itself the main form.
    if (!form) {
        run();
        return;
    }
    const TFormStyle before = form->FormStyle();
    form->SetFormStyle(style);
    TAtExit restore{[&] { form->SetFormStyle(before); }};
    run();
}

} // namespace

void TVoltmeterValuesWindow::RunWithStyle(TForm* form, TFormStyle style,
                                          const std::function<void()>& run) {
    WithFormStyle(form, style, run);
}

void TVoltmeterValuesWindow::ImpendanceMenuItemClick(TObject*) {
    TNumberInputDlg* dlg = NumberInputDlg;
    if (!dlg) return;
    TForm* mainForm = Application.MainForm() != this ? Application.MainForm() : nullptr;
    // The main form has the normal style while the dialog is open, so that one which stays on top
    // does not lie over it.
    RunWithStyle(mainForm, fsNormal, [&] {
        const TValuesWindowSources s = Src();
        if (s.Texts) {
            dlg->SetCaption(s.Texts->AppTextAt(709));
            dlg->Label1->SetCaption(s.Texts->AppTextAt(30925));
        }
        dlg->CheckBox1->SetVisible(false);
        dlg->UpperBound = 20000;
        dlg->LowerBound = 1e-5L;
        dlg->Value = Record().rImpedance;
        CenterFormOverControl(this, dlg);
        if (dlg->ShowModal() == mrOk) {
            // The value is clamped again, whatever the edit field returns, to the range that
            // ReadValuesChannelSettings also applies. If the dialog is cancelled, the record stays
            // as it was.
            Record().rImpedance = std::clamp<Extended>(dlg->InputEdit->Value(), 1e-5L, 20000);
            CalculateValues();
        }
    });
}

void TVoltmeterValuesWindow::DisplayFontMenuItemClick(TObject*) {
    TValuesChannelRecord& r = Record();
    FontDialog->SetFont(*r.Font);
    const bool chosen = FontDialog->Execute();
    TakeKeyboardBack();
    if (chosen) {
        // The choice is copied into the existing font object. The parked records in YtStore and
        // XYStore point to the same object; a new one put into r.Font would leave them with the
        // old pointer. FormResize follows because the row height depends on the font.
        r.Font->Assign(*FontDialog->Font());
        FormResize(this);
    }
}

void TVoltmeterValuesWindow::BackgroundColorMenuItemClick(TObject*) {
    TValuesChannelRecord& r = Record();
    BackgroundColorDialog->Color = r.clBackground;
    const bool chosen = BackgroundColorDialog->Execute();
    // The focus is taken back after a cancelled dialog too, and the window goes on receiving keys.
    TakeKeyboardBack();
    if (chosen) {
        r.clBackground = BackgroundColorDialog->Color;
        // The layout passes the record's background on to the grid and repaints it.
        FormResize(this);
    }
}

// ------------------------------------------------------------ layout and drawing

void TVoltmeterValuesWindow::FormResize(TObject*) {
    // Font and background come from the active channel, so the layout has to run after a channel
    // switch as well as after a change of size.
    const TValuesChannelRecord& r = Record();
    ApplyValuesLayout(r.Font, r.clBackground, ChannelButtons, ChannelCount(), 5);
}

void TVoltmeterValuesWindow::CaptionPaintBoxPaint(TObject*) {
    PaintCaptionStrip(Src().AppSettings, kCentredCaption);
}

void TVoltmeterValuesWindow::PaintSizeGlyph(TObject*) {
    PaintSizeGlyphBox();
}

void TVoltmeterValuesWindow::PaintCloseGlyph(TObject*) {
    PaintCloseGlyphBox();
}

void TVoltmeterValuesWindow::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect,
                                                TGridDrawState) {
    const TValuesChannelRecord& r = Record();
    if (StringGrid->Color() != r.clBackground) StringGrid->SetColor(r.clBackground);
    // Tells DrawGridCell which column holds the values and is to be right-aligned: 1 behind the
    // names, 0 without them, and -1 when values are hidden.
    DrawGridCell(Rect, ACol, ARow, r.Font, r.clBackground,
                 r.bShowValue ? (r.bShowName ? 1 : 0) : -1);
}

// ------------------------------------------------------------ pointer

void TVoltmeterValuesWindow::SizePaintBoxMouseDown(TObject*, TMouseButton Button, TShiftState, int,
                                                   int) {
    // The size and close buttons share the three glyph panel helpers; each hands over its own
    // panel, box and pressed flag, so the two presses do not mix.
    GlyphPanelDown(SizePanel, SizePaintBox, FSizePressed, Button);
}

void TVoltmeterValuesWindow::SizePaintBoxMouseMove(TObject*, TShiftState, int X, int Y) {
    GlyphPanelMove(SizePanel, SizePaintBox, FSizePressed, X, Y);
}

void TVoltmeterValuesWindow::SizePaintBoxMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    GlyphPanelUp(SizePanel, SizePaintBox, FSizePressed);
}

void TVoltmeterValuesWindow::ClosePaintBoxMouseDown(TObject*, TMouseButton Button, TShiftState, int,
                                                    int) {
    GlyphPanelDown(ClosePanel, ClosePaintBox, FClosePressed, Button);
}

void TVoltmeterValuesWindow::ClosePaintBoxMouseMove(TObject*, TShiftState, int X, int Y) {
    GlyphPanelMove(ClosePanel, ClosePaintBox, FClosePressed, X, Y);
}

void TVoltmeterValuesWindow::ClosePaintBoxMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    GlyphPanelUp(ClosePanel, ClosePaintBox, FClosePressed);
}

// ------------------------------------------------------------ showing and keys

void TVoltmeterValuesWindow::SendKeyToOwner(uint16_t& Key, TShiftState Shift) {
    // The tag tells which instrument the window belongs to: 1 the oscilloscope, 3 the recorder.
    // The window's owner is asked first and the program's own instrument is used when the owner is
    // not of that kind. With another tag the key is not passed on.
    if (Tag() == 1) {
        TScope* scope = AsScope(Owner());
        if (!scope) scope = ProgramScope();
        ScopePeerKeyDown(scope, Key, Shift);
    } else if (Tag() == 3) {
        TTrans* trans = AsTrans(Owner());
        if (!trans) trans = ProgramTrans();
        RecorderPeerKeyDown(trans, this, Key, Shift);
    }
}

void TVoltmeterValuesWindow::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    // Key is passed by reference, so what the instrument does to it is seen by the form's further
    // key handling.
    SendKeyToOwner(Key, Shift);
    StringGrid->SetLeftCol(0);
}

void TVoltmeterValuesWindow::FormKeyPress(TObject*, char& Key) {
    // The key that opens the menu is the first character of the button's caption, so it changes
    // with the language. The comparison is exact, upper and lower case being different keys.
    const std::string& caption = ConfigBtn->Caption();
    if (!caption.empty() && Key == caption[0]) {
        Key = 0; // handled once, not again by the grid
        ConfigBtnClick(ConfigBtn);
    } else if (Key >= '1' && Key <= '4') {
        // Subtracting '0' turns the digit into the channel number, '3' into 3; the condition above
        // keeps it inside the button array. The key is cleared before the click, so the grid's own
        // handler does not switch again.
        const int ch = Key - '0';
        Key = 0;
        MeasureChButtonClick(ChannelButtons[ch]);
    }
}

} // namespace kardeno
