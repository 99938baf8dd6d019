// The print preview on a real screen: an oscilloscope page from the simulated
// instrument's signals (channel 1 a sine, channel 2 a square) in colour with
// markers, a memo with an arrow and the cursors, painted into a picture
// (preview_page.bmp beside the test, or in KARDENO_SHOT_DIR).
#include "components/cmemcomp.h"
#include "components/commemo.h"
#include "components/scommem.h"
#include "components/vscursor.h"
#include "core/fake_services.h"
#include "dialogs/dialog_fixture.h"
#include "driver/adkx520.h"
#include "instruments/files/hardcopy.h"
#include "instruments/files/printpreview.h"
#include "instruments/scope/scope.h"
#include "instruments/scope/scope_dialog_fixture.h"
#include "instruments/shared/valueswin.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/grids.h"
#include "platform/portaccess.h"
#include "platform/printers.h"
#include "platform/scopeexit.h"
#include "platform/stringlist.h"
#include "sim/instrument.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Fills the driver's sample buffers straight from the simulator model, so no acquisition runs,
// then sends the page through a scope window into the preview form and checks the pixels of the
// painted result. The fixture holds the shared state: services, language texts, a recording port
// backend and the driver object. The test works in a fixed order: samples and settings first, then
// the scope window with its cursors, memo and values, then the printer, and the preview last.
class PreviewOnScreen : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Services.Texts = std::make_unique<TLanguageTexts>(TempDir);
        PutEnglishTexts(*Services.Texts);
        // The recording backend goes in before the driver object is created, so port accesses from
        // the driver reach the recorder.
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Kx = std::make_unique<TKX520>();
        Kx->bInstrumentFound = true;
        // Services gets a plain pointer; Kx keeps the ownership.
        Services.Hardware = Kx.get();
    }
    void TearDown() override {
        // Cleared before Kx is reset, so Services never holds a pointer to a destroyed driver.
        Services.Hardware = nullptr;
        Kx.reset();
        CoreFixture::TearDown();
    }
    TFakeLauncherServices Services;
    std::unique_ptr<TKX520> Kx;
};

TEST_F(PreviewOnScreen, OscilloscopePageFromTheSimulator) {
    // Two periods of each signal in a record of 2,000 samples.
    sim::TSimParams params;
    params.Noise = false;
    sim::TSimInstrument model(params);
    // The codes of the signals as the model samples them at its highest rate,
    // every step-th one: two periods in 2,000 samples.
    const double perPeriod = model.SampleRate() / params.Channel[0].Frequency;
    // Guarantees a step of at least 1 below; with a step of 0 every entry would repeat sample 0.
    ASSERT_GT(perPeriod, 1000);
    // Truncated, so two periods are exact only for multiples of 1000: 100,000 samples per period
    // give step 100 and 1000 entries per period, while 2500 give step 2 and 1250 entries.
    const int step = static_cast<int>(perPeriod / 1000);
    for (int i = 0; i < kChannelBufferWords; ++i) {
        // Widened before multiplying, so a large step cannot overflow int.
        const uint64_t n = static_cast<uint64_t>(i) * static_cast<uint64_t>(step);
        // The code moves to the high byte of the 16-bit word: 0x80 is stored as 0x8000.
        Kx->ChannelData[1][i] = static_cast<uint16_t>(model.Code(1, n) << 8);
        Kx->ChannelData[2][i] = static_cast<uint16_t>(model.Code(2, n) << 8);
    }
    // A flat record would make the later pixel counts meaningless, so channel 1 must vary within
    // the 2000 samples shown.
    ASSERT_NE(*std::max_element(Kx->ChannelData[1], Kx->ChannelData[1] + 2000),
              *std::min_element(Kx->ChannelData[1], Kx->ChannelData[1] + 2000));
    TApplicationSettings* app = Services.asApplicationSetting;
    app->SetbColorHardcopy(true);
    app->SetbSymbolsHardcopy(true);
    app->SetSerialNumber(params.Serial);
    app->SetclChColor(1, clRed);
    app->SetclChColor(2, clBlue);
    // Both settings objects get the same mode, record and cursor type; the channel switches and
    // cursor positions below go to Setting alone.
    for (TSettings* s : {Services.Setting, Services.MeasurementSetting}) {
        s->SetmMeasureMode(mCh12);
        s->SetlRecordLength(2000);
        s->SetlPostSamples(1500);
        s->SetctScopeCursorType(ctLargeCursors);
    }
    Services.Setting->SetShowChannel(1, true);
    Services.Setting->SetShowChannel(2, true);
    Services.Setting->ScopeCursors()[1].LeftCursorSampleNr = 400;
    Services.Setting->ScopeCursors()[1].RightCursorSampleNr = 1400;

    std::unique_ptr<TScope> scope(Create<TScope>(nullptr));
    scope->SetBounds(0, 0, 800, 500);
    scope->Show();
    TCompleteDisplay* d = scope->Display;
    d->Cursors->SetLeftCursorPosVert(d->GraphDisplay->Height() / 4);
    // Multiplied before dividing, since 2 / 3 in integers would be 0.
    d->Cursors->SetRightCursorPosVert(d->GraphDisplay->Height() * 2 / 3);
    TSampleCommentMemo* memo = d->MemoComponent->AddMemo(d->MemoPaintBox);
    TStringList lines;
    lines.Add("Square edge");
    memo->SetCaption(lines);
    memo->SetShape(stRoundRect);
    memo->SetShapeLeft(d->MemoPaintBox->Width() / 3);
    memo->SetShapeTop(30);
    memo->SetLineStartPoint(spBottom);
    memo->SetLineWidth(40);
    memo->SetLineHeight(60);
    memo->SetEndPointShape(epsArrow);
    TStringGrid* grid = scope->ValuesWindow->StringGrid;
    grid->SetColCount(3);
    grid->SetRowCount(3);
    // Fixed texts in rows 1 and 2, not values measured from the signals.
    grid->SetCell(0, 1, "RMS");
    grid->SetCell(1, 1, "0.354");
    grid->SetCell(2, 1, "V");
    grid->SetCell(0, 2, "Frequency");
    grid->SetCell(1, 2, "1.000");
    grid->SetCell(2, 2, "kHz");

    // The PDF printer set up for a lying A4 page.
    std::unique_ptr<TPrinter> oldPrinter = SetPrinter(std::make_unique<TPrinter>(nullptr));
    // Runs on any way out of the test, and before oldPrinter, declared earlier, is destroyed.
    TAtExit restorePrinter{[&] { SetPrinter(std::move(oldPrinter)); }};
    // Must follow SetPrinter, or the previous printer would be turned instead.
    Printer()->SetOrientation(poLandscape);
    TPreviewForm* form = Create<TPreviewForm>(nullptr);
    form->Show();
    form->SetClientWidth(1000);
    form->SetClientHeight(707);
    form->FormActivate(form);
    PrintHardCopy(HardCopyScope, true);
    Application.ProcessMessages();
    TBitmap shot;
    PaintTo(form, &shot);
    // Saved ahead of the checks, so the picture is there to look at when one fails.
    shot.SaveToFile(ShotPath("preview_page.bmp"));

    // Both traces in their colours, inside the paint box's black edge.
    const TRect box(form->PaintBox1->Left(), form->PaintBox1->Top(),
                    form->PaintBox1->Left() + form->PaintBox1->Width(),
                    form->PaintBox1->Top() + form->PaintBox1->Height());
    // The whole lying A4 sheet in the client area of 1000 x 707.
    const TPreviewSheet whole = PreviewSheetOf(PrintedHardCopySheet());
    EXPECT_EQ(box, PreviewPaintBoxRect(form->ClientWidth(), form->ClientHeight(), whole.Width,
                                       whole.Height))
        << form->ClientWidth() << "x" << form->ClientHeight() << " sheet " << whole.Width << " x "
        << whole.Height;
    EXPECT_EQ(box.Height(), 647);
    // The height times the A4 ratio: 647 * 297 / 210 is about 915, with one pixel left for
    // rounding.
    EXPECT_NEAR(box.Width(), 915, 1);
    EXPECT_EQ(shot.Canvas->Pixels(box.Left, box.Top + 100), ColorToRGB(clBlack));
    int c1 = 0, c2 = 0;
    const TColor colour1 = ColorToRGB(app->GetclChColor(1));
    const TColor colour2 = ColorToRGB(app->GetclChColor(2));
    for (int y = box.Top; y < box.Bottom; y += 1)
        for (int x = box.Left; x < box.Right; x += 1) {
            const TColor p = shot.Canvas->Pixels(x, y);
            // Only exact matches count, so pixels blended with the background are left out.
            c1 += p == colour1;
            c2 += p == colour2;
        }
    EXPECT_GT(c1, 500);
    EXPECT_GT(c2, 500);
    // Freed by hand while the test's printer is still set; the scope window goes later through its
    // unique_ptr.
    form->Free();
}

} // namespace
