/*
 * Builds a sample instrument window from three small painted controls plus the framework's grid,
 * bevels and main menu. CreateDemoForm sizes the form, then adds strips docked to its edges, fills
 * the left one with fixed-position children, and gives the remaining area to the graticule. The
 * painted controls read their size, caption and font at paint time, so changes made after
 * construction still show.
 */
#include "support_demo.h"

#include "platform/controls.h"
#include "platform/extctrls.h"
#include "platform/grids.h"
#include "platform/menus.h"

#include <cmath>
#include <string>

namespace kardeno::test {

namespace {

// A windowed strip with a caption drawn in its font colour.
class TDemoStrip : public TCustomControl {
public:
    TDemoStrip(TWinControl* parent, TAlign align, int size, TColor color, const std::string& text)
        : TCustomControl(parent) {
        SetParent(parent);
        // The size goes in for both dimensions because the alignment decides which one counts: the
        // height for alTop and alBottom, the width for alLeft. The other is stretched to the
        // parent.
        SetBounds(0, 0, size, size);
        SetAlign(align);
        SetColor(color);
        SetCaption(text);
    }

protected:
    void Paint() override {
        TCanvas* c = Canvas();
        c->Brush->Style = bsClear;
        c->Font->Assign(*Font());
        // Measuring a fixed sample with a descender keeps the text at the same height whatever the
        // caption; in a 32-pixel strip a 16-pixel font starts at y = 8.
        c->TextOut(8, (ClientHeight() - c->TextHeight("Wg")) / 2, Caption());
    }
};

// A window-less raised button face with a caption.
class TDemoButton : public TGraphicControl {
public:
    TDemoButton(TWinControl* parent, int top, const std::string& text) : TGraphicControl(parent) {
        SetParent(parent);
        SetBounds(10, top, 80, 26);
        SetCaption(text);
    }

protected:
    void Paint() override {
        TCanvas* c = Canvas();
        TRect r = ClientRect();
        c->Brush->Color = clBtnFace;
        c->FillRect(r);
        c->Pen->Color = clBtnHighlight;
        c->MoveTo(0, r.Bottom - 1);
        c->LineTo(0, 0);
        c->LineTo(r.Right - 1, 0);
        c->Pen->Color = clBtnShadow;
        c->LineTo(r.Right - 1, r.Bottom - 1);
        // Ends at -1, one past the edge, because a GDI-style line leaves out its end point;
        // stopping at 0 would leave the bottom left corner in the highlight colour.
        c->LineTo(-1, r.Bottom - 1);
        c->Brush->Style = bsClear;
        c->Font->Assign(*Font());
        int w = c->TextWidth(Caption()), h = c->TextHeight(Caption());
        c->TextOut((r.Width() - w) / 2, (r.Height() - h) / 2, Caption());
    }
};

// The graticule: 10 × 8 divisions, dotted, with a sine trace.
class TDemoScreen : public TCustomControl {
public:
    explicit TDemoScreen(TWinControl* parent) : TCustomControl(parent) {
        SetParent(parent);
        SetAlign(alClient);
        SetColor(clBlack);
    }

protected:
    void Paint() override {
        TCanvas* c = Canvas();
        int w = ClientWidth(), h = ClientHeight();
        c->Pen->Color = RGB(0, 96, 0);
        c->Pen->Style = psDot;
        for (int i = 1; i < 10; ++i) {
            // Multiplying before dividing spreads the rounding over the divisions: at w = 385 the
            // ninth line falls at 346, where 9 * (385 / 10) would give 342.
            c->MoveTo(i * w / 10, 0);
            c->LineTo(i * w / 10, h);
        }
        for (int i = 1; i < 8; ++i) {
            c->MoveTo(0, i * h / 8);
            c->LineTo(w, i * h / 8);
        }
        c->Pen->Style = psSolid;
        c->Pen->Color = clYellow;
        c->Pen->Width = 2;
        for (int x = 0; x < w; ++x) {
            // Two full periods across the width, with an amplitude of a third of the height; y
            // grows downwards, hence the subtraction. At 380 × 268 the first crest is at x = 47, y
            // = 134 - 89 = 45.
            int y = h / 2 - static_cast<int>(std::lround(std::sin(x * 6.2832 * 2 / w) * h / 3));
            if (x == 0)
                c->MoveTo(x, y);
            else
                c->LineTo(x, y);
        }
        // Paint sets the pen's colour and style at its start but not its width, so the width is
        // put back here for the next dotted graticule.
        c->Pen->Width = 1;
    }
};

} // namespace

TForm* CreateDemoForm() {
    auto* form = Create<TForm>(nullptr);
    form->SetCaption("Kardeno demo");
    form->SetClientWidth(480);
    form->SetClientHeight(320);
    form->Font()->SetName("Arial");
    form->Font()->SetHeight(-13);
    auto* title = new TDemoStrip(form, alTop, 32, RGB(0, 0, 128), "Oscilloscope  CH1 1 V/div");
    title->Font()->SetColor(clWhite);
    title->Font()->SetStyle({fsBold});
    auto* side = new TDemoStrip(form, alLeft, 100, clBtnFace, "");
    new TDemoButton(side, 12, "Run");
    new TDemoButton(side, 46, "Hold");
    new TDemoButton(side, 80, "Single");
    auto* grid = new TStringGrid(side);
    grid->SetParent(side);
    // Children of the side strip are placed by hand: the buttons end at 106, the grid spans 114 to
    // 182 and the bevels end at 248, within the strip's height of 268.
    grid->SetBounds(6, 114, 88, 68);
    grid->SetColCount(2);
    grid->SetRowCount(3);
    grid->SetDefaultColWidth(40);
    grid->SetDefaultRowHeight(20);
    grid->SetCell(0, 0, "Ch");
    grid->SetCell(1, 0, "V");
    grid->SetCell(0, 1, "1");
    grid->SetCell(1, 1, "0.71");
    grid->SetCell(0, 2, "2");
    grid->SetCell(1, 2, "1.02");
    auto* lowered = new TBevel(side);
    lowered->SetParent(side);
    lowered->SetBounds(10, 192, 80, 24);
    lowered->SetStyle(bsLowered);
    auto* raised = new TBevel(side);
    raised->SetParent(side);
    raised->SetBounds(10, 224, 80, 24);
    raised->SetStyle(bsRaised);
    auto* menu = new TMainMenu(form);
    for (const char* caption : {"&File", "&View", "&Help"}) {
        auto* item = new TMenuItem(menu);
        item->SetCaption(caption);
        auto* sub = new TMenuItem(menu);
        sub->SetCaption("&Open...");
        item->Add(sub);
        menu->Items()->Add(item);
    }
    form->SetMenu(menu);
    new TDemoStrip(form, alBottom, 20, clBtnFace, "Ready");
    new TDemoScreen(form);
    return form;
}

} // namespace kardeno::test
