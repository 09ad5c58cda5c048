// The name of the user-interface culture in the "en-US" form, read from the process locale
// (LC_ALL, then LC_MESSAGES, then LANG, as the C library orders them); empty for the C/POSIX locale.
#pragma once

#include <string>

namespace UiCulture {
std::string CurrentName();
// "en_US.UTF-8@euro" → "en-US"; "C" and "POSIX" → "".
std::string FromLocale(const std::string& locale);
} // namespace UiCulture
