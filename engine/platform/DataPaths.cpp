#include "engine/platform/DataPaths.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine::DataPaths {

namespace {
std::string& Override() {
    static std::string dir;
    return dir;
}

#ifndef __EMSCRIPTEN__
std::string HomeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}
#endif
} // namespace

void SetDataDir(const std::string& dir) { Override() = dir; }

std::string DataDir() {
    if (!Override().empty()) return Override();
#ifdef __EMSCRIPTEN__
    return "/data"; // the page's folder kept in the browser's storage (mounted before the game starts)
#else
    // Relative values of XDG_DATA_HOME are invalid and ignored, as the base-directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/halfpipe";
    return HomeDir() + "/.local/share/halfpipe";
#endif
}

bool EnsureDir(const std::string& dir, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!ec && fs::is_directory(dir, ec)) return true;
    if (error) *error = dir + ": " + (ec ? ec.message() : "exists and is not a folder");
    return false;
}

std::optional<int64_t> DirectoryCreationTime(const std::string& dir) {
#ifdef __EMSCRIPTEN__
    return std::nullopt; // the browser's file systems keep no birth times
#else
    struct statx st {};
    if (statx(AT_FDCWD, dir.c_str(), 0, STATX_BTIME | STATX_TYPE, &st) != 0) return std::nullopt;
    if (!S_ISDIR(st.stx_mode) || !(st.stx_mask & STATX_BTIME) || st.stx_btime.tv_sec == 0) return std::nullopt;
    return st.stx_btime.tv_sec;
#endif
}

} // namespace engine::DataPaths
