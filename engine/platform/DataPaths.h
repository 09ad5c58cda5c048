// Where the game keeps what it writes: $XDG_DATA_HOME/halfpipe, else ~/.local/share/halfpipe, unless the
// app sets another folder (--data-dir). Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine::DataPaths {

// Overrides the data folder; an empty path goes back to the default.
void SetDataDir(const std::string& dir);
std::string DataDir();
// Creates the folder and its parents when missing. False (with the reason in `error`) when it cannot be
// created or the path is taken by something that is not a folder.
bool EnsureDir(const std::string& dir, std::string* error = nullptr);
// One game per data folder: an exclusive lock on <dir>/halfpipe.lock, held until the process ends (the
// system lets go of it however the process ends, SIGKILL included).
enum class LockResult {
    Locked,      // this process holds the folder now (or held it already)
    InUse,       // another process holds it; `error` names the folder and that process
    Unavailable, // no lock file could be made there (a folder that cannot be written); `error` says why
};
LockResult LockDataDir(const std::string& dir, std::string* error = nullptr);
// Lets go of the lock (tests; the game keeps it to the end).
void UnlockDataDir();

// When the folder was created, in whole seconds since 1970-01-01 UTC; empty when it does not exist or the
// file system does not record creation times.
std::optional<int64_t> DirectoryCreationTime(const std::string& dir);

} // namespace engine::DataPaths
