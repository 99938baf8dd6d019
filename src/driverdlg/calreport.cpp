/*
 * Turns calibration values into a printed report in two steps: a layout object computes the
 * positioned operations without touching a canvas, then a drawing loop replays them in list order.
 * The order matters because filled boxes cover what was drawn before them, so a box has to precede
 * its text. While a band is laid out, its values are also tested against the limits; the result
 * gathers in one flag that decides the warning line at the end. The print function opens the job
 * and sets the font before measuring, since the whole layout rests on the font's metrics.
 */
#include "driverdlg/calreport.h"

#include "platform/printers.h"
#include "platform/scopeexit.h"

#include <cmath>

namespace kardeno {

bool CalibrationValuesOutOfTolerance(const std::vector<int32_t>& values, int32_t lower,
                                     int32_t upper) {
    if (values.empty()) return false;
    // With a single value the loop below does not run and both flags stay true, so that value
    // alone decides.
    bool allUpper = true, allLower = true;
    for (size_t i = 0; i + 1 < values.size(); ++i) {
        allUpper = allUpper && values[i] >= upper;
        allLower = allLower && values[i] <= lower;
    }
    const int32_t last = values.back();
    // The last value may sit at the opposite limit: with limits -32768 and 32767, {32767, -32768}
    // gives true, while {32767, 0} gives false.
    return (allUpper || allLower) && (last <= lower || last >= upper);
}

bool CalibrationGainsTested(uint8_t instrumentType) {
    return !IsCalibrationFamily(instrumentType);
}

bool CalibrationOffsetsTested(const std::string& modelName) {
    return modelName != "KX520" && modelName != "MRV520" && modelName != "Model 7340";
}

namespace {

// Good for one Run only, which moves the operations out. It keeps references to the input and
// metrics, so both must outlive it. Block is initialised from C, so C must stay declared before
// it.
class TLayout {
public:
    TLayout(const TCalibrationReportInput& in, const TCalibrationReportMetrics& m)
        : In(in), M(m), L(3 * m.H / 2), C(12 * m.X), Block((in.Gains + in.Offsets) * C) {}

    std::vector<TCalibrationReportOp> Run() {
        int y = static_cast<int>(std::nearbyint(M.PageHeight * 0.05));
        Text(0, y, In.HeaderLine);
        y += L;
        const int yTop = y;
        // Rounds up: 7 rows give 3 bands, the last with one block starting at row 7, and 6 rows
        // give 2 full bands.
        const int bands = (In.Rows + 2) / 3;
        int off = 0;
        for (int b = 1; b <= bands; ++b) {
            y = yTop;
            const int nb = (b == bands && In.Rows % 3 != 0) ? In.Rows % 3 : 3;
            const int firstRow = (b - 1) * 3 + 1;
            // Each band takes NS + 2 lines and leaves two blank ones. With 10 ranges and L = 15
            // the offsets on a page are 0, 210 and 420. The variable outlives the loop because the
            // last footer needs the final band's offset.
            off = ((b - 1) % 3) * (In.Ranges + 4) * L;
            y = Band(y, off, nb, firstRow);
            // A full page gets its footer and a break only when another band follows; the last
            // page's footer comes after the loop, so 9 rows end without an empty page.
            if (b % 3 == 0 && b != bands) {
                y = y + L + off;
                y = Footer(y);
                Ops.push_back(Op(TCalibrationReportOp::NewPage, 0, 0, 0, 0));
            }
        }
        // Band returns its y without the offset, so it is added here; the footer then starts one
        // line below the last band's bottom.
        y = y + L + off;
        y = Footer(y);
        if (OutOfTolerance) Text(0, y, In.WarningText, true);
        return std::move(Ops);
    }

private:
    // Takes and returns y relative to the page's first band; off is added to each coordinate that
    // belongs to this band.
    int Band(int y, int off, int nb, int firstRow) {
        const int width = C + nb * Block;
        const int bottom = y + off + (In.Ranges + 2) * L;
        Box(0, y + off, width, y + off + 2 * L, kReportGrey);
        Box(0, y + off, C, bottom, kReportGrey);
        for (int j = 1; j <= nb; ++j)
            Line(C + j * Block, y + off, C + j * Block, bottom, 3);
        // Column lines start one line down, leaving the row title undivided across its block.
        for (int col = 0; col <= nb * (In.Gains + In.Offsets); ++col)
            Line(C + col * C, y + off + L, C + col * C, bottom, 1);
        for (int j = 1; j <= In.Ranges + 2; ++j)
            Line(0, y + off + j * L, width, y + off + j * L, 1);

        const int lift = M.H / 4;
        for (int j = 0; j < nb; ++j)
            Centred(C + j * Block, Block, y + off + lift, In.Titles.Rows[firstRow + j]);
        // The mixed-mode text stands at the first band's height of the page,
        // one block right of the band.
        if (In.Mixed) Centred(C + nb * Block, Block, y + lift, In.MixedString);
        y += L;

        RightAligned(y + off + lift, In.SensitivityString);
        for (int j = 0; j < nb; ++j) {
            int x = C + j * Block;
            const int row = firstRow + j;
            // The title arrays hold 3 gains and 2 offsets, so higher columns get an empty title
            // instead of an index out of bounds; x still advances.
            for (int i = 1; i <= In.Gains; ++i, x += C)
                Centred(x, C, y + off + lift, i <= 3 ? In.Titles.Gains[row][i] : std::string());
            for (int i = 1; i <= In.Offsets; ++i, x += C)
                Centred(x, C, y + off + lift, i <= 2 ? In.Titles.Offsets[row][i] : std::string());
        }
        y += L;

        for (int k = 1; k <= In.Ranges; ++k) {
            const size_t item = static_cast<size_t>(k - 1);
            RightAligned(y + off + (k - 1) * L + lift,
                         item < In.SensitivityList.size() ? In.SensitivityList[item] : "");
        }
        for (int k = 1; k <= In.Ranges; ++k) {
            int x = C;
            for (int j = 0; j < nb; ++j) {
                const int row = firstRow + j;
                // Runs once for each shown row and range, while the cells are being laid out, so
                // the flag is complete before Run decides on the warning.
                TestBlock(row, k);
                for (int pass = 0; pass < 2; ++pass) {
                    const bool gain = pass == 0;
                    for (int i = 1; i <= (gain ? In.Gains : In.Offsets); ++i, x += C) {
                        Box(x, y + off, x + C, y + off + L, clWhite);
                        Centred(x, C, y + off + lift, In.Cell(row, k, gain, i));
                    }
                }
            }
            y += L;
        }
        return y;
    }

    // Only ever sets the flag, so one block at its limits is enough for the whole report. Cell
    // text that is no number counts as 0.
    void TestBlock(int row, int range) {
        auto values = [&](bool gain) {
            std::vector<int32_t> v;
            for (int i = 1; i <= (gain ? In.Gains : In.Offsets); ++i)
                v.push_back(StrToIntDef(In.Cell(row, range, gain, i), 0));
            return v;
        };
        if (CalibrationGainsTested(In.InstrumentType) &&
            CalibrationValuesOutOfTolerance(values(true), In.GainCheckLower, In.GainCheckUpper))
            OutOfTolerance = true;
        if (CalibrationOffsetsTested(In.ModelName) &&
            CalibrationValuesOutOfTolerance(values(false), In.OffsetCheckLower,
                                            In.OffsetCheckUpper))
            OutOfTolerance = true;
    }

    int Footer(int y) {
        Text(0, y, In.DateLine);
        y += L;
        Text(0, y, In.SerialLine);
        return y + L;
    }

    static TCalibrationReportOp Op(TCalibrationReportOp::TKind kind, int x1, int y1, int x2,
                                   int y2) {
        TCalibrationReportOp op;
        op.Kind = kind;
        op.X1 = x1;
        op.Y1 = y1;
        op.X2 = x2;
        op.Y2 = y2;
        return op;
    }
    void Box(int x1, int y1, int x2, int y2, TColor brush) {
        TCalibrationReportOp op = Op(TCalibrationReportOp::Box, x1, y1, x2, y2);
        op.Brush = brush;
        Ops.push_back(op);
    }
    void Line(int x1, int y1, int x2, int y2, int width) {
        TCalibrationReportOp op = Op(TCalibrationReportOp::Line, x1, y1, x2, y2);
        op.PenWidth = width;
        Ops.push_back(op);
    }
    void Text(int x, int y, const std::string& text, bool bold = false) {
        TCalibrationReportOp op = Op(TCalibrationReportOp::Text, x, y, x, y);
        op.Caption = text;
        op.Bold = bold;
        Ops.push_back(op);
    }
    void Centred(int left, int width, int y, const std::string& text) {
        // Text wider than its column gives a negative margin and spills over equally on both
        // sides.
        if (!text.empty()) Text(left + (width - M.TextWidth(text)) / 2, y, text);
    }
    // Right end one X left of the range column's edge.
    void RightAligned(int y, const std::string& text) {
        if (!text.empty()) Text(C - M.X - M.TextWidth(text), y, text);
    }

    const TCalibrationReportInput& In;
    const TCalibrationReportMetrics& M;
    const int L;
    const int C;
    const int Block;
    bool OutOfTolerance = false;
    std::vector<TCalibrationReportOp> Ops;
};

} // namespace

std::vector<TCalibrationReportOp> CalibrationReportLayout(const TCalibrationReportInput& input,
                                                          const TCalibrationReportMetrics& m) {
    return TLayout(input, m).Run();
}

void DrawCalibrationReport(const std::vector<TCalibrationReportOp>& ops, TCanvas* canvas,
                           const std::function<void()>& newPage) {
    canvas->Pen->Color = clBlack;
    canvas->Pen->Width = 1;
    canvas->Font->SetColor(clBlack);
    // Taken before the loop so that a bold text cannot change the style of those after it.
    const TFontStyles plain = canvas->Font->Style();
    for (const TCalibrationReportOp& op : ops) {
        switch (op.Kind) {
        case TCalibrationReportOp::Box:
            canvas->Pen->Width = 1;
            // Text operations leave the brush clear, so it must be made solid again before each
            // fill.
            canvas->Brush->Style = bsSolid;
            canvas->Brush->Color = op.Brush;
            canvas->Rectangle(op.X1, op.Y1, op.X2, op.Y2);
            break;
        case TCalibrationReportOp::Line:
            canvas->Pen->Width = op.PenWidth;
            canvas->MoveTo(op.X1, op.Y1);
            canvas->LineTo(op.X2, op.Y2);
            canvas->Pen->Width = 1;
            break;
        case TCalibrationReportOp::Text: {
            TFontStyles style = plain;
            if (op.Bold) style.Include(fsBold);
            canvas->Font->SetStyle(style);
            // A clear brush keeps the grey or white of the box beneath visible around the letters.
            canvas->Brush->Style = bsClear;
            canvas->TextOut(op.X1, op.Y1, op.Caption);
            canvas->Font->SetStyle(plain);
            break;
        }
        case TCalibrationReportOp::NewPage:
            if (newPage) newPage();
            break;
        }
    }
}

void PrintCalibrationReportOn(TPrinter& printer, const TCalibrationReportInput& input,
                              const std::string& title) {
    printer.SetOrientation(poLandscape);
    printer.Title = title;
    // Stands outside the try block: if the job cannot be started, the exception passes on with no
    // abort and the font untouched.
    printer.BeginDoc();
    TCanvas* canvas = printer.Canvas();
    TFont kept;
    kept.Assign(*canvas->Font);
    // Runs when the function is left, after EndDoc or Abort, on success and on failure alike.
    TAtExit restore{[&] { canvas->Font->Assign(kept); }};
    try {
        canvas->Font->SetName("Arial");
        canvas->Font->SetSize(7);
        canvas->Font->SetStyle({});
        TCalibrationReportMetrics m;
        // Measured only after the font is set, because column width and line pitch derive from
        // these: a height of 11 gives a pitch of 16, the half being dropped.
        m.X = canvas->TextWidth("X");
        m.H = canvas->TextHeight("X");
        m.PageHeight = printer.PageHeight();
        m.TextWidth = [canvas](const std::string& text) { return canvas->TextWidth(text); };
        // The layout is complete before the first operation is drawn, so measuring never mixes
        // with the pen, brush and style changes.
        DrawCalibrationReport(CalibrationReportLayout(input, m), canvas,
                              [&printer] { printer.NewPage(); });
        printer.EndDoc();
    } catch (...) {
        // The exception may come when the job is no longer open, so Abort is called only while
        // printing.
        if (printer.Printing()) printer.Abort();
        throw;
    }
}

} // namespace kardeno
