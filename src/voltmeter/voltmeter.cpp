#include "voltmeter/voltmeter.h"

namespace kardeno {

TVoltMeter* VoltMeter = nullptr;

TVoltMeter::TVoltMeter(TComponent* AOwner) : TForm(AOwner) {
    SetName("VoltMeter");
    SetCaption("Voltmeter");
    SetTaskbarEntry(true);
    SetBounds(100, 100, 640, 380);
    for (auto& channel : UnitsGain)
        channel.Fill(1);
    MainMenu = new TMainMenu(this);
    for (int i = 0; i < 8; ++i) {
        auto* entry = new TMenuItem(this);
        MainMenu->Items()->Add(entry);
        for (int j = 0; j < 8; ++j)
            entry->Add(new TMenuItem(this));
    }
    // Two sample frequencies, following the oscilloscope, automatic.
    for (int i = 0; i < 4; ++i)
        FrequencyRangeMenu()->Add(new TMenuItem(this));
    HintBar = new TPanel(this);
    HintBar->SetParent(this);
    HintBar->SetBounds(0, 0, 640, 18);
    HintBar->SetAlign(alBottom);
    VoltMeter = this;
}

TVoltMeter::~TVoltMeter() {
    if (VoltMeter == this) VoltMeter = nullptr;
}

} // namespace kardeno
