/*
 * Formats each message once and hands it to stderr, the optional file and the listeners. One
 * process-wide state holds these targets, and one mutex is held for the whole of a write, so lines
 * from different threads do not mix.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "INFO";
    case LogLevel::Warning:
        return "WARNING";
    case LogLevel::Error:
        return "ERROR";
    case LogLevel::Exception:
        return "EXCEPTION";
    }
    // Reached only by a value outside the enum.
    return "INFO";
}

namespace {
struct LogState {
    // Recursive because listeners run while it is held and may log or register again on the same
    // thread.
    std::recursive_mutex mutex;
    std::vector<std::pair<int, Log::Listener>> listeners;
    int nextId = 1;
    FILE* file = nullptr;
    bool toStderr = true;
    bool dispatching = false;
};
LogState& State() {
    // Created on first use, so code running during static initialisation can already log.
    static LogState s;
    return s;
}
} // namespace

namespace Log {

void Write(LogLevel level, std::string_view message, std::string_view stackTrace) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::string line = std::string(LogLevelName(level)) + ": " + std::string(message);
    if (s.toStderr) std::fprintf(stderr, "%s\n", line.c_str());
    if (s.file) {
        std::fprintf(s.file, "%s\n", line.c_str());
        // Flushed line by line so the file is current if the process dies.
        std::fflush(s.file);
    }
    // A listener that logs must not recurse into the listeners again.
    if (s.dispatching) return;
    s.dispatching = true;
    // Iterating over a copy lets a listener add or remove listeners during the loop.
    auto listeners = s.listeners;
    std::string msg(message), trace(stackTrace);
    for (auto& [id, l] : listeners) {
        try {
            // Catching here keeps the remaining listeners served and lets the dispatching flag be
            // reset.
            l(level, msg, trace);
        } catch (...) {
            if (s.toStderr) std::fprintf(stderr, "ERROR: log listener threw\n");
        }
    }
    s.dispatching = false;
}

void Info(std::string_view m) { Write(LogLevel::Info, m); }
void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
void Error(std::string_view m) { Write(LogLevel::Error, m); }
void Exception(std::string_view m, std::string_view trace) { Write(LogLevel::Exception, m, trace); }
void Exception(const std::exception& e, std::string_view where) { Write(LogLevel::Exception, e.what(), where); }

int AddListener(Listener listener) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.listeners.emplace_back(id, std::move(listener));
    return id;
}

void RemoveListener(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.listeners, [id](auto& p) { return p.first == id; });
}

bool SetFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The old file is closed even if the new one then fails to open.
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

void SetStderrEnabled(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = enabled;
}

} // namespace Log
} // namespace engine
