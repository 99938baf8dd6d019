// Text across the Qt boundary. The program's text is UTF-8 std::string;
// Qt's is QString. Only code inside src/platform/ includes this header.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace kardeno {

// UTF-8 to QString. A byte that does not start a valid UTF-8 sequence (also
// overlong forms, surrogates and code points above U+10FFFF) is taken as a
// Windows-1252 character, so 8-bit text from old files still reads right.
QString ToQString(std::string_view text);
// QString to UTF-8; unpaired surrogates become U+FFFD.
std::string FromQString(const QString& text);

} // namespace kardeno
