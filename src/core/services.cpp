/*
 * Keeps one unowned pointer to the launcher last registered; its destructor takes it out, so
 * callers then get null instead of a dead object.
 */
#include "core/services.h"

namespace kardeno {

namespace {

TLauncherServices* Registered = nullptr;

} // namespace

TLauncherServices::~TLauncherServices() {
    UnregisterLauncherServices(this);
}

TLauncherServices* LauncherServices() {
    return Registered;
}

void RegisterLauncherServices(TLauncherServices* services) {
    Registered = services;
}

void UnregisterLauncherServices(TLauncherServices* services) {
    if (Registered == services) Registered = nullptr;
}

} // namespace kardeno
