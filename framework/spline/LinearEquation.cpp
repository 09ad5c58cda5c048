/*
 * Solves tridiagonal systems with one forward and one backward sweep, sharing a template between
 * scalar and vector right-hand sides.
 */
#include "framework/spline/LinearEquation.h"

#include <stdexcept>
#include <string>

namespace LinearEquation {

namespace {
template <class T> void Solve(const std::vector<float>& a, const std::vector<T>& b, std::vector<T>& x) {
    const size_t n = b.size();
    if (a.size() != 3 * n)
        throw std::invalid_argument("SolveTridiagonal: " + std::to_string(a.size()) + " matrix entries for " +
                                    std::to_string(n) + " rows (3 per row expected)");
    // Elimination overwrites these working copies, so a and b keep the caller's values.
    std::vector<float> diagonal(n);
    std::vector<T> rhs = b;
    for (size_t i = 0; i < n; ++i) diagonal[i] = a[3 * i + 1];
    // Forward elimination of the sub-diagonal.
    for (size_t i = 1; i < n; ++i) {
        // Divides by the diagonal already reduced for the row above, so rows must run in ascending
        // order and no reduced diagonal may be zero.
        const float m = a[3 * i] / diagonal[i - 1];
        diagonal[i] -= m * a[3 * (i - 1) + 2];
        rhs[i] -= rhs[i - 1] * m;
    }
    x.resize(n);
    // For an empty system n - 1 would wrap around, as size_t is unsigned.
    if (n == 0) return;
    x[n - 1] = rhs[n - 1] / diagonal[n - 1];
    for (size_t i = n - 1; i-- > 0;) x[i] = (rhs[i] - x[i + 1] * a[3 * i + 2]) / diagonal[i];
}
} // namespace

void SolveTridiagonal(const std::vector<float>& a, const std::vector<float>& b, std::vector<float>& x) {
    Solve(a, b, x);
}

void SolveTridiagonal(const std::vector<float>& a, const std::vector<engine::Vector3>& b,
                      std::vector<engine::Vector3>& x) {
    Solve(a, b, x);
}

} // namespace LinearEquation
