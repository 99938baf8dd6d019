/*
 * Lays out, fills and reads back a dialog of number edits, one per channel and display, sized to
 * the driver's channel count. The constructor makes the fixed controls; BuildGrid makes the labels
 * and edits, takes their places from LayHysteresisGrid and records the count it used. Filling and
 * showing first compare that count with the driver's, while storing walks the grid as it was
 * built. Channel and display indices start at 1 throughout.
 */
#include "instruments/voltmeter/hystdial.h"

#include "components/numedit.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"

#include <algorithm>

namespace kardeno {

THysteresisLayout LayHysteresisGrid(TPoint origin, int channels, int labelHeight, int editHeight,
                                    int buttonWidth, int buttonHeight, int buttonGap) {
    THysteresisLayout l;
    channels = std::clamp(channels, 1, 4);
    for (int c = 1; c <= channels; ++c)
        for (int d = 1; d <= 3; ++d) {
            // The steps are counted from 1, so the constants take one step off and add the 8 pixel
            // margin: channel 1 starts at origin.X + 8 (128 - 120), channel 2 at + 136; display 1
            // at origin.Y + 8 (42 - 34), display 3 at + 92. Label, 2 pixels and edit have to fit
            // the 42 pixel row: 16 + 2 + 21 = 39 does.
            const int left = origin.X + HysteresisColumnStep * c - 120;
            const int top = origin.Y + HysteresisRowStep * d - 34;
            l.Labels[c][d] = Bounds(left, top, HysteresisEditWidth, labelHeight);
            l.Edits[c][d] =
                Bounds(left, l.Labels[c][d].Bottom + 2, HysteresisEditWidth, editHeight);
        }
    const TRect& last = l.Edits[channels][3];
    // With origin (8, 28), 2 channels, 16 pixel labels and 21 pixel edits the last edit ends at
    // (264, 159), so the frame ends at (272, 167). Buttons 80 wide then span 280 to 360, and the
    // client width is 368.
    l.Frame = TRect(origin.X, origin.Y, last.Right + 8, last.Bottom + 8);
    l.OK = Bounds(l.Frame.Right + 8, origin.Y, buttonWidth, buttonHeight);
    l.Cancel = Bounds(l.OK.Left, l.OK.Bottom + buttonGap, buttonWidth, buttonHeight);
    l.Help = Bounds(l.OK.Left, l.Cancel.Bottom + buttonGap, buttonWidth, buttonHeight);
    l.ClientWidth = l.OK.Right + origin.X;
    // origin.X serves as the bottom margin too, so the right and bottom margins match the left
    // one; origin.Y also holds the space for the label above the frame.
    l.ClientHeight = std::max(l.Help.Bottom, l.Frame.Bottom) + origin.X;
    return l;
}

int HysteresisChannelCount() {
    TLauncherServices* services = LauncherServices();
    if (!services || !services->Hardware) return 2;
    // The clamp keeps the count within the indices 1..4 that the grid loops use, whatever the
    // driver reports.
    return std::clamp<int>(services->Hardware->nChannels, 1, 4);
}

THysteresisDialog::THysteresisDialog(TComponent* AOwner) : TForm(AOwner) {
    SetName("HysteresisDialog");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    HysteresisRangeLabel = NewChild<TLabel>(this, this, "HysteresisRangeLabel");
    HysteresisRangeLabel->SetBounds(8, 8, 240, 16);
    BorderBevel = NewChild<TBevel>(this, this, "BorderBevel");
    // Only the corner lasts: BuildGrid reads it as the grid's origin and the layout returns the
    // same corner, so repeated builds don't drift. The size is replaced, as are the buttons'
    // positions below, whose width and height are kept.
    BorderBevel->SetBounds(8, 28, 136, 140);
    OKButton = NewKindButton(this, this, "OKButton", bkOK);
    CancelButton = NewKindButton(this, this, "CancelButton", bkCancel);
    HelpButton = NewKindButton(this, this, "HelpButton", bkHelp);
    for (TBitBtn* b : {OKButton, CancelButton, HelpButton})
        b->SetBounds(0, 0, 80, 25);
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnHide = [this](TObject* s) { FormHide(s); };
}

void THysteresisDialog::BuildGrid(int channels) {
    channels = std::clamp(channels, 1, 4);
    // Goes over all four channels, not just those built last, and clears each pointer, so a
    // smaller new grid leaves no pointer to a freed control. Captions and values don't carry over,
    // and edit pointers kept from before a build are no longer valid.
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d) {
            if (HysteresisLabels[c][d]) HysteresisLabels[c][d]->Free();
            if (HysteresisEdits[c][d]) HysteresisEdits[c][d]->Free();
            HysteresisLabels[c][d] = nullptr;
            HysteresisEdits[c][d] = nullptr;
        }
    const int labelHeight = std::max(HysteresisRangeLabel->Height(), 13);
    const int editHeight = 21;
    const THysteresisLayout l =
        LayHysteresisGrid(TPoint(BorderBevel->Left(), BorderBevel->Top()), channels, labelHeight,
                          editHeight, OKButton->Width(), OKButton->Height(), 6);
    for (int c = 1; c <= channels; ++c)
        for (int d = 1; d <= 3; ++d) {
            auto* label = new TLabel(this);
            label->SetParent(this);
            label->SetAutoSize(false);
            label->SetBoundsRect(l.Labels[c][d]);
            auto* edit = new TNumberEdit(this);
            edit->SetParent(this);
            edit->SetTypeOfNumber(tnExtended);
            edit->SetNumberOfDigits(1);
            edit->SetMaxValue(100);
            edit->SetMinValue(0);
            edit->SetBoundsRect(l.Edits[c][d]);
            edit->SetTabStop(true);
            HysteresisLabels[c][d] = label;
            HysteresisEdits[c][d] = edit;
        }
    BorderBevel->SetBoundsRect(l.Frame);
    OKButton->SetBoundsRect(l.OK);
    CancelButton->SetBoundsRect(l.Cancel);
    HelpButton->SetBoundsRect(l.Help);
    SetClientWidth(l.ClientWidth);
    SetClientHeight(l.ClientHeight);
    // Set last, once the edits exist: the other methods use this count as the limit for
    // dereferencing grid pointers.
    FBuiltChannels = channels;
}

void THysteresisDialog::EnsureGrid() {
    const int channels = HysteresisChannelCount();
    if (channels != FBuiltChannels) BuildGrid(channels);
}

void THysteresisDialog::FormCreate(TObject*) {
    Font()->SetSize(ScaledFontSizes[9]);
    BuildGrid(HysteresisChannelCount());
    SetPosition(poScreenCenter);
}

void THysteresisDialog::FormShow(TObject*) {
    EnsureGrid();
    std::string name = Font()->Name();
    TLauncherServices* services = LauncherServices();
    if (services && services->asApplicationSetting)
        ProportionalFontName(services->asApplicationSetting->lAppLanguage(), name);
    Font()->SetName(name);
    // The dialog is reused, so a column disabled at an earlier showing has to be enabled again
    // before the present mode is applied.
    for (int c = 1; c <= FBuiltChannels; ++c)
        for (int d = 1; d <= 3; ++d)
            HysteresisEdits[c][d]->SetEnabled(true);
    const TMeasureMode mode =
        services && services->Setting ? services->Setting->mMeasureMode() : mCh12;
    // idle is the channel the mode leaves out: 2 for mCh1, 1 for mCh2, and 0 for other modes,
    // which disables nothing.
    int idle = 0;
    if (mode == mCh1) idle = 2;
    if (mode == mCh2) idle = 1;
    // With one channel built, idle = 2 has no edits, and the check keeps the loop off null
    // pointers. A disabled edit keeps its value, which StoreHysteresis still copies.
    if (idle >= 1 && idle <= FBuiltChannels)
        for (int d = 1; d <= 3; ++d)
            HysteresisEdits[idle][d]->SetEnabled(false);
}

void THysteresisDialog::FormHide(TObject*) {
    // For the next caller, which may want the button.
    HelpButton->SetVisible(true);
    SetPosition(poScreenCenter);
}

void FillHysteresisDialog(THysteresisDialog& dialog,
                          const TDisplayGrid<TVoltDisplaySettings>& records,
                          const std::string& columnCaption) {
    // Has to come before the loops: a rebuild afterwards would discard the captions and values
    // just written.
    dialog.EnsureGrid();
    for (int c = 1; c <= dialog.BuiltChannels(); ++c)
        for (int d = 1; d <= 3; ++d) {
            dialog.HysteresisLabels[c][d]->SetCaption(columnCaption + " " + std::to_string(d) +
                                                      "," + std::to_string(c));
            dialog.HysteresisEdits[c][d]->SetValue(records[c][d].rHysteresis);
        }
}

// Takes the dialog as const and doesn't rebuild, so the values come from the edits that were on
// show even if the driver's count has changed since. Records of channels beyond the built ones
// keep their hysteresis.
void StoreHysteresis(const THysteresisDialog& dialog, TDisplayGrid<TVoltDisplaySettings>& records) {
    for (int c = 1; c <= dialog.BuiltChannels(); ++c)
        for (int d = 1; d <= 3; ++d)
            records[c][d].rHysteresis = dialog.HysteresisEdits[c][d]->Value();
}

} // namespace kardeno
