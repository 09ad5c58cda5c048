// Collects the engine log lines written while it lives, with stderr quiet.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Log.h"

// Lives on the stack for the part of a test whose log matters. Copying is ruled out because the
// listener holds this object's address and the destructor removes it by id.
class LogCapture {
public:
    struct Line {
        engine::LogLevel level;
        std::string message;
    };
    LogCapture() {
        engine::Log::SetStderrEnabled(false);
        id_ = engine::Log::AddListener([this](engine::LogLevel level, const std::string& m, const std::string&) {
            lines.push_back({level, m});
        });
    }
    ~LogCapture() {
        // Must happen before lines is destroyed, since the listener writes into it.
        engine::Log::RemoveListener(id_);
        engine::Log::SetStderrEnabled(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines;

private:
    int id_ = 0;
};
