/*
 * Holds the colour selection dialog of the oscilloscope display: one tab for each item that can be
 * coloured, a palette of 20 colours and a sample screen drawn in the current choice. ColorPages
 * decides which items exist for a channel count and gives them the numbers that tags and names are
 * keyed by. ItemColors is the shared state: FormShow fills it from the settings, ColorClick and
 * DefaultBtnClick change it, and DrawColorPreview and BlockedColorTags read it. Changes end in
 * FocusColor, which redraws the sample, recomputes the taken colours and moves the tab stop. The
 * settings are only read here; the result stays in ItemColors.
 */
#include "dialogs/colsel.h"

#include "core/appset.h"
#include "core/langdef.h"
#include "dialogs/message.h"
#include "platform/dialogs.h"
#include "platform/keys.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cmath>

namespace kardeno {

// ------------------------------------------------------------ items and pages

std::vector<TColorPage> ColorPages(int channels) {
    // The order of the list is the tab order, while the second value is the item's number, used as
    // panel tag and as index into ItemNames. The two differ: with two channels the Background tab
    // is eighth but has number 1. The numbers run from 1 without gaps, so 0 is free to mean "no
    // item".
    if (channels == 2)
        return {{ciCh1, 2},     {ciCh2, 3},      {ciRef1, 4},       {ciRef2, 5}, {ciMath, 6},
                {ciTrigger, 8}, {ciTimeBase, 7}, {ciBackground, 1}, {ciGrid, 9}, {ciCursors, 10}};
    if (channels == 3 || channels == 4)
        return {{ciCh1, 2},       {ciCh2, 3},        {ciCh3, 4},   {ciCh4, 5},     {ciRef1, 6},
                {ciRef2, 7},      {ciRef3, 8},       {ciRef4, 9},  {ciMath, 10},   {ciTrigger, 12},
                {ciTimeBase, 11}, {ciBackground, 1}, {ciGrid, 13}, {ciCursors, 14}};
    // Every channel count other than 2, 3 and 4 gets this one-channel list of seven pages.
    return {{ciCh1, 2},        {ciRef1, 3}, {ciTrigger, 5}, {ciTimeBase, 4},
            {ciBackground, 1}, {ciGrid, 6}, {ciCursors, 7}};
}

// Gives 0 for an item that has no page at this channel count, for example ciCh2 with one channel.
int ColorItemNumber(TColorItem item, int channels) {
    for (const TColorPage& page : ColorPages(channels))
        if (page.Item == item) return page.Number;
    return 0;
}

// Works out, for the page being edited, which palette entries may not be chosen: tags[entry] is
// the number of the item holding that colour, or 0 when the entry is free. The rule is that no
// item may vanish into the background. Two foreground items may share a colour, so on their pages
// only the background's colour is blocked, while the background page blocks the colours of all the
// other items.
TBoundedArray<int, 1, 20> BlockedColorTags(const TItemColors& colors, TColorItem page,
                                           int channels) {
    TBoundedArray<int, 1, 20> tags{};
    auto mark = [&](TColor color, int number) {
        // A colour outside the palette has index 0 and blocks nothing; without this test it would
        // write below the array's first index, 1.
        if (int entry = ProgramColorIndex(color)) tags[entry] = number;
    };
    if (page != ciBackground) {
        mark(colors[ciBackground], 1);
        return tags;
    }
    // Sorted by number so that a shared colour gets a predictable tag: the later write wins, hence
    // the highest number. With two channels and the factory colours, White belongs to the trigger
    // (8) and the cursors (10), and its tag ends as 10.
    std::vector<TColorPage> pages = ColorPages(channels);
    std::sort(pages.begin(), pages.end(),
              [](const TColorPage& a, const TColorPage& b) { return a.Number < b.Number; });
    for (const TColorPage& p : pages)
        if (p.Item != ciBackground) mark(colors[p.Item], p.Number);
    return tags;
}

namespace {

// The word must be one that ProgramColorOfWord knows, since the result is dereferenced without a
// test. The callers pass only fixed words from this code.
TColor PaletteColor(std::string_view word) {
    return *ProgramColorOfWord(word);
}

} // namespace

// Sets all fourteen items whatever the channel count. Some items share a colour (Ref1 and Ref3,
// Ref2 and Ref4, trigger and cursors), but none has the background's Black, which keeps the rule
// of BlockedColorTags.
TItemColors FactoryItemColors() {
    TItemColors c{};
    c[ciCh1] = PaletteColor("Lime");
    c[ciCh2] = PaletteColor("Aqua");
    c[ciCh3] = PaletteColor("Orange");
    c[ciCh4] = PaletteColor("Pink");
    c[ciRef1] = PaletteColor("Red");
    c[ciRef2] = PaletteColor("Blue");
    c[ciRef3] = PaletteColor("Red");
    c[ciRef4] = PaletteColor("Blue");
    c[ciMath] = PaletteColor("Fuchsia");
    c[ciBackground] = PaletteColor("Black");
    c[ciGrid] = PaletteColor("Silver");
    c[ciTimeBase] = PaletteColor("Yellow");
    c[ciTrigger] = PaletteColor("White");
    c[ciCursors] = PaletteColor("White");
    return c;
}

// ------------------------------------------------------------ preview

std::vector<TSegmentLine> SegmentLines(char segment) {
    auto l = [](int x1, int y1, int x2, int y2) { return TSegmentLine{{x1, y1}, {x2, y2}}; };
    switch (segment) {
    case 'a':
        return {l(1, 0, 12, 0), l(2, 1, 11, 1), l(3, 2, 10, 2)};
    case 'b':
        return {l(12, 1, 12, 10), l(11, 2, 11, 9), l(10, 3, 10, 8)};
    case 'c':
        return {l(12, 11, 12, 21), l(11, 12, 11, 20), l(10, 13, 10, 19)};
    case 'd':
        return {l(1, 21, 12, 21), l(2, 20, 11, 20), l(3, 19, 10, 19)};
    case 'e':
        return {l(0, 11, 0, 21), l(1, 12, 1, 20), l(2, 13, 2, 19)};
    case 'f':
        return {l(0, 1, 0, 10), l(1, 2, 1, 9), l(2, 3, 2, 8)};
    case 'g':
        return {l(2, 9, 11, 9), l(1, 10, 12, 10), l(2, 11, 11, 11)};
    case '.':
        return {l(0, 19, 4, 19), l(0, 20, 4, 20), l(1, 18, 1, 22), l(2, 18, 2, 22)};
    default:
        return {};
    }
}

// Covers just the digits that the two sample read-outs "0.24" and "6.37" need. Any other character
// gives no segments and so leaves a blank; a new sample value with a 1, 5, 8 or 9 needs its case
// added here first.
std::string DigitSegments(char digit) {
    switch (digit) {
    case '0':
        return "abcdef";
    case '2':
        return "abdeg";
    case '3':
        return "abcdg";
    case '4':
        return "bcfg";
    case '6':
        return "acdefg";
    case '7':
        return "abc";
    default:
        return "";
    }
}

namespace {

void DrawSegments(TCanvas* canvas, int x, int y, std::string_view segments) {
    for (char s : segments)
        for (const TSegmentLine& line : SegmentLines(s)) {
            canvas->MoveTo(x + line.From.X, y + line.From.Y);
            canvas->LineTo(x + line.To.X, y + line.To.Y);
        }
}

// A read-out "d.dd" with its first digit at x.
void DrawReadout(TCanvas* canvas, int x, int y, const char (&text)[5]) {
    DrawSegments(canvas, x, y, DigitSegments(text[0]));
    DrawSegments(canvas, x + 14, y, ".");
    DrawSegments(canvas, x + 19, y, DigitSegments(text[2]));
    DrawSegments(canvas, x + 35, y, DigitSegments(text[3]));
}

} // namespace

// Paints the whole sample from back to front, so later parts cover earlier ones. For the dialog's
// 161 by 161 box, dx and dy are both 12, the grid frame goes from (20, 50) to (141, 147), and the
// middle line cy is 48 + 50 = 98. The top 50 pixels are kept for the read-outs.
void DrawColorPreview(TCanvas* canvas, int w, int h, const TItemColors& colors, int channels) {
    const int dx = (w - 40) / 10;
    const int dy = (h - 64) / 8;
    const int cy = (h - 64) / 2 + 50;
    TPen& pen = *canvas->Pen;
    // The canvas keeps its pen between calls, so style, mode and width are set anew rather than
    // relied on.
    pen.Style = psSolid;
    pen.Mode = pmCopy;
    pen.Width = 1;

    pen.Color = colors[ciBackground];
    canvas->Brush->Color = colors[ciBackground];
    canvas->Brush->Style = bsSolid;
    canvas->Rectangle(0, 0, w, h);

    pen.Color = colors[ciGrid];
    // The brush still has the background colour, so this fills the graph area with it and draws
    // only the outline in the grid colour.
    canvas->Rectangle(20, 50, w - 20, h - 14);
    for (int i = 1; i <= 9; ++i)
        for (int j = 1; j <= 7; ++j)
            canvas->SetPixels(20 + i * dx, 50 + j * dy, colors[ciGrid]);

    // Scale marks outside the frame: time base marks below it, one for each of the ten columns and
    // the closing edge, then channel 1 marks on the left and channel 2 marks on the right.
    pen.Width = 2;
    pen.Color = colors[ciTimeBase];
    for (int i = 0; i <= 10; ++i) {
        canvas->MoveTo(18 + i * dx, h - 7);
        canvas->LineTo(22 + i * dx, h - 7);
    }
    for (int j = 0; j <= 8; ++j) {
        pen.Color = colors[ciCh1];
        canvas->MoveTo(3, 50 + j * dy);
        canvas->LineTo(10, 50 + j * dy);
        pen.Color = colors[ciCh2];
        canvas->MoveTo(w - 10, 50 + j * dy);
        canvas->LineTo(w - 3, 50 + j * dy);
    }

    pen.Width = 1;
    // Index of the last sample. Samples lie two pixels apart from x = 21; for w = 161 this is 59,
    // which puts the last one at x = 139, just inside the frame.
    const int last = (w - 42) / 2;
    // Plots y(t) as one connected line. The argument t is q + 21 and grows by 1 while x grows by
    // 2, so sin(t / 7), with a period of about 44 in t, repeats after about 88 pixels.
    auto trace = [&](TColor color, auto&& y) {
        std::vector<TPoint> points;
        for (int q = 0; q <= last; ++q)
            points.emplace_back(21 + 2 * q, static_cast<int>(Round(y(q + 21.0L))));
        pen.Color = color;
        canvas->Polyline(points);
    };
    // The amplitudes are whole-number divisions made before the conversion to Extended: for h =
    // 161 they are 30, 20 and 10.
    const Extended a1 = (h - 100) / 2;
    const Extended a2 = (h - 120) / 2;
    const Extended ar = (h - 140) / 2;
    trace(colors[ciCh1], [&](Extended t) { return cy + std::sin(t / 7) * a1; });
    // Channel 2, the math trace and, further down, Ref2 appear only with more than one channel.
    // Math is drawn as the sum of the two channel curves around the same middle line.
    if (channels > 1) {
        trace(colors[ciCh2], [&](Extended t) { return cy + std::cos(t / 5) * a2; });
        trace(colors[ciMath],
              [&](Extended t) { return cy + std::sin(t / 7) * a1 + std::cos(t / 5) * a2; });
    }
    // The reference traces have their own middle lines so that they don't lie on the channels: for
    // h = 161, Ref1 swings around y = 78 and Ref2 around y = 128, against 98 for the channels.
    trace(colors[ciRef1], [&](Extended t) { return (h - 64) / 2 + 30 + std::cos(t / 4) * ar; });
    if (channels > 1)
        trace(colors[ciRef2], [&](Extended t) { return (h - 64) / 2 + 80 + std::cos(t / 3) * ar; });

    // Two horizontal and two vertical cursors, dotted by setting every second pixel. Their
    // positions are fixed numbers that don't scale with w and h, so they must be checked if the
    // preview box changes size.
    for (int x = 21; x <= w - 21; x += 2) {
        canvas->SetPixels(x, 66, colors[ciCursors]);
        canvas->SetPixels(x, 129, colors[ciCursors]);
    }
    for (int y = 51; y <= h - 15; y += 2) {
        canvas->SetPixels(50, y, colors[ciCursors]);
        canvas->SetPixels(100, y, colors[ciCursors]);
    }

    // A small rising step to the left of the frame, ending at the middle line, marks the trigger
    // level.
    pen.Color = colors[ciTrigger];
    canvas->MoveTo(14, cy + 10);
    canvas->LineTo(16, cy + 10);
    canvas->LineTo(16, cy);
    canvas->LineTo(19, cy);

    pen.Color = colors[ciCh1];
    DrawReadout(canvas, 20, 7, "0.24");
    pen.Color = colors[ciCh2];
    DrawReadout(canvas, w / 2 + 22, 7, "6.37");

    // Bars five pixels thick in the dialog's face colour cut the read-outs off from the graph and
    // from each other, so the sample looks like separate panels. They come last to lie on top.
    pen.Color = clBtnFace;
    for (int y = 37; y <= 41; ++y) {
        canvas->MoveTo(0, y);
        canvas->LineTo(w, y);
    }
    for (int x = w / 2 - 2; x <= w / 2 + 2; ++x) {
        canvas->MoveTo(x, 0);
        canvas->LineTo(x, 41);
    }
}

// ------------------------------------------------------------ the dialog

namespace {

// Palette layout: entry word by column, upper row then lower row.
constexpr std::array<std::string_view, 10> UpperRow{
    "Black", "Navy", "Purple", "DarkPink", "Maroon", "Brown", "Olive", "Green", "Teal", "Silver"};
constexpr std::array<std::string_view, 10> LowerRow{"Gray",   "Blue",   "Fuchsia", "Pink", "Red",
                                                    "Orange", "Yellow", "Lime",    "Aqua", "White"};

// One tab for each possible item. FormCreate removes the surplus and FormActivate writes the
// translated captions over the rest, so what counts here is that there are ColorItemCount of them.
constexpr std::array<std::string_view, ColorItemCount> FormTabs{
    "Ch1",  "Ch2",  "Ch3",     "Ch4",      "Ref1",       "Ref2", "Ref3",
    "Ref4", "Math", "Trigger", "Timebase", "Background", "Grid", "Cursors"};

// The first count characters of a UTF-8 text.
std::string CutCharacters(const std::string& text, size_t count) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and aren't counted, so the cut falls
        // only before the first byte of a character. With count 2, "äbc" is cut at byte 3 and
        // gives "äb".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == count) return text.substr(0, i);
        ++chars;
    }
    return text;
}

// A palette panel that takes the arrows and frames itself while it has the
// focus.
class TColorSwatch : public TPanel {
public:
    using TPanel::TPanel;

protected:
    // Without DLGC_WANTARROWS the dialog's own keyboard handling would use the arrows to move the
    // focus, and ColorKeyDown would not see them.
    LRESULT DefaultDialogCode() const override {
        return TPanel::DefaultDialogCode() | DLGC_WANTARROWS;
    }
    void Paint() override {
        TPanel::Paint();
        if (!Focused()) return;
        TCanvas* canvas = Canvas();
        canvas->Brush->Style = bsSolid;
        // A black frame with a white one inside it: at least one of the two stands out on any
        // palette colour.
        canvas->Brush->Color = clBlack;
        canvas->FrameRect(TRect(5, 5, Width() - 5, Height() - 5));
        canvas->Brush->Color = clWhite;
        canvas->FrameRect(TRect(6, 6, Width() - 6, Height() - 6));
    }
    void DoEnter() override {
        TPanel::DoEnter();
        // Paint depends on the focus, so gaining or losing it has to ask for a repaint.
        Invalidate();
    }
    void DoExit() override {
        TPanel::DoExit();
        Invalidate();
    }
};

} // namespace

// Builds the controls and connects the events; colours and texts come later, in FormCreate,
// FormShow and FormActivate. The settings are kept as a pointer that FormShow reads, so they must
// live until then; nullptr is allowed. FPages is fixed here for the life of the dialog.
TSelectColorDlg::TSelectColorDlg(TComponent* AOwner, const TApplicationSettings* settings,
                                 int channels)
    : TForm(AOwner), FSettings(settings), FChannels(channels), FPages(ColorPages(channels)) {
    SetName("SelectColorDlg");
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    // Lets the form see keys before the focused control does, which FormKeyDown needs for
    // Ctrl+Tab.
    SetKeyPreview(true);
    SetClientWidth(619);
    SetClientHeight(269);
    Font()->SetName("Arial");

    Bevel1 = new TBevel(this);
    Bevel1->SetName("Bevel1");
    Bevel1->SetParent(this);
    Bevel1->SetShape(bsFrame);
    Bevel1->SetBounds(8, 8, 603, 192);
    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(this);
    Label1->SetLeft(22);
    Label1->SetTop(24);
    Preview = new TPaintBox(this);
    Preview->SetName("Preview");
    Preview->SetParent(this);
    Preview->SetBounds(437, 27, 161, 161);

    auto addButton = [this](auto* b, const char* name, int x) {
        b->SetName(name);
        b->SetParent(this);
        b->SetBounds(x, 211, 110, 27);
        b->SetTabStop(true);
        return b;
    };
    OKBtn = addButton(new TBitBtn(this), "OKBtn", 384);
    OKBtn->SetKind(bkOK);
    CancelBtn = addButton(new TBitBtn(this), "CancelBtn", 499);
    CancelBtn->SetKind(bkCancel);
    DefaultBtn = addButton(new TButton(this), "DefaultBtn", 269);

    TabSet1 = new TTabSet(this);
    TabSet1->SetName("TabSet1");
    TabSet1->SetParent(this);
    TabSet1->SetAlign(alBottom);
    TabSet1->SetHeight(21);
    TabSet1->Font()->SetName("MS Sans Serif");
    for (std::string_view tab : FormTabs)
        TabSet1->Tabs()->Add(std::string(tab));

    for (int column = 0; column < 10; ++column)
        for (int row = 0; row < 2; ++row) {
            std::string_view word = (row == 0 ? UpperRow : LowerRow)[static_cast<size_t>(column)];
            // Panels are found in two ways: ColorPanels by palette entry, and FGrid from row and
            // column to the entry. The twenty words of the two rows must name twenty different
            // entries, because other methods use ColorPanels[1] to ColorPanels[20] without a test.
            int entry = ProgramColorIndex(PaletteColor(word));
            auto* panel = new TColorSwatch(this);
            panel->SetName(std::string(word));
            panel->SetParent(this);
            // The palette comes first in the tab order.
            panel->SetTabOrder(column * 2 + row);
            panel->SetBounds(20 + 30 * column, row == 0 ? 64 : 132, 30, 30);
            panel->SetBevelWidth(2);
            panel->SetCaption("");
            panel->OnClick = [this](TObject* s) { ColorClick(s); };
            panel->OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) {
                ColorKeyDown(s, k, sh);
            };
            ColorPanels[entry] = panel;
            FGrid[static_cast<size_t>(row)][static_cast<size_t>(column)] = entry;
        }

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    TabSet1->OnChange = [this](TObject* s, int t, bool& allow) { TabSet1Change(s, t, allow); };
    TabSet1->OnClick = [this](TObject* s) { TabSet1Click(s); };
    DefaultBtn->OnClick = [this](TObject* s) { DefaultBtnClick(s); };
    Preview->OnPaint = [this](TObject*) { DrawPreview(); };
}

void TSelectColorDlg::FormCreate(TObject*) {
    Font()->SetSize(ScaledFontSizes[9]);
    TabSet1->Font()->SetSize(ScaledFontSizes[9]);
    // Brings the tab count down to the page count, for example 14 - 10 = 4 removals with two
    // channels. Taking them from the front is harmless, as FormActivate rewrites the captions of
    // all that remain.
    const int surplus = ColorItemCount - static_cast<int>(FPages.size());
    for (int i = 0; i < surplus; ++i)
        TabSet1->Tabs()->Delete(0);
    TabSet1->SetTabIndex(0);
    for (int entry = 1; entry <= 20; ++entry) {
        ColorPanels[entry]->SetColor(ProgramColors[entry].Color);
        ColorPanels[entry]->SetParentColor(false);
    }
}

void TSelectColorDlg::FormShow(TObject*) {
    // Without settings, ItemColors keeps what it held before. The loops rely on the four channel
    // items and the four reference items having consecutive values; the settings number the
    // references 5 to 8, so ref 5 goes to ciRef1.
    if (FSettings) {
        const TApplicationSettings& s = *FSettings;
        for (int ch = 1; ch <= 4; ++ch)
            ItemColors[ciCh1 + ch - 1] = s.GetclChColor(ch);
        for (int ref = 5; ref <= 8; ++ref)
            ItemColors[ciRef1 + ref - 5] = s.GetclRefColor(ref);
        ItemColors[ciMath] = s.clMathColor();
        ItemColors[ciBackground] = s.clBackGroundColor();
        ItemColors[ciGrid] = s.clGridColor();
        ItemColors[ciTimeBase] = s.clTimeBaseColor();
        ItemColors[ciTrigger] = s.clTriggerColor();
        ItemColors[ciCursors] = s.clCursorColor();
    }
    CurrentColor = ItemColors[ciCh1];
}

std::string TSelectColorDlg::ItemName(TColorItem item) const {
    const TLanguageTexts& t = DialogTexts();
    switch (item) {
    case ciCh1:
    case ciCh2:
    case ciCh3:
    case ciCh4:
        return ReplaceChannelMark(t.AppText<11611>(), item - ciCh1 + 1);
    case ciRef1:
    case ciRef2:
    case ciRef3:
    case ciRef4:
        // References are passed on as 5 to 8, the same numbering that FormShow uses for the
        // settings.
        return ReplaceRefMark(t.AppText<11833>(), item - ciRef1 + 5);
    case ciMath:
        return t.AppText<11722>();
    case ciTimeBase:
        return t.AppText<11944>();
    case ciTrigger:
        return t.AppText<12055>();
    case ciBackground:
        return t.AppText<12166>();
    case ciGrid:
        return t.AppText<12277>();
    case ciCursors:
        return t.AppText<12388>();
    }
    return "";
}

std::string TSelectColorDlg::TabCaption(TColorItem item) const {
    const TLanguageTexts& t = DialogTexts();
    switch (item) {
    case ciCh1:
    case ciCh2:
    case ciCh3:
    case ciCh4:
        return ReplaceChannelMark(t.MenuText<6088>(), item - ciCh1 + 1);
    case ciRef1:
    case ciRef2:
    case ciRef3:
    case ciRef4:
        return ReplaceRefMark(t.MenuText<6124>(), item - ciRef1 + 5);
    case ciMath:
        return t.MenuText<6160>();
    case ciTrigger:
        return t.MenuText<6304>();
    case ciTimeBase:
        return t.MenuText<6268>();
    case ciBackground:
        return t.MenuText<6232>();
    case ciGrid:
        return t.MenuText<6196>();
    case ciCursors:
        return t.MenuText<6340>();
    }
    return "";
}

// Falls back to the first page when no valid tab is selected, so callers always get an item to
// work on.
TColorPage TSelectColorDlg::CurrentPage() const {
    int index = TabSet1->TabIndex();
    if (index < 0 || index >= static_cast<int>(FPages.size())) return FPages.front();
    return FPages[static_cast<size_t>(index)];
}

void TSelectColorDlg::FormActivate(TObject*) {
    const TLanguageTexts& t = DialogTexts();
    Font()->SetName(DialogFontName());
    TabSet1->Font()->SetName(DialogFontName());
    SetCaption(t.AppText<791>());
    OKBtn->SetCaption(t.AppText<6765>());
    CancelBtn->SetCaption(t.AppText<6796>());
    DefaultBtn->SetCaption(t.AppText<6827>());
    Label1->SetCaption(t.AppText<11500>() + ItemName(ciCh1));

    // Names are stored by item number, not by tab position, because ColorClick looks them up with
    // a panel's tag. All are cleared first, as smaller channel counts leave the higher numbers
    // unused.
    for (int n = 1; n <= ColorItemCount; ++n)
        ItemNames[n].clear();
    for (size_t i = 0; i < FPages.size(); ++i) {
        ItemNames[FPages[i].Number] = CutCharacters(ItemName(FPages[i].Item), 15);
        TabSet1->Tabs()->Put(static_cast<int>(i), TabCaption(FPages[i].Item));
    }
    FocusColor();
    DrawPreview();
    // Runs the tab handler by hand for the tab already selected, so that label and CurrentColor
    // match it; until here both stand for channel 1. The handler does not use allow.
    bool allow = true;
    TabSet1Change(TabSet1, TabSet1->TabIndex(), allow);
}

void TSelectColorDlg::FormPaint(TObject*) {
    DrawPreview();
}

void TSelectColorDlg::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    if (Key != VK_TAB || !Shift.Contains(ssCtrl)) return;
    const int count = TabSet1->Tabs()->Count();
    if (count == 0) return;
    // Stepping back is done as count - 1 steps forward, which keeps the sum from going negative:
    // with 10 tabs, from tab 0 it is (0 + 9) % 10 = 9, the last one.
    const int step = Shift.Contains(ssShift) ? count - 1 : 1;
    TabSet1->SetTabIndex((TabSet1->TabIndex() + step) % count);
    Key = 0;
}

// Takes the page from NewTab and not from CurrentPage, because this event comes while the change
// can still be refused and TabIndex may still be the old tab.
void TSelectColorDlg::TabSet1Change(TObject*, int NewTab, bool&) {
    if (NewTab < 0 || NewTab >= static_cast<int>(FPages.size())) return;
    const TColorPage& page = FPages[static_cast<size_t>(NewTab)];
    CurrentColor = ItemColors[page.Item];
    Label1->SetCaption(DialogTexts().AppText<11500>() + ItemName(page.Item));
    FocusColor();
}

void TSelectColorDlg::TabSet1Click(TObject*) {
    // The taken colours depend on CurrentPage, so they are worked out again once the new tab is
    // really selected.
    HandleDisabledColors();
}

// Brings the palette in line with CurrentColor and ItemColors, so both must be set before the
// call. It sinks the chosen panel, redraws the sample, renews the tags and leaves a single panel
// as tab stop, so that Tab passes through the palette in one step.
void TSelectColorDlg::FocusColor() {
    for (int entry = 1; entry <= 20; ++entry) {
        ColorPanels[entry]->SetBevelOuter(bvRaised);
        ColorPanels[entry]->SetBevelInner(bvNone);
    }
    if (int entry = ProgramColorIndex(CurrentColor)) {
        ColorPanels[entry]->SetBevelOuter(bvLowered);
        ColorPanels[entry]->SetBevelInner(bvLowered);
    }
    DrawPreview();
    HandleDisabledColors();

    // The tab stop on the chosen colour, else on the first free one; the
    // focus follows it within the palette.
    int stop = ProgramColorIndex(CurrentColor);
    // Only for a CurrentColor outside the palette; it needs the tags that HandleDisabledColors has
    // just set.
    if (stop == 0)
        for (int entry = 1; entry <= 20 && stop == 0; ++entry)
            if (ColorPanels[entry]->Tag() == 0) stop = entry;
    bool focused = false;
    for (int entry = 1; entry <= 20; ++entry) {
        focused = focused || ColorPanels[entry]->Focused();
        ColorPanels[entry]->SetTabStop(entry == stop);
    }
    // The focus moves only if a palette panel already had it. Otherwise changing tabs would pull
    // it away from the tab row or a button.
    if (focused && stop != 0) ColorPanels[stop]->SetFocus();
}

void TSelectColorDlg::HandleDisabledColors() {
    const TBoundedArray<int, 1, 20> tags =
        BlockedColorTags(ItemColors, CurrentPage().Item, FChannels);
    for (int entry = 1; entry <= 20; ++entry)
        ColorPanels[entry]->SetTag(tags[entry]);
}

void TSelectColorDlg::MarkColorUsed(TColor color, int number) {
    if (int entry = ProgramColorIndex(color)) ColorPanels[entry]->SetTag(number);
}

// Gives the clicked colour to the item of the current page. A panel with a nonzero tag is refused
// with a beep and a message naming the holder, and nothing changes: with two channels, clicking
// channel 1's colour on the Background page finds tag 2 and shows ItemNames[2].
void TSelectColorDlg::ColorClick(TObject* Sender) {
    auto* panel = dynamic_cast<TPanel*>(Sender);
    if (!panel) return;
    int entry = 0;
    for (int e = 1; e <= 20; ++e)
        if (ColorPanels[e] == panel) entry = e;
    if (entry == 0) return;
    const intptr_t tag = panel->Tag();
    if (tag != 0) {
        MessageBeep(0);
        const TLanguageTexts& t = DialogTexts();
        std::string name =
            tag >= 1 && tag <= ColorItemCount ? ItemNames[static_cast<int>(tag)] : "";
        MessageDlg(t.AppText<12499>() + name + t.AppText<12610>(), mtInformation,
                   TMsgDlgButtons{mbOK});
        return;
    }
    CurrentColor = ProgramColors[entry].Color;
    // Must come before FocusColor, which draws the sample and works out the tags from ItemColors.
    ItemColors[CurrentPage().Item] = CurrentColor;
    FocusColor();
}

// Space acts like a click, including the message for a taken colour. An arrow chooses the next
// free colour at once instead of just moving the focus. Keys pressed with Shift, Ctrl or Alt are
// left alone.
void TSelectColorDlg::ColorKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
    if (Shift.Bits() != 0) return;
    int row = -1, column = -1;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 10; ++c)
            if (ColorPanels[FGrid[static_cast<size_t>(r)][static_cast<size_t>(c)]] == Sender) {
                row = r;
                column = c;
            }
    if (row < 0) return;
    if (Key == VK_SPACE) {
        Key = 0;
        ColorClick(Sender);
        return;
    }
    int dr = 0, dc = 0;
    switch (Key) {
    case VK_LEFT:
        dc = -1;
        break;
    case VK_RIGHT:
        dc = 1;
        break;
    case VK_UP:
        dr = -1;
        break;
    case VK_DOWN:
        dr = 1;
        break;
    default:
        return;
    }
    // The arrow counts as handled even if no free colour lies that way.
    Key = 0;
    // The next colour that way that no other item holds.
    for (int r = row + dr, c = column + dc; r >= 0 && r < 2 && c >= 0 && c < 10; r += dr, c += dc) {
        const int entry = FGrid[static_cast<size_t>(r)][static_cast<size_t>(c)];
        // Taken colours are jumped over, and the search ends at the palette's edge without
        // wrapping. With two channels and the factory colours, Right from Gray on the Background
        // page passes Blue (Ref2) and Fuchsia (math) and chooses Pink, which only channel 4 would
        // hold.
        if (ColorPanels[entry]->Tag() != 0) continue;
        ColorClick(ColorPanels[entry]);
        return;
    }
}

void TSelectColorDlg::DefaultBtnClick(TObject*) {
    // The tab goes first, since its change handler loads CurrentColor from the old ItemColors; the
    // lines below then replace both. Lime is the factory colour of channel 1, the first page at
    // every channel count.
    TabSet1->SetTabIndex(0);
    CurrentColor = PaletteColor("Lime");
    ItemColors = FactoryItemColors();
    FocusColor();
}

void TSelectColorDlg::DrawPreview() {
    DrawColorPreview(Preview->Canvas(), Preview->Width(), Preview->Height(), ItemColors, FChannels);
}

} // namespace kardeno
