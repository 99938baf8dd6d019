// The voltmeter's hysteresis dialog: one number edit with a label above it
// per channel and display, for the display's hysteresis (the change in
// percent a display's value needs before it counts as a new value). The
// channels stand side by side in columns 128 pixels apart, the displays in
// rows 42 pixels apart, inside a frame whose corner is the origin of the
// grid; the buttons stand right of the frame and the dialog sizes itself
// around both.
//
// The grid is built for the driver's channel count and built again when the
// dialog is filled or shown while the driver reports another count, so an
// instrument found later with more channels gets its edits. The voltmeter's
// hysteresis command keeps one dialog for the whole run, captions it, fills
// it with FillHysteresisDialog, shows it and takes the values back with
// StoreHysteresis; both walk the channels the grid was built for.
#pragma once

#include "core/global.h"
#include "instruments/voltmeter/voltanalysis.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <string>

namespace kardeno {

class TNumberEdit;

// ---------------------------------------------------------------- layout

struct THysteresisLayout {
    // Display d of channel c; entries of channels beyond the count stay empty.
    TDisplayGrid<TRect> Labels{};
    TDisplayGrid<TRect> Edits{};
    TRect Frame;
    TRect OK, Cancel, Help;
    int ClientWidth = 0;
    int ClientHeight = 0;
};

inline constexpr int HysteresisColumnStep = 128;
inline constexpr int HysteresisRowStep = 42;
inline constexpr int HysteresisEditWidth = 120;

// The grid for channels (1..4) inside a frame whose corner is origin: label
// (c, d) at origin + (8 + 128 (c - 1), 8 + 42 (d - 1)), its edit 2 pixels
// below it and 120 wide; the frame ends 8 pixels right of and below the last
// channel's third edit; the buttons (button size, gap between them) stand
// 8 pixels right of the frame from its top; client width and height reach
// the buttons' right edge and the lower of the frame and the last button,
// plus origin.X.
THysteresisLayout LayHysteresisGrid(TPoint origin, int channels, int labelHeight, int editHeight,
                                    int buttonWidth, int buttonHeight, int buttonGap);

// ---------------------------------------------------------------- dialog

class THysteresisDialog : public TForm {
public:
    explicit THysteresisDialog(TComponent* AOwner);
    const char* ClassName() const override { return "THysteresisDialog"; }

    TBevel* BorderBevel;
    TLabel* HysteresisRangeLabel;
    TBitBtn* OKButton;
    TBitBtn* CancelButton;
    TBitBtn* HelpButton;
    TDisplayGrid<TLabel*> HysteresisLabels{};
    TDisplayGrid<TNumberEdit*> HysteresisEdits{};

    // The channels the grid holds now (0 before it is built).
    int BuiltChannels() const { return FBuiltChannels; }
    // The grid built again for channels (1..4): old labels and edits freed,
    // the frame, buttons and client size following.
    void BuildGrid(int channels);
    // Rebuilds the grid when the driver reports another channel count.
    void EnsureGrid();

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormHide(TObject* Sender);

private:
    int FBuiltChannels = 0;
};

// The driver's channel count (1..4); 2 without a driver.
int HysteresisChannelCount();

// Captions and values of the grid (rebuilt first when the driver's count
// changed): label "caption d,c", edit the display's hysteresis.
void FillHysteresisDialog(THysteresisDialog& dialog,
                          const TDisplayGrid<TVoltDisplaySettings>& records,
                          const std::string& columnCaption);
// Every edit's value into its display's hysteresis.
void StoreHysteresis(const THysteresisDialog& dialog, TDisplayGrid<TVoltDisplaySettings>& records);

} // namespace kardeno
