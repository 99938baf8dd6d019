/*
 * Builds a borderless panel with four vertical axes that share its background colour, and offers
 * helpers that place tool buttons, reference buttons and a hint bar on a window.
 */
#include "components/compdisp.h"

namespace kardeno {

TCompleteDisplay::TCompleteDisplay(TComponent* AOwner) : TPanel(AOwner) {
    SetBevelOuter(bvNone);
    for (int ch = 1; ch <= 4; ++ch) {
        FAxes[ch] = new TVerticalAxis(this);
        FAxes[ch]->SetclBackColor(FclBackColor);
        // Set up: from now on the labels follow the axis's values.
        FAxes[ch]->SetCreating(false);
        FAxes[ch]->UpdateLayout();
    }
    // FclBackColor already holds clBlack here, so SetclBackColor(clBlack) would return early; the
    // panel is coloured directly.
    SetColor(FclBackColor);
}

void TCompleteDisplay::SetclBackColor(TColor value) {
    if (value == FclBackColor) return;
    FclBackColor = value;
    SetColor(value);
    for (int ch = 1; ch <= 4; ++ch)
        FAxes[ch]->SetclBackColor(value);
}

TSpeedButton* CreateToolButton(TWinControl* form, int left) {
    auto* b = new TSpeedButton(form);
    b->SetParent(form);
    b->SetBounds(left, 4, 25, 25);
    return b;
}

void CreateReferenceButtons(TWinControl* form, int left,
                            TBoundedArray<TSpeedButton*, 1, 4>& buttons) {
    for (int i = 1; i <= 4; ++i) {
        buttons[i] = CreateToolButton(form, left + 26 * i);
        // Groups 11 to 14 hold one button each, so pressing one leaves the others as they are.
        buttons[i]->SetGroupIndex(10 + i);
        buttons[i]->SetAllowAllUp(true);
    }
}

TPanel* CreateHintBar(TWinControl* form) {
    auto* bar = new TPanel(form);
    bar->SetParent(form);
    bar->SetBounds(0, 0, 640, 18);
    bar->SetAlign(alBottom);
    return bar;
}

} // namespace kardeno
