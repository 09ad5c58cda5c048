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

std::string HomeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}
} // namespace

void SetDataDir(const std::string& dir) { Override() = dir; }

std::string DataDir() {
    if (!Override().empty()) return Override();
    // Relative values of XDG_DATA_HOME are invalid and ignored, as the base-directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/halfpipe";
    return HomeDir() + "/.local/share/halfpipe";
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
    struct statx st {};
    if (statx(AT_FDCWD, dir.c_str(), 0, STATX_BTIME | STATX_TYPE, &st) != 0) return std::nullopt;
    if (!S_ISDIR(st.stx_mode) || !(st.stx_mask & STATX_BTIME) || st.stx_btime.tv_sec == 0) return std::nullopt;
    return st.stx_btime.tv_sec;
}

} // namespace engine::DataPaths
