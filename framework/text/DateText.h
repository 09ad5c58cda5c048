// Dates as the service logs and records write them: UTC in the general form "MM/dd/yyyy HH:mm:ss".
#pragma once

#include <cstdint>
#include <string>

namespace Pelmo::HyperCasual::DateText {
std::string General(int64_t unixSeconds);
std::string UtcNow();
} // namespace Pelmo::HyperCasual::DateText
