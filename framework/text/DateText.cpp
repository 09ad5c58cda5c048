/*
 * Formats Unix seconds as UTC calendar text; the current time takes the same path, cut to whole
 * seconds.
 */
#include "framework/text/DateText.h"

#include <chrono>
#include <ctime>

namespace Pelmo::HyperCasual::DateText {

std::string General(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // Fills the caller's own tm, so concurrent calls share no buffer.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &tm);
    return buf;
}

std::string UtcNow() {
    using namespace std::chrono;
    return General(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

} // namespace Pelmo::HyperCasual::DateText
