// The one engine log: information, warning, error and exception lines, sent to stderr, to an optional
// log file and to every listener. Messages are written verbatim; the level prefix is added here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error, Exception };

const char* LogLevelName(LogLevel level); // "INFO", "WARNING", "ERROR", "EXCEPTION"

namespace Log {
using Listener = std::function<void(LogLevel level, const std::string& message, const std::string& stackTrace)>;

void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
// An exception: the message plus a trace (where it was caught), as the crash reporter receives it.
void Exception(std::string_view message, std::string_view stackTrace = {});
void Exception(const std::exception& e, std::string_view where = {});
void Write(LogLevel level, std::string_view message, std::string_view stackTrace = {});

// Listeners are called on the thread that logs. Returns an id for RemoveListener.
int AddListener(Listener listener);
void RemoveListener(int id);

// Also write every line to this file (appending); empty path closes it. Returns false if it cannot be opened.
bool SetFile(const std::string& path);
// Quiet stderr (tests that expect errors); file and listeners still receive the lines.
void SetStderrEnabled(bool enabled);
} // namespace Log

} // namespace engine
