/*
 * Reports a broken HP_ASSERT in a single log line, then ends the process.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace engine::detail {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    const std::string text =
        std::string("assertion failed: ") + condition + " (" + message + ") at " + file + ":" + std::to_string(line);
    Log::Error(text);
    // abort need not flush stdio buffers, so pending output is written first.
    std::fflush(nullptr);
    std::abort();
}

} // namespace engine::detail
