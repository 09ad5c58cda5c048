// Tridiagonal linear systems (the natural spline's second derivatives).
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace LinearEquation {

// a holds the matrix row by row as three entries (coefficient of x[i-1], of x[i], of x[i+1]); the first row's
// first and the last row's last entry are ignored. Thomas algorithm without pivoting; throws
// std::invalid_argument when the sizes do not match (a: 3n, b: n). x receives the solution.
void SolveTridiagonal(const std::vector<float>& a, const std::vector<float>& b, std::vector<float>& x);
// Three right-hand sides at once, one per component.
void SolveTridiagonal(const std::vector<float>& a, const std::vector<engine::Vector3>& b,
                      std::vector<engine::Vector3>& x);

} // namespace LinearEquation
