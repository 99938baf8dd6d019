/*
 * Builds and paints a borderless start screen with rounded corners, a grey gradient and shadowed
 * titles. The constructor makes the labels hidden and FormCreate sets the final size, cuts the
 * window to shape and starts the painting. Nothing but the background shows until ShowTexts has
 * placed the labels, filled them and made them visible. The screen lives in one global pointer,
 * which CreateIntroScreen fills and ReleaseIntroScreen clears.
 */
#include "dialogs/intro.h"

#include "core/global.h"
#include "dialogs/message.h"
#include "platform/application.h"

namespace kardeno {

const char* const MakerSecondWord = "Tarvix";
// Starts with a comma because ShowTexts appends it directly to another text.
const char* const MakerTownAndCountry = ", Lindeveld, The Netherlands";

TIntroScreen* IntroScreen = nullptr;

namespace {

constexpr int NoticeLength = 76; // characters of the notice line at most

// The first `count` characters of UTF-8 text.
std::string FirstCharacters(const std::string& text, size_t count) {
    // Each pass takes one lead byte and then its continuation bytes (10xxxxxx), so the cut never
    // splits a character. For the bytes 61 C3 A9 62 and a count of 2, i goes to 1, then to 3, and
    // "aé" is returned. A shorter text comes back whole.
    size_t i = 0;
    for (size_t n = 0; i < text.size() && n < count; ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return text.substr(0, i);
}

} // namespace

int IntroBackgroundGrey(int y, int height) {
    // Grey climbs from 160 at the top edge to 224 in the middle and falls back to 160. For height
    // 197, upper is 98 and lower 99: row 0 gives 160, rows 97 and 98 give 224, row 196 gives 160.
    // A half of one row has no slope and takes 224, which also avoids dividing by zero.
    int upper = height / 2;
    int lower = height - upper;
    if (y < upper) return upper > 1 ? 160 + 64 * y / (upper - 1) : 224;
    return lower > 1 ? 224 - 64 * (y - upper) / (lower - 1) : 224;
}

void PaintIntroBackground(TCanvas* canvas, int width, int height) {
    canvas->Brush->Style = bsSolid;
    for (int y = 0; y < height; ++y) {
        int g = IntroBackgroundGrey(y, height);
        canvas->Brush->Color = RGB(g, g, g);
        // The rectangle's bottom is exclusive, so this fills exactly one row.
        canvas->FillRect(TRect(0, y, width, y + 1));
    }
}

TIntroScreen::TIntroScreen(TComponent* AOwner) : TForm(AOwner) {
    SetName("IntroScreen");
    SetBorderStyle(bsNone);
    SetBorderIcons(0);
    SetPosition(poScreenCenter);
    Font()->SetName("Arial");
    Font()->SetHeight(-11);
    SetClientWidth(473);
    SetClientHeight(197);

    // Labels are transparent so that the gradient shows behind the text, and hidden until
    // ShowTexts. The negative font height asks for a character height in pixels, without the
    // internal leading.
    auto label = [this](const char* name, int pixels, bool bold, TColor color) {
        auto* l = new TLabel(this);
        l->SetName(name);
        l->SetParent(this);
        l->SetTransparent(true);
        l->SetVisible(false);
        l->Font()->SetName("Arial");
        l->Font()->SetHeight(-pixels);
        if (bold) l->Font()->SetStyle({fsBold});
        l->Font()->SetColor(color);
        return l;
    };
    // Shadows first, so the coloured text lies above them.
    VelmorLabelG = label("VelmorLabelG", 40, true, clBtnShadow);
    VelmorLabelW = label("VelmorLabelW", 40, true, clBtnHighlight);
    VelmorLabelC = label("VelmorLabelC", 40, true, clRed);
    TarvixLabelG = label("TarvixLabelG", 32, true, clBtnShadow);
    TarvixLabelW = label("TarvixLabelW", 32, true, clBtnHighlight);
    TarvixLabelC = label("TarvixLabelC", 32, true, clWindowText);
    InstrumentLabelG = label("InstrumentLabelG", 43, true, clBtnShadow);
    InstrumentLabelW = label("InstrumentLabelW", 43, true, clBtnHighlight);
    InstrumentLabelC = label("InstrumentLabelC", 43, true, clBlue);
    VersionLabel = label("VersionLabel", 19, false, clWindowText);
    CopyrightLabel = label("CopyrightLabel", 11, false, clWindowText);
    CalFileLabel = label("CalFileLabel", 11, false, clBtnText);
    SonarLabel1 = label("SonarLabel1", 11, false, clWindowText);
    SonarLabel2 = label("SonarLabel2", 11, false, clWindowText);
    SonarLabel3 = label("SonarLabel3", 11, false, clWindowText);

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetBounds(16, 13, 120, 120);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetVisible(false);

    Logo = new TImage(this);
    Logo->SetName("Logo");
    Logo->SetParent(Panel1);
    Logo->SetAutoSize(true);

    OnCreate = [this](TObject* s) { FormCreate(s); };
}

HRGN TIntroScreen::CreateWindowRegion() const {
    // Built from the current sizes, so the form must have its final size first. The last two
    // arguments are the width and height of the corner ellipse.
    return CreateRoundRectRgn(Width() - ClientWidth(), Height() - ClientHeight(), ClientWidth(),
                              ClientHeight(), 35, 35);
}

HRGN TIntroScreen::CreatePanelRegion() const {
    return CreateRoundRectRgn(0, 0, Panel1->Width(), Panel1->Height(), 15, 15);
}

void TIntroScreen::FormCreate(TObject*) {
    OnPaint = [this](TObject* s) { FormPaint(s); };
    // The size has to be set before the region is made, or the window would be clipped to the old
    // width.
    SetClientWidth(530);
    SetClientHeight(197);
    // After a successful SetWindowRgn the system owns the region, so the handles are not deleted
    // here and a fresh one is needed for each call.
    SetWindowRgn(Handle(), CreateWindowRegion(), true);
    SetWindowRgn(Panel1->Handle(), CreatePanelRegion(), true);
    Invalidate();
    SonarLabel1->SetVisible(false);
    SonarLabel2->SetVisible(false);
    SonarLabel3->SetVisible(false);
}

void TIntroScreen::FormPaint(TObject*) {
    PaintIntroBackground(Canvas(), ClientWidth(), ClientHeight());
}

void TIntroScreen::ShowTexts(const std::string& modelName, const TApplicationSettings& settings,
                             int launcherClientWidth) {
    const TLanguageTexts& texts = DialogTexts();
    constexpr int t = 13;
    auto place = [](TControl* c, int left, int top) {
        c->SetLeft(left);
        c->SetTop(top);
    };
    place(InstrumentLabelW, 146, t);
    place(InstrumentLabelC, 146, t);
    // The shadow copy of a title sits 2 pixels right of and below the coloured one.
    place(InstrumentLabelG, 148, t + 2);
    place(VersionLabel, 148, t + 53);
    place(VelmorLabelW, 148, t + 81);
    place(VelmorLabelC, 148, t + 81);
    place(VelmorLabelG, 150, t + 83);
    place(TarvixLabelW, 273, t + 88);
    place(TarvixLabelC, 273, t + 88);
    place(TarvixLabelG, 275, t + 90);
    place(CopyrightLabel, 128, t + 133);
    place(CalFileLabel, 16, t + 157);
    // Keeps the 120 x 120 size for which FormCreate cut the panel's region; another size would
    // need a new region.
    Panel1->SetBounds(16, t, 120, 120);

    // Runs the waiting messages, so other handlers can execute at this point, before the captions
    // below are set.
    Application.ProcessMessages();

    for (TLabel* l : {InstrumentLabelG, InstrumentLabelC, VelmorLabelG, VelmorLabelC, TarvixLabelG,
                      TarvixLabelC, CopyrightLabel})
        l->SetVisible(true);
    for (TLabel* l : {InstrumentLabelW, VelmorLabelW, TarvixLabelW})
        l->SetVisible(false);
    Panel1->SetVisible(true);

    Logo->Picture()->Bitmap()->LoadFromResourceName("VELMOR_LOGO");

    for (TLabel* l : {VelmorLabelG, VelmorLabelW, VelmorLabelC})
        l->SetCaption("Velmor");
    VelmorLabelC->Font()->SetColor(clRed);
    for (TLabel* l : {TarvixLabelG, TarvixLabelW, TarvixLabelC})
        l->SetCaption(MakerSecondWord);

    // The limit applies to the joined text, so an overlong line loses its end, the town and
    // country first.
    CopyrightLabel->SetCaption(
        FirstCharacters(texts.AppText<62>() + MakerTownAndCountry, NoticeLength));

    for (TLabel* l : {InstrumentLabelG, InstrumentLabelW, InstrumentLabelC})
        l->SetCaption(modelName);

    std::string fontName = VersionLabel->Font()->Name();
    ProportionalFontName(settings.lAppLanguage(), fontName);
    VersionLabel->Font()->SetName(fontName);
    VersionLabel->SetCaption(texts.AppText<31>());

    InstrumentLabelG->SetVisible(true);
    InstrumentLabelC->SetVisible(true);
    InstrumentLabelW->SetVisible(false);
    VersionLabel->SetVisible(true);

    if (settings.bUseCalFile()) {
        CalFileLabel->SetCaption(texts.AppText<8392>() + settings.sCalibrationFileName());
        // Centred on the launcher's client width, not on this form's: 530 with a label 200 wide
        // gives 165. The caption is set first because the label's width depends on it.
        CalFileLabel->SetLeft((launcherClientWidth - CalFileLabel->Width()) / 2);
        CalFileLabel->SetVisible(true);
    } else {
        // Needed when an earlier call has shown the label.
        CalFileLabel->SetVisible(false);
    }

    // Repaint draws at once instead of waiting for the next paint message.
    Repaint();
}

void CreateIntroScreen() {
    // Does nothing while a screen exists, so repeated calls keep the same form.
    if (!IntroScreen) IntroScreen = Create<TIntroScreen>(&Application);
}

void ReleaseIntroScreen() {
    // Clearing the pointer lets a later CreateIntroScreen build a new screen.
    FreeAndNil(IntroScreen);
}

} // namespace kardeno
