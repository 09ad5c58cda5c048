// Number texts of the diagnostic lines: fixed decimals ("F4") and the default float text, with vectors and
// quaternions written in parentheses as "(x, y, z)".
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace Pelmo::TextFormat {

// Fixed-point with `decimals` digits after the point; NaN and infinities as "NaN", "Infinity", "-Infinity".
std::string Fixed(double value, int decimals);
std::string Fixed(const engine::Vector3& v, int decimals);
std::string Fixed(const engine::Quaternion& q, int decimals);
// Shortest text that reads back as the same float.
std::string Shortest(float value);

} // namespace Pelmo::TextFormat
