/*
 * Gives the measured-values window its sizable tool border and starting size.
 */
#include "scope/valueswin.h"

namespace kardeno {

TVoltmeterValuesWindow::TVoltmeterValuesWindow(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsSizeToolWin);
    SetClientWidth(260);
    SetClientHeight(180);
}

} // namespace kardeno
