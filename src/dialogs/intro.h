// TIntroScreen: the borderless splash window shown from the program's start
// until the launcher's first start-up tick.
//
// It shows the maker's name (shadowed, the first word in red), the maker's
// logo, the instrument's model name, the program's version text, a notice
// line and, when a calibration file is in use, its name, on a grey gradient
// inside a window with rounded corners. Each shadowed text is three labels:
// the C label in its colour, the G label in the shadow colour 2 pixels right
// of and below it, and a W label (highlight colour) that stays hidden.
#pragma once

#include "core/appset.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <string>

namespace kardeno {

// The grey of row y of a client area `height` rows high: from 160 at the top
// to 224 at the last row of the upper half (height div 2 rows), then back to
// 160 at the bottom row.
int IntroBackgroundGrey(int y, int height);
// Paints the gradient: one filled one-pixel band per row across the width.
void PaintIntroBackground(TCanvas* canvas, int width, int height);

// The second word of the maker's name, and the town and country that follow
// the notice text.
extern const char* const MakerSecondWord;
extern const char* const MakerTownAndCountry;

class TIntroScreen : public TForm {
public:
    explicit TIntroScreen(TComponent* AOwner);
    const char* ClassName() const override { return "TIntroScreen"; }

    TLabel* VelmorLabelG;
    TLabel* VelmorLabelW;
    TLabel* VelmorLabelC;
    TLabel* TarvixLabelG;
    TLabel* TarvixLabelW;
    TLabel* TarvixLabelC;
    TLabel* InstrumentLabelG;
    TLabel* InstrumentLabelW;
    TLabel* InstrumentLabelC;
    TLabel* VersionLabel;
    TLabel* CopyrightLabel;
    TLabel* CalFileLabel;
    TLabel* SonarLabel1;
    TLabel* SonarLabel2;
    TLabel* SonarLabel3;
    TPanel* Panel1;
    TImage* Logo;

    // Client 530 × 197, the rounded window and logo frame, the paint handler.
    void FormCreate(TObject* Sender);
    // Paints the gradient on the form's canvas.
    void FormPaint(TObject* Sender);
    // Fills, places and shows the texts: modelName is the driver's model
    // name, settings gives the language and the calibration file in use,
    // launcherClientWidth the width the calibration line is centred in.
    void ShowTexts(const std::string& modelName, const TApplicationSettings& settings,
                   int launcherClientWidth);

    // The shapes FormCreate gives the window (rounded rectangle, corners
    // 35 × 35) and Panel1 (corners 15 × 15), in window coordinates; the
    // caller owns them.
    HRGN CreateWindowRegion() const;
    HRGN CreatePanelRegion() const;
};

// The splash of this run (nullptr before CreateIntroScreen and after
// ReleaseIntroScreen).
extern TIntroScreen* IntroScreen;
// Makes the splash, hidden, owned by the application (not a main form).
void CreateIntroScreen();
// Frees the splash and clears IntroScreen; nothing when there is none.
void ReleaseIntroScreen();

} // namespace kardeno
