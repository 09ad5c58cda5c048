// Polynomial roots in single precision. Missing roots are reported by the count and by setting the unused
// outputs to kNoRoot, never by exception.
#pragma once

#include <limits>

namespace Pelmo {

namespace Equations {

// The most negative finite float: the value of an output that received no root.
inline constexpr float kNoRoot = -std::numeric_limits<float>::max();

// Roots of a·x² + b·x + c = 0; returns 0, 1 or 2. A double root counts twice (x0 == x1).
int SolveQuadratic(float& x0, float& x1, float a, float b, float c);

// Real roots of a·x³ + b·x² + c·x + d = 0 (0 to 3), Cardano's method in complex floats. A root counts when the
// imaginary part left by the float arithmetic is below epsilon; |a| < epsilon falls back to the quadratic.
int SolveCubic(float& x0, float& x1, float& x2, float a, float b, float c, float d, float epsilon);

} // namespace Equations

} // namespace Pelmo
