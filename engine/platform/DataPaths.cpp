#include "engine/platform/DataPaths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/file.h>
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

namespace {
struct HeldLock {
    int fd = -1;
    std::string dir;
};
HeldLock& Held() {
    static HeldLock lock;
    return lock;
}
} // namespace

LockResult LockDataDir(const std::string& dir, std::string* error) {
    HeldLock& held = Held();
    if (held.fd >= 0 && held.dir == dir) return LockResult::Locked;
    UnlockDataDir();
    const std::string file = dir + "/halfpipe.lock";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC); // a folder that cannot be written
    if (fd < 0) {
        if (error) *error = file + ": " + std::strerror(errno);
        return LockResult::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        char pid[32] = {};
        const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
        ::close(fd);
        if (err != EWOULDBLOCK) {
            if (error) *error = file + ": " + std::strerror(err);
            return LockResult::Unavailable;
        }
        if (error) {
            *error = "the data folder " + dir + " is in use by another halfpipe";
            if (n > 0) *error += " (process " + std::string(pid, static_cast<size_t>(n)) + ")";
        }
        return LockResult::InUse;
    }
    // The holder's process id, for the message of the next one that tries; a lock file that cannot be
    // written holds the lock all the same.
    const std::string self = std::to_string(::getpid());
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, self.data(), self.size(), 0);
    held = {fd, dir};
    return LockResult::Locked;
}

void UnlockDataDir() {
    HeldLock& held = Held();
    if (held.fd >= 0) ::close(held.fd); // closing lets go of the lock
    held = {};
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
