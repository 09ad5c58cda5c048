/*
 * Formats numbers through stack buffers.
 */
#include "framework/text/NumberText.h"

#include <charconv>
#include <cstdio>

namespace Pelmo::HyperCasual::NumberText {

std::string Fixed(double value, int decimals) {
    char buf[400];
    // The largest double has 309 integer digits, hence the buffer size.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

std::string Shortest(double value) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

// Kept apart from double: 0.1f widened would print as 0.10000000149011612.
std::string Shortest(float value) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

} // namespace Pelmo::HyperCasual::NumberText
