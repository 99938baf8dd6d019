#include "components/compdisp.h"

namespace kardeno {

TCompleteDisplay::TCompleteDisplay(TComponent* AOwner) : TPanel(AOwner) {
    SetBevelOuter(bvNone);
    for (int ch = 1; ch <= 4; ++ch)
        FAxes[ch] = new TVerticalAxis(this);
    SetColor(FclBackColor);
}

void TCompleteDisplay::SetclBackColor(TColor value) {
    if (value == FclBackColor) return;
    FclBackColor = value;
    SetColor(value);
    for (int ch = 1; ch <= 4; ++ch)
        FAxes[ch]->SetclBackColor(value);
}

} // namespace kardeno
