/*
 * Turns numbers into text, answering non-finite values with fixed words before any formatting; the
 * vector and quaternion forms reuse the scalar one for each component.
 */
#include "framework/math/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Pelmo::TextFormat {

namespace {
const char* NonFiniteText(double value) {
    // NaN has to be tested first, since it fails the comparison below and would read as
    // "-Infinity".
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "Infinity" : "-Infinity";
}
} // namespace

std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    // The largest double has 309 digits before the point, which leaves room for 40 decimals.
    char buffer[352];
    int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string Fixed(const engine::Vector3& v, int decimals) {
    return "(" + Fixed(v.x, decimals) + ", " + Fixed(v.y, decimals) + ", " + Fixed(v.z, decimals) + ")";
}

std::string Fixed(const engine::Quaternion& q, int decimals) {
    return "(" + Fixed(q.x, decimals) + ", " + Fixed(q.y, decimals) + ", " + Fixed(q.z, decimals) + ", " +
           Fixed(q.w, decimals) + ")";
}

std::string Shortest(float value) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminator, so the end pointer sets the length.
    return std::string(buffer, result.ptr);
}

} // namespace Pelmo::TextFormat
