// What the hard copy reads of the instrument window it prints
// (HardCopyWindowOf of src/instruments/files/hardcopy.h), from the program's
// own windows.
#include "instruments/files/hardcopy.h"

#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/voltmeter.h"

namespace kardeno {

THardCopyWindow HardCopyWindowOf(int code) {
    THardCopyWindow w;
    switch (code) {
    case 2:
        w.Window = VoltMeter;
        break;
    case HardCopyTrans:
        if (!Trans) break;
        w.Window = Trans;
        w.Display = Trans->Display;
        w.ReadoutBar = Trans->ReadoutBar;
        w.HintBar = Trans->HintBar;
        w.RecordLength = Trans->ShownRecordLength();
        if (Trans->ValuesWindow) {
            w.ValuesGrid = Trans->ValuesWindow->StringGrid;
            w.bValuesWindow = true;
            w.ValuesChannel = Trans->ValuesWindow->ActiveChannel;
        }
        break;
    case HardCopySpectrum:
        if (!Spectrum) break;
        w.Window = Spectrum;
        w.Display = Spectrum->Display;
        w.ReadoutBar = Spectrum->ReadoutBar;
        w.HintBar = Spectrum->HintBar;
        if (Spectrum->ValuesWindow) {
            w.ValuesGrid = Spectrum->ValuesWindow->StringGrid;
            w.bValuesWindow = true;
            w.ValuesChannel = Spectrum->ValuesWindow->nChannel;
        }
        w.UnitLabels = Spectrum->UnitLabels;
        w.DisplayAlignOffset = Spectrum->DisplayAlignOffset;
        break;
    default:
        if (!Scope) break;
        w.Window = Scope;
        w.Display = Scope->Display;
        w.ReadoutBar = Scope->ReadoutBar;
        w.HintBar = Scope->HintBar;
        if (Scope->ValuesWindow) {
            w.ValuesGrid = Scope->ValuesWindow->StringGrid;
            w.bValuesWindow = true;
            w.ValuesChannel = Scope->ValuesWindow->ActiveChannel;
        }
        break;
    }
    return w;
}

} // namespace kardeno
