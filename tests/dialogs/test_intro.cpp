// The splash screen: shape, gradient, text positions and the calibration line.
#include "dialogs/intro.h"

#include "dialog_fixture.h"

#include "platform/bitmap.h"
#include "platform/recordingcanvas.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// The two halves are not mirror images: row 1 still has 160, but row 195, just as far from its
// end, already has 161. The table therefore takes rows from both sides, besides the two middle
// rows 97 and 98, which share the peak of 224.
TEST(IntroBackground, GreyRisesToTheMiddleAndFallsBack) {
    const std::pair<int, int> rows[] = {{0, 160},  {1, 160},  {2, 161},   {48, 191},  {96, 223},
                                        {97, 224}, {98, 224}, {147, 192}, {195, 161}, {196, 160}};
    for (auto [y, grey] : rows)
        EXPECT_EQ(IntroBackgroundGrey(y, 197), grey) << "row " << y;
}

// The count of 197 also shows that nothing but the bands is drawn. The brush colours are
// hexadecimal: A0 is the grey 160 of the outer rows, E0 the 224 of the middle ones.
TEST(IntroBackground, PaintsOneBandPerRowAcrossTheWidth) {
    TRecordingCanvas canvas(530, 197);
    PaintIntroBackground(&canvas, 530, 197);
    ASSERT_EQ(canvas.Lines().size(), 197u);
    EXPECT_EQ(canvas.Lines()[0], "FillRect(0,0,530,1) brush=$00A0A0A0/bsSolid");
    EXPECT_EQ(canvas.Lines()[97], "FillRect(0,97,530,98) brush=$00E0E0E0/bsSolid");
    EXPECT_EQ(canvas.Lines()[98], "FillRect(0,98,530,99) brush=$00E0E0E0/bsSolid");
    EXPECT_EQ(canvas.Lines()[196], "FillRect(0,196,530,197) brush=$00A0A0A0/bsSolid");
}

class Intro : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        CreateIntroScreen();
        // A second pointer to the global splash screen, not an owner: ReleaseIntroScreen in
        // TearDown ends its life, before the base fixture goes.
        Splash = IntroScreen;
    }
    void TearDown() override {
        ReleaseIntroScreen();
        DialogFixture::TearDown();
    }
    TIntroScreen* Splash = nullptr;
    // Made anew with the fixture for each test, so a calibration file or language set in one test
    // does not reach the next.
    TApplicationSettings Settings;
};

TEST_F(Intro, IsARoundedWindowWithTheGradient) {
    ASSERT_NE(Splash, nullptr);
    EXPECT_EQ(Splash->ClientWidth(), 530);
    EXPECT_EQ(Splash->ClientHeight(), 197);
    EXPECT_EQ(Splash->BorderStyle(), bsNone);
    EXPECT_NE(Application.MainForm(), Splash);

    // The region handles belong to the caller, hence each DeleteObject. The point (17, 0) bounds
    // the rounding: the corner pixel is cut off, but 17 pixels along the top edge the window has
    // begun.
    HRGN window = Splash->CreateWindowRegion();
    EXPECT_FALSE(PtInRegion(window, 0, 0));
    EXPECT_TRUE(PtInRegion(window, 265, 98));
    EXPECT_TRUE(PtInRegion(window, 17, 0));
    EXPECT_FALSE(PtInRegion(window, 529, 196));
    DeleteObject(window);
    HRGN panel = Splash->CreatePanelRegion();
    EXPECT_FALSE(PtInRegion(panel, 0, 0));
    EXPECT_TRUE(PtInRegion(panel, 60, 60));
    DeleteObject(panel);

    // The same gradient on a real bitmap, read back in the middle column (530 / 2 = 265), so that
    // the pixels are checked as well as the recorded calls.
    TBitmap image(530, 197);
    PaintIntroBackground(image.Canvas, 530, 197);
    EXPECT_EQ(image.Canvas->Pixels(265, 0), RGB(160, 160, 160));
    EXPECT_EQ(image.Canvas->Pixels(265, 97), RGB(224, 224, 224));
    EXPECT_EQ(image.Canvas->Pixels(265, 98), RGB(224, 224, 224));
    EXPECT_EQ(image.Canvas->Pixels(265, 196), RGB(160, 160, 160));
}

TEST_F(Intro, ShowTextsPlacesAndShowsTheTexts) {
    Splash->Show();
    Splash->ShowTexts("KX520", Settings, 400);
    struct Where {
        TControl* Control;
        int Left, Top;
    };
    // Each G label stands two pixels right of and two below its C label, as 146, 13 and 148, 15
    // for the instrument. A change to one position of a pair has to move the other too.
    const Where places[] = {
        {Splash->InstrumentLabelC, 146, 13},
        {Splash->InstrumentLabelG, 148, 15},
        {Splash->VersionLabel, 148, 66},
        {Splash->VelmorLabelC, 148, 94},
        {Splash->VelmorLabelG, 150, 96},
        {Splash->TarvixLabelC, 273, 101},
        {Splash->TarvixLabelG, 275, 103},
        {Splash->CopyrightLabel, 128, 146},
        {Splash->Panel1, 16, 13},
    };
    for (const Where& w : places) {
        EXPECT_EQ(w.Control->Left(), w.Left) << w.Control->Name();
        EXPECT_EQ(w.Control->Top(), w.Top) << w.Control->Name();
        EXPECT_TRUE(w.Control->Visible()) << w.Control->Name();
    }
    EXPECT_EQ(Splash->Panel1->Width(), 120);
    EXPECT_EQ(Splash->Panel1->Height(), 120);
    // The W labels stay hidden although their C and G partners show. CalFileLabel is hidden
    // because Settings is untouched here and names no calibration file in use.
    for (TLabel* w :
         {Splash->InstrumentLabelW, Splash->VelmorLabelW, Splash->TarvixLabelW, Splash->SonarLabel1,
          Splash->SonarLabel2, Splash->SonarLabel3, Splash->CalFileLabel})
        EXPECT_FALSE(w->Visible()) << w->Name();

    EXPECT_EQ(Splash->VelmorLabelC->Caption(), "Velmor");
    EXPECT_EQ(Splash->VelmorLabelC->Font()->Color(), clRed);
    EXPECT_EQ(Splash->TarvixLabelC->Caption(), MakerSecondWord);
    EXPECT_EQ(Splash->InstrumentLabelC->Caption(), "KX520");
    EXPECT_EQ(Splash->InstrumentLabelG->Caption(), "KX520");
    EXPECT_EQ(Splash->VersionLabel->Caption(), "kardeno 0.1");
    EXPECT_EQ(Splash->VersionLabel->Font()->Name(), "Arial");
    EXPECT_EQ(Splash->CopyrightLabel->Caption(),
              std::string("Copyright Kardeno") + MakerTownAndCountry);
    EXPECT_LE(Splash->CopyrightLabel->Caption().size(), 76u);
    EXPECT_FALSE(Splash->Logo->Picture()->Empty());
    // The picture may be smaller than the 120 x 120 of Panel1, but not larger.
    EXPECT_LE(Splash->Logo->Picture()->Width(), 120);
    EXPECT_LE(Splash->Logo->Picture()->Height(), 120);
}

TEST_F(Intro, TheCalibrationLineShowsWhenAFileIsInUse) {
    Settings.SetbUseCalFile(true);
    Settings.SetsCalibrationFileName("kx520.cal");
    Settings.SetlAppLanguage(lRussian);
    // The last argument is the width in which the calibration line is centred; 600 differs from
    // the splash's own 530, so centring on the window would fail here.
    Splash->ShowTexts("KX520", Settings, 600);
    TLabel* cal = Splash->CalFileLabel;
    EXPECT_TRUE(cal->Visible());
    EXPECT_EQ(cal->Caption(), "Calibration file: kx520.cal");
    EXPECT_EQ(cal->Top(), 170);
    // Worked out from the label's real width, which depends on the font the machine supplies.
    EXPECT_EQ(cal->Left(), (600 - cal->Width()) / 2);
    EXPECT_EQ(Splash->VersionLabel->Font()->Name(), "Arial Cyr");

    // ShowTexts must also take the line away again, not only switch it on, since it can be called
    // more than once on the same screen.
    Settings.SetbUseCalFile(false);
    Splash->ShowTexts("KX520", Settings, 600);
    EXPECT_FALSE(cal->Visible());
}

TEST_F(Intro, TheNoticeLineIsCutAfterSeventySixCharacters) {
    // The screen exists since SetUp, so the new text counts only if ShowTexts looks it up when
    // called. Its 70 characters alone would stay under the limit; the caption reaches 76 because
    // other words of the notice are joined to it.
    PutText(Texts, true, 62, std::string(70, 'n'));
    Splash->ShowTexts("KX520", Settings, 400);
    EXPECT_EQ(Splash->CopyrightLabel->Caption().size(), 76u);
}

} // namespace
