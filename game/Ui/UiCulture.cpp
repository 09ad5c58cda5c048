/*
 * Takes the first locale variable that is set and not empty, and rewrites its value as a culture
 * name.
 */
#include "game/Ui/UiCulture.h"

#include <cstdlib>

namespace UiCulture {

std::string FromLocale(const std::string& locale) {
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    // Tested after the cut, so "C.UTF-8" counts as "C" too.
    if (name == "C" || name == "POSIX") return "";
    for (char& c : name)
        if (c == '_') c = '-';
    return name;
}

std::string CurrentName() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return FromLocale(v);
    return "";
}

} // namespace UiCulture
