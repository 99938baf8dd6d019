// The measured-values window as the user sees and works it: the layout, the
// glyphs of the roll-up and close buttons, the cells, the pointer on the
// caption strip, the buttons and the edges, and the option dialogs.
#include "components/speedbtn.h"
#include "core/appset.h"
#include "core/global.h"
#include "core/settings.h"
#include "dialogs/numinput.h"
#include "driver/adkx520.h"
#include "instruments/scope/scope_dialog_fixture.h"
#include "instruments/shared/valueswin.h"
#include "platform/bitmap.h"
#include "platform/extctrls.h"
#include "platform/grids.h"
#include "platform/portaccess.h"
#include "platform/recordingcanvas.h"
#include "platform/support_later.h"
// Qt last: its keywords would clash with the text slots' names.
#include "instruments/voltmeter/voltmeter.h"
#include "platform/support_controls.h"

#include <QApplication>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kardeno::test {
namespace {

// ------------------------------------------------------------ layout

TEST(ValuesLayout, TableOverRowsFontsChannelsAndRollUp) {
    struct Case {
        int rows, headerFont, recordFont, line, channels;
        bool full;
        int stripLeft, stripTop;
        int header, row, gridHeight, clientHeight, configX;
    };
    const Case cases[] = {
        // 12-pixel fonts, 7 rows: (16 + 1) x 6 + 2 + 16 = 120; 18 + 120 + 6.
        {7, -12, -12, 1, 2, true, 1, 1, 16, 16, 120, 1 + 144, 1 + 27},
        {7, 12, -12, 1, 2, false, 1, 1, 16, 16, 120, 1 + 17, 1 + 27},
        {7, -12, -12, 1, 1, true, 0, 0, 16, 16, 120, 144, 1},
        // Other fonts and lines: row 0 by the form's font, the rest by the record's.
        {3, -11, -16, 2, 4, true, 1, 1, 15, 20, (20 + 2) * 2 + 4 + 15, 1 + 18 + 63 + 6, 1 + 53},
        {1, -12, -20, 1, 2, true, 1, 1, 16, 24, 2 + 16, 1 + 18 + 18 + 6, 1 + 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "rows " << c.rows << " channels " << c.channels << " full " << c.full);
        TValuesLayoutInput in;
        in.ClientWidth = 373;
        in.RowCount = c.rows;
        in.HeaderFontHeight = c.headerFont;
        in.RecordFontHeight = c.recordFont;
        in.GridLineWidth = c.line;
        in.ChannelCount = c.channels;
        in.FullWindow = c.full;
        in.StripLeft = c.stripLeft;
        in.StripTop = c.stripTop;
        const TValuesLayout l = LayValuesWindow(in);
        EXPECT_EQ(l.FixedHeader, c.rows > 1);
        EXPECT_EQ(l.HeaderRowHeight, c.header);
        EXPECT_EQ(l.RowHeight, c.row);
        EXPECT_EQ(l.Grid, Bounds(3, c.stripTop + 18, 373 - 8, c.gridHeight));
        EXPECT_EQ(l.ClientHeight, c.clientHeight); // rolled up: the width is the caller's
        EXPECT_EQ(l.ConfigBtn, TPoint(c.configX, c.stripTop + 1));
        // The panels at the strip's right end, the strip 4 narrower than the form.
        EXPECT_EQ(l.StripWidth, 369);
        EXPECT_EQ(l.ClosePanel, TPoint(369 - 12 + c.stripLeft - 1, c.stripTop + 1));
        EXPECT_EQ(l.SizePanel, TPoint(l.ClosePanel.X - 13, c.stripTop + 1));
        const int buttons = c.channels < 2 ? 0 : c.channels;
        ASSERT_EQ(l.ChannelButtonCount, buttons);
        for (int i = 0; i < buttons; ++i)
            EXPECT_EQ(l.ChannelButtons[static_cast<size_t>(i)],
                      TPoint(c.stripLeft + 1 + 13 * i, c.stripTop + 1));
    }
}

TEST(ValuesLayout, EdgesAndWidening) {
    // Within 3 pixels of either edge of a panel 200 wide.
    const std::pair<int, TValuesEdge> edges[] = {
        {0, TValuesEdge::Left},   {3, TValuesEdge::Left},    {4, TValuesEdge::None},
        {195, TValuesEdge::None}, {196, TValuesEdge::Right}, {199, TValuesEdge::Right}};
    for (auto [x, edge] : edges)
        EXPECT_EQ(ValuesEdgeAt(x, 200), edge) << x;
    // The configuration button's right edge + 3 x 13.
    EXPECT_EQ(ValuesMinimumWidth(40, 357, 344), 79);

    // The right edge follows the pointer, up to the limit.
    TValuesWidening right{TValuesEdge::Right, 196, 1000};
    EXPECT_EQ(WidenValuesWindow(right, 206, {50, 200}, 79), (TValuesSpan{50, 210}));
    EXPECT_EQ(right.Reference, 206);
    EXPECT_EQ(WidenValuesWindow(right, 5000, {50, 210}, 79), (TValuesSpan{50, 1000}));
    // ... and stops at the minimum, where the reference stays.
    EXPECT_EQ(WidenValuesWindow(right, 0, {50, 100}, 79), (TValuesSpan{50, 79}));
    EXPECT_EQ(right.Reference, 79);

    // The left edge moves the window and narrows it; the pointer is then
    // measured from the new edge.
    TValuesWidening left{TValuesEdge::Left, 2, 1000};
    EXPECT_EQ(WidenValuesWindow(left, -8, {50, 200}, 79), (TValuesSpan{40, 210}));
    EXPECT_EQ(left.Reference, 0);
    EXPECT_EQ(WidenValuesWindow(left, 500, {40, 210}, 79), (TValuesSpan{540, 79}));
    EXPECT_EQ(left.Reference, 0);
}

// ------------------------------------------------------------ glyphs and cells

// The window-text pixels of a 12 x 12 face with the glyph painted on it;
// every other pixel must be the button face.
std::set<std::pair<int, int>> GlyphOnFace(const std::vector<TPoint>& pixels) {
    TBitmap face;
    face.SetSize(12, 12);
    PaintGlyph(face.Canvas, Rect(0, 0, 12, 12), pixels);
    std::set<std::pair<int, int>> dark;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const TColor c = face.Canvas->Pixels(x, y);
            if (c == ColorToRGB(clWindowText))
                dark.insert({x, y});
            else
                EXPECT_EQ(c, ColorToRGB(clBtnFace)) << x << "," << y;
        }
    return dark;
}

TEST(ValuesGlyphs, PixelsOnTheFace) {
    using P = std::set<std::pair<int, int>>;
    const P up{{3, 2}, {2, 3}, {3, 3}, {4, 3}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}};
    const P down{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {2, 3}, {3, 3}, {4, 3}, {3, 4}};
    auto lower = [](const P& p) {
        P moved;
        for (auto [x, y] : p)
            moved.insert({x, y + 1});
        return moved;
    };
    EXPECT_EQ(GlyphOnFace(SizeGlyphPixels(true, false)), up);
    EXPECT_EQ(GlyphOnFace(SizeGlyphPixels(false, false)), down);
    EXPECT_EQ(GlyphOnFace(SizeGlyphPixels(true, true)), lower(up));
    EXPECT_EQ(GlyphOnFace(SizeGlyphPixels(false, true)), lower(down));

    const P x{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {2, 1}, {3, 2}, {4, 3}, {5, 4},
              {6, 5}, {1, 5}, {2, 4}, {4, 2}, {5, 1}, {2, 5}, {3, 4}, {5, 2}, {6, 1}};
    EXPECT_EQ(GlyphOnFace(CloseGlyphPixels(false)), x);
    EXPECT_EQ(GlyphOnFace(CloseGlyphPixels(true)), lower(x));
}

TEST(ValuesCells, FramesTextsAndTheHeaderEdge) {
    TFont font;
    font.SetName("Arial");
    font.SetHeight(-12);
    const TRect cell(10, 20, 130, 36);
    TRecordingCanvas canvas;

    // A value cell: framed in silver on the background, text right-aligned.
    DrawValuesCell(&canvas, cell, "1.50", {&font, clYellow, clSilver, false, true});
    const int w = canvas.TextWidth("1.50");
    EXPECT_EQ(canvas.Lines(),
              (std::vector<std::string>{"Rectangle(9,19,131,37) pen=clSilver/1/psSolid/pmCopy "
                                        "brush=clYellow/bsSolid",
                                        "TextRect(10,20,130,36," + std::to_string(130 - 2 - w) +
                                            ",22,\"1.50\") font=Arial/-12/-/clWindowText "
                                            "brush=clYellow/bsSolid"}));

    // A name cell starts 2 pixels in; the header is framed in window text
    // and gets its raised edge.
    canvas.Clear();
    DrawValuesCell(&canvas, cell, "Name", {&font, clBtnFace, clWindowText, true, false});
    EXPECT_EQ(
        canvas.Lines(),
        (std::vector<std::string>{
            "Rectangle(9,19,131,37) pen=clWindowText/1/psSolid/pmCopy brush=clBtnFace/bsSolid",
            "TextRect(10,20,130,36,12,22,\"Name\") font=Arial/-12/-/clWindowText "
            "brush=clBtnFace/bsSolid",
            "MoveTo(129,20)", "LineTo(10,20) pen=clBtnHighlight/1/psSolid/pmCopy",
            "LineTo(10,35) pen=clBtnHighlight/1/psSolid/pmCopy", "MoveTo(10,35)",
            "LineTo(130,35) pen=clWindowText/1/psSolid/pmCopy"}));
}

class ValuesCellPixels : public CoreFixture {};

TEST_F(ValuesCellPixels, FrameAroundTheFilledCell) {
    TBitmap b;
    b.SetSize(20, 12);
    b.Canvas->Brush->Color = clBlack;
    b.Canvas->FillRect(Rect(0, 0, 20, 12));
    TFont font;
    font.SetHeight(-8);
    DrawValuesCell(b.Canvas, Rect(2, 2, 18, 10), "", {&font, clYellow, clSilver, false, true});
    // The frame lies one pixel outside the cell, on the grid's lines.
    for (int x = 1; x <= 18; ++x) {
        EXPECT_EQ(b.Canvas->Pixels(x, 1), ColorToRGB(clSilver)) << x;
        EXPECT_EQ(b.Canvas->Pixels(x, 10), ColorToRGB(clSilver)) << x;
    }
    for (int y = 1; y <= 10; ++y) {
        EXPECT_EQ(b.Canvas->Pixels(1, y), ColorToRGB(clSilver)) << y;
        EXPECT_EQ(b.Canvas->Pixels(18, y), ColorToRGB(clSilver)) << y;
    }
    EXPECT_EQ(b.Canvas->Pixels(2, 2), ColorToRGB(clYellow));
    EXPECT_EQ(b.Canvas->Pixels(17, 9), ColorToRGB(clYellow));
    EXPECT_EQ(b.Canvas->Pixels(0, 0), ColorToRGB(clBlack));
    EXPECT_EQ(b.Canvas->Pixels(19, 11), ColorToRGB(clBlack));
}

// ------------------------------------------------------------ the window

class TImpedanceVoltMeter : public TVoltMeter {
public:
    using TVoltMeter::TVoltMeter;
    std::vector<Extended> Impedances;
    uint8_t AnalyseChannel(TForm*, int, bool, bool, int, int, Extended, Extended, int32_t&,
                           int32_t&, TAnalysisResults&) override {
        return 0;
    }
    Extended GetMeasurementValue(int, int, const TAnalysisResults&, Extended impedance,
                                 Extended) override {
        Impedances.push_back(impedance);
        return impedance;
    }
};

// Notes the window's form style when a dialog shows.
class TStyleNotingDialogs : public TRecordingDialogService {
public:
    TForm* Window = nullptr;
    std::vector<TFormStyle> Styles;
    bool FontDialog(TFontChoice& font, TFontDialogOptions options) override {
        if (Window) Styles.push_back(Window->FormStyle());
        return TRecordingDialogService::FontDialog(font, options);
    }
};

class ValuesViewTest : public ScopeDialogFixture {
protected:
    void SetUp() override {
        ScopeDialogFixture::SetUp();
        SetDialogService(&StyleDialogs);
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Driver = std::make_unique<TKX520>();
        Driver->nChannels = 2;
        // A record of measured samples (a new driver's buffers hold none).
        for (int ch = 1; ch <= 2; ++ch)
            std::fill_n(Driver->ChannelData[ch], 2000, uint16_t{30000});
        wInstrumentChannels = 2;
        Volt = new TImpedanceVoltMeter(nullptr);
        W = Create<TVoltmeterValuesWindow>(nullptr);
        StyleDialogs.Window = W;
        W->SetOwnerTag(1);
        W->Sources = {&Live, &App, Driver.get(), &Texts, Volt};
        W->SampleFrequency = 1e6;
        W->SetCaption("Oscilloscope - measured values");
    }
    void TearDown() override {
        W->Free();
        delete Volt;
        Driver.reset();
        wInstrumentChannels = 0;
        Screen.SetMetricsForTesting(nullptr);
        SetDialogService(nullptr);
        ScopeDialogFixture::TearDown();
    }
    // A point of a control in the form's client coordinates.
    TPoint At(TControl* control, int x, int y) {
        return W->ScreenToClient(control->ClientToScreen(TPoint{x, y}));
    }
    // A move with the left button held, to the widget of the control that
    // was pressed (as the window system sends it while the button is down);
    // p in the form's client coordinates.
    void DragOn(TWinControl* pressed, TPoint p) {
        QWidget* w = pressed->Widget();
        const TPoint offset = W->ClientOffset();
        const QPoint local = w->mapFrom(W->Widget(), QPoint(p.X + offset.X, p.Y + offset.Y));
        SendMouse(w, QEvent::MouseMove, local, Qt::NoButton, Qt::LeftButton);
    }
    int StripLeft() const { return W->CaptionPaintBox->Left(); }
    int StripTop() const { return W->CaptionPaintBox->Top(); }

    TSettings Live;
    TApplicationSettings App;
    std::unique_ptr<TKX520> Driver;
    TImpedanceVoltMeter* Volt = nullptr;
    TVoltmeterValuesWindow* W = nullptr;
    TStyleNotingDialogs StyleDialogs;
};

TEST_F(ValuesViewTest, ShownWindowTakesTheLayout) {
    EXPECT_EQ(W->BorderStyle(), bsNone);
    // Never above everything: a modal dialog must come out on top of it.
    EXPECT_EQ(W->FormStyle(), fsNormal);
    EXPECT_TRUE(W->ToolWindow());
    EXPECT_EQ(W->CaptionPaintBox->Height(), 14);
    EXPECT_EQ(W->ClientWidth(), W->StringGrid->Width() + 8); // the creation size
    EXPECT_EQ(W->ClientHeight(), W->StringGrid->Top() + W->StringGrid->Height() + 4);
    W->Show();
    ASSERT_EQ(W->Font()->Height(), -12);
    ASSERT_EQ(W->ChannelRecords[1].Font->Height(), -12);
    TStringGrid* g = W->StringGrid;
    const int top = StripTop();
    EXPECT_EQ(g->FixedRows(), 1);
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(g->RowHeights(r), 16) << r;
    EXPECT_EQ(g->Left(), 3);
    EXPECT_EQ(g->Top(), top + 18);
    EXPECT_EQ(g->Width(), W->ClientWidth() - 8);
    EXPECT_EQ(g->Height(), 120);
    EXPECT_EQ(W->ClientHeight(), top + 144);
    // The strip's buttons and panels.
    const int left = StripLeft();
    const int stripWidth = W->CaptionPaintBox->Width();
    EXPECT_EQ(stripWidth, W->BorderPanel->Width() - 4);
    EXPECT_EQ(W->ChannelButtons[1]->Left(), left + 1);
    EXPECT_EQ(W->ChannelButtons[2]->Left(), left + 14);
    EXPECT_EQ(W->ConfigBtn->Left(), left + 27);
    EXPECT_EQ(W->ConfigBtn->Top(), top + 1);
    EXPECT_FALSE(W->ChannelButtons[3]->Visible());
    EXPECT_EQ(W->ClosePanel->Left(), stripWidth - 12 + left - 1);
    EXPECT_EQ(W->SizePanel->Left(), W->ClosePanel->Left() - 13);
    EXPECT_EQ(W->ClosePanel->Top(), top + 1);
    EXPECT_EQ(W->SizePanel->Top(), top + 1);
    EXPECT_EQ(W->ClosePanel->Width(), 12);

    // Rolled up: only the strip, the width kept.
    const int width = W->Width();
    W->SizePanelClick(W->SizePanel);
    EXPECT_EQ(W->ClientHeight(), top + 17);
    EXPECT_EQ(W->Width(), width);
    W->SizePanelClick(W->SizePanel);
    EXPECT_EQ(W->ClientHeight(), top + 144);

    // One channel: the configuration button takes the first place.
    Driver->nChannels = 1;
    W->FormResize(W);
    EXPECT_EQ(W->ConfigBtn->Left(), left + 1);
}

TEST_F(ValuesViewTest, RollUpAndCloseButtonsFollowThePointer) {
    W->Show();
    TPanel* panel = W->SizePanel;
    const TPoint in = At(W->SizePaintBox, 3, 3);
    const TPoint out(in.X - 40, in.Y + 60);
    MouseAt(W, QEvent::MouseButtonPress, in);
    EXPECT_EQ(panel->BevelOuter(), bvLowered);
    DragOn(panel, out);
    EXPECT_EQ(panel->BevelOuter(), bvRaised);
    DragOn(panel, in);
    EXPECT_EQ(panel->BevelOuter(), bvLowered);
    MouseAt(W, QEvent::MouseButtonRelease, in);
    EXPECT_EQ(panel->BevelOuter(), bvRaised);
    EXPECT_FALSE(W->bFullWindow);
    EXPECT_EQ(W->ClientHeight(), StripTop() + 17);

    // Let go outside: no click.
    MouseAt(W, QEvent::MouseButtonPress, in);
    DragOn(panel, out);
    MouseAt(W, QEvent::MouseButtonRelease, out);
    EXPECT_EQ(panel->BevelOuter(), bvRaised);
    EXPECT_FALSE(W->bFullWindow);

    // The close button closes the window through the owner's handler.
    int closed = 0;
    W->OnClose = [&](TObject*, TCloseAction&) { ++closed; };
    const TPoint x = At(W->ClosePaintBox, 3, 3);
    MouseAt(W, QEvent::MouseButtonPress, x);
    EXPECT_EQ(W->ClosePanel->BevelOuter(), bvLowered);
    MouseAt(W, QEvent::MouseButtonRelease, x);
    EXPECT_EQ(W->ClosePanel->BevelOuter(), bvRaised);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(W->Visible());
}

TEST_F(ValuesViewTest, CaptionDragMovesAndEdgesWiden) {
    TScreenMetrics metrics;
    metrics.Desktop = metrics.VirtualDesktop = Rect(0, 0, 1200, 900);
    metrics.WorkArea = Rect(0, 0, 1000, 870);
    Screen.SetMetricsForTesting(&metrics);
    W->Show();
    W->SetBounds(100, 100, W->Width(), W->Height());

    // A drag on the strip moves the window by the pointer's offset.
    const TPoint grip = At(W->CaptionPaintBox, 80, 6);
    MouseAt(W, QEvent::MouseButtonPress, grip);
    DragOn(W->BorderPanel, TPoint(grip.X + 30, grip.Y + 20));
    MouseAt(W, QEvent::MouseButtonRelease, TPoint(grip.X + 30, grip.Y + 20));
    EXPECT_EQ(W->Left(), 130);
    EXPECT_EQ(W->Top(), 120);

    // The edges show the resize cursor; the middle does not.
    const TPoint leftEdge = At(W->BorderPanel, 1, 40);
    MoveTo(W, leftEdge);
    EXPECT_EQ(W->BorderPanel->Cursor(), crSizeWE);
    const int belowGrid = W->StringGrid->Top() + W->StringGrid->Height() + 1;
    MoveTo(W, At(W->BorderPanel, W->BorderPanel->Width() / 2, belowGrid));
    EXPECT_EQ(W->BorderPanel->Cursor(), crDefault);
    MoveTo(W, leftEdge);
    EXPECT_EQ(W->BorderPanel->Cursor(), crSizeWE);
    const int height = W->Height();

    // Dragging the left edge far to the right stops at the minimum width.
    MouseAt(W, QEvent::MouseButtonPress, leftEdge);
    DragOn(W->BorderPanel, TPoint(leftEdge.X + 500, leftEdge.Y));
    const int minimum = W->ConfigBtn->Left() + W->ConfigBtn->Width() + 39;
    EXPECT_EQ(W->Width(), minimum);
    EXPECT_EQ(W->Height(), height);
    EXPECT_EQ(W->Top(), 120);
    MouseAt(W, QEvent::MouseButtonRelease, TPoint(leftEdge.X + 500, leftEdge.Y));

    // The right edge goes no further than the work area's width.
    W->SetBounds(10, 120, 300, height);
    ASSERT_EQ(W->Width(), 300);
    const TPoint rightEdge = At(W->BorderPanel, W->BorderPanel->Width() - 3, 40);
    MoveTo(W, rightEdge);
    EXPECT_EQ(W->BorderPanel->Cursor(), crSizeWE);
    MouseAt(W, QEvent::MouseButtonPress, rightEdge);
    DragOn(W->BorderPanel, TPoint(rightEdge.X + 50, rightEdge.Y));
    EXPECT_EQ(W->Width(), 350);
    DragOn(W->BorderPanel, TPoint(rightEdge.X + 5000, rightEdge.Y));
    EXPECT_EQ(W->Width(), 1000);
    MouseAt(W, QEvent::MouseButtonRelease, TPoint(rightEdge.X + 5000, rightEdge.Y));
    // The layout followed the width.
    EXPECT_EQ(W->StringGrid->Width(), W->ClientWidth() - 8);
    EXPECT_EQ(W->ClosePanel->Left(), W->CaptionPaintBox->Width() - 12 + StripLeft() - 1);
}

TEST_F(ValuesViewTest, RowsAndColumnsChangeTheLayout) {
    W->Show();
    const int top = StripTop();
    TMenuItem* items[] = {W->SampleTimeLeftCursorMenuItem, W->SampleTimeRightCursorMenuItem,
                          W->SampleTimeDifferenceMenuItem, W->VoltageLeftCursorMenuItem,
                          W->VoltageRightCursorMenuItem,   W->VoltageDifferenceMenuItem};
    for (TMenuItem* item : items)
        W->GlobalMeasurementMenuItemClick(item);
    // Only the header row is left; it is no fixed row then.
    EXPECT_EQ(W->StringGrid->RowCount(), 1);
    EXPECT_EQ(W->StringGrid->FixedRows(), 0);
    EXPECT_EQ(W->StringGrid->Cells(0, 0), "Name");
    EXPECT_EQ(W->ClientHeight(), top + 18 + 2 + 16 + 6);
    W->GlobalMeasurementMenuItemClick(W->CountPulsesMenuItem);
    EXPECT_EQ(W->StringGrid->RowCount(), 2);
    EXPECT_EQ(W->StringGrid->FixedRows(), 1);
    EXPECT_EQ(W->ClientHeight(), top + 18 + 17 + 2 + 16 + 6);

    // All columns off leave one empty column; one switched on reuses it.
    const int width = W->StringGrid->Width();
    W->ShowMeasurementNameMenuItemClick(W->ShowMeasurementNameMenuItem);
    W->ShowMeasuredValueMenuItemClick(W->ShowMeasuredValueMenuItem);
    W->ShowMeasurementUnitMenuItemClick(W->ShowMeasurementUnitMenuItem);
    EXPECT_EQ(W->StringGrid->ColCount(), 1);
    EXPECT_EQ(W->StringGrid->Cells(0, 0), "");
    EXPECT_EQ(W->StringGrid->Cells(0, 1), "");
    W->ShowMeasurementUnitMenuItemClick(W->ShowMeasurementUnitMenuItem);
    EXPECT_EQ(W->StringGrid->ColCount(), 1);
    EXPECT_EQ(W->StringGrid->Cells(0, 0), "Unit");
    EXPECT_EQ(W->StringGrid->Width(), width);
}

TEST_F(ValuesViewTest, ImpedanceDialogSetsTheRecord) {
    NumberInputDlg = Create<TNumberInputDlg>(nullptr);
    W->Show();
    W->GlobalMeasurementMenuItemClick(W->ItemOf(6)); // power: asks with the impedance
    Volt->Impedances.clear();
    bool asked = false;
    Later([&] {
        TNumberInputDlg* d = NumberInputDlg;
        d->SetFocus(); // activated, as the window manager does
        Application.ProcessMessages();
        asked = true;
        EXPECT_EQ(d->Caption(), "Enter a value");
        EXPECT_EQ(d->Label1->Caption(), "Impedance (ohm):");
        EXPECT_FALSE(d->CheckBox1->Visible());
        EXPECT_EQ(d->InputEdit->MaxValue(), 20000);
        EXPECT_EQ(d->InputEdit->MinValue(), 1e-5L);
        EXPECT_EQ(d->InputEdit->Value(), 600);
        d->InputEdit->SetValue(42);
        d->OKBtn->Click();
    });
    W->ImpendanceMenuItemClick(W->ImpendanceMenuItem);
    EXPECT_TRUE(asked);
    EXPECT_EQ(W->ChannelRecords[1].rImpedance, 42);
    ASSERT_FALSE(Volt->Impedances.empty()); // recalculated
    EXPECT_EQ(Volt->Impedances.back(), 42);

    // Cancel keeps the value.
    Later([&] { NumberInputDlg->CancelBtn->Click(); });
    W->ImpendanceMenuItemClick(W->ImpendanceMenuItem);
    EXPECT_EQ(W->ChannelRecords[1].rImpedance, 42);
    NumberInputDlg->Free();
    NumberInputDlg = nullptr;
}

TEST_F(ValuesViewTest, FontAndColourDialogs) {
    W->Show();
    TFontChoice chosen{"Courier New", 14, TFontStyles{fsBold}, clRed};
    StyleDialogs.FontAnswers.push_back(chosen);
    W->DisplayFontMenuItemClick(W->DisplayFontMenuItem);
    const auto fonts = StyleDialogs.CallsOf(TRecordingDialogService::kFont);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].Font.Name, "Arial");
    EXPECT_EQ(fonts[0].Font.Size, 9);
    EXPECT_EQ(fonts[0].Flags, (TFontDialogOptions{fdEffects, fdForceFontExist}).Bits());
    EXPECT_EQ(StyleDialogs.Styles, std::vector<TFormStyle>{fsNormal});
    EXPECT_EQ(W->FormStyle(), fsNormal);
    const TFont* f = W->ChannelRecords[1].Font;
    EXPECT_EQ(f->Name(), "Courier New");
    EXPECT_EQ(f->Size(), 14);
    EXPECT_EQ(f->Style(), TFontStyles{fsBold});
    EXPECT_EQ(f->Color(), clRed);
    EXPECT_EQ(W->StringGrid->RowHeights(1), -f->Height() + 4); // laid out
    EXPECT_EQ(W->StringGrid->RowHeights(0), 16);
    // The next language texts bring the language font back, size and style kept.
    W->ApplyLanguageTexts();
    EXPECT_EQ(f->Name(), "Arial");
    EXPECT_EQ(f->Size(), 14);

    // Cancelled: nothing changes.
    W->DisplayFontMenuItemClick(W->DisplayFontMenuItem);
    EXPECT_EQ(f->Size(), 14);
    EXPECT_EQ(W->FormStyle(), fsNormal);

    StyleDialogs.ColorAnswers.push_back(clYellow);
    W->BackgroundColorMenuItemClick(W->BackgroundColorMenuItem);
    const auto colours = StyleDialogs.CallsOf(TRecordingDialogService::kColor);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours[0].Color, clWhite);
    EXPECT_EQ(colours[0].Flags, TColorDialogOptions{cdPreventFullOpen}.Bits());
    EXPECT_EQ(W->ChannelRecords[1].clBackground, clYellow);
    EXPECT_EQ(W->StringGrid->Color(), clYellow);
}

TEST_F(ValuesViewTest, ConfigButtonPopsTheMenuUpAtItsCorner) {
    W->Show();
    W->SetBounds(40, 50, W->Width(), W->Height());
    Application.ProcessMessages();
    W->GlobalMeasurementMenuItemClick(W->ItemOf(0)); // RMS ticked in the record
    W->RMSMenuItem->SetChecked(false);               // a stale mark
    W->SpecialsMenuItem->SetChecked(true);
    W->ConfigBtn->SetDown(true);
    const TPoint corner = W->ConfigBtn->ClientToScreen(TPoint{0, 0});
    QPoint shownAt(-1, -1);
    bool rmsMarked = false;
    Later([&] {
        QWidget* open = QApplication::activePopupWidget();
        if (!open) return;
        shownAt = open->pos();
        rmsMarked = W->RMSMenuItem->Checked();
        open->close();
    });
    W->ConfigBtn->Click();
    EXPECT_EQ(shownAt, QPoint(corner.X, corner.Y));
    EXPECT_TRUE(rmsMarked); // the marks come from the record as the menu opens
    EXPECT_FALSE(W->ConfigBtn->Down());
    EXPECT_EQ(W->ActiveControl(), W->StringGrid);
    EXPECT_FALSE(W->SpecialsMenuItem->Visible());
}

} // namespace
} // namespace kardeno::test
