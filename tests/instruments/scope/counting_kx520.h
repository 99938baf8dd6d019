#pragma once

#include "driver/adkx520.h"

namespace kardeno::test {

// The instrument driver, counting how often measuring is started and stopped.
class CountingKX520 : public TKX520 {
public:
    using TKX520::TKX520;
    void StopMeasuring() override {
        ++Stops;
        TKX520::StopMeasuring();
    }
    void StartMeasuring() override {
        ++Starts;
        TKX520::StartMeasuring();
    }
    int Stops = 0;
    int Starts = 0;
};

} // namespace kardeno::test
