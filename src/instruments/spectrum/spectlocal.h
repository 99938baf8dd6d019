// What the spectrum analyzer's files (window, drawing, input, menu side)
// reach of the program: its services, the live settings, the instrument and
// the language's texts, and a pause of the polling.
#pragma once

#include "core/appset.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "menucore/menucore.h"

#include <cstdint>
#include <string>

namespace kardeno::spectlocal {

inline TLauncherServices* Svc() {
    return LauncherServices();
}
inline TSettings* Live() {
    TLauncherServices* s = Svc();
    return s ? s->Setting : nullptr;
}
inline TApplicationSettings* AppSet() {
    TLauncherServices* s = Svc();
    return s ? s->asApplicationSetting : nullptr;
}
inline TKX520* Driver() {
    TLauncherServices* s = Svc();
    return s ? s->Hardware : nullptr;
}
inline std::string A(int32_t offset) {
    return AppTextN(offset);
}
inline std::string M(int32_t offset) {
    return MenuTextN(offset);
}

// Polling stops for the life of the pause and starts again at its end, also
// when the work in between throws; with restart false (start-up not done)
// it stays stopped. A pause for a dialog leaves the polling running while the
// dialog is open (what the dialog's command then does stops it) and only
// starts it again at the end.
class TPollingPause {
public:
    enum TAfterDialog { AfterDialog };
    explicit TPollingPause(bool restart = true) : FRestart(restart) {
        if (TKX520* d = Driver()) d->StopMeasuring();
    }
    explicit TPollingPause(TAfterDialog) : FRestart(true) {}
    ~TPollingPause() {
        if (!FRestart) return;
        if (TKX520* d = Driver()) d->StartMeasuring();
    }
    TPollingPause(const TPollingPause&) = delete;
    TPollingPause& operator=(const TPollingPause&) = delete;
    void SetRestart(bool restart) { FRestart = restart; }

private:
    bool FRestart;
};

} // namespace kardeno::spectlocal
