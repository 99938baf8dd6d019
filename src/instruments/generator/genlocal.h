// What the generator window's files (window, commands) reach of the
// program: the language's texts and the program's language.
#pragma once

#include "core/appset.h"
#include "core/langdef.h"
#include "core/services.h"

#include <cstdint>
#include <string>

namespace kardeno::genlocal {

template <int32_t Offset> std::string AppT() {
    const TLauncherServices* s = LauncherServices();
    return s && s->Texts ? s->Texts->AppText<Offset>() : std::string();
}
template <int32_t Offset> std::string MenuT() {
    const TLauncherServices* s = LauncherServices();
    return s && s->Texts ? s->Texts->MenuText<Offset>() : std::string();
}

inline TLanguage ProgramLanguage() {
    const TLauncherServices* s = LauncherServices();
    return s && s->asApplicationSetting ? s->asApplicationSetting->lAppLanguage() : lEnglish;
}

} // namespace kardeno::genlocal
