/*
 * Turns keys into cubic pieces by solving one tridiagonal system for the curvature at the keys,
 * then deriving each piece's coefficients from the curvatures at its two ends.
 */
#include "framework/spline/NaturalCubicSpline.h"

#include "framework/spline/LinearEquation.h"
#include "framework/spline/SplineUtility.h"

using engine::Vector3;

NaturalCubicSpline::NaturalCubicSpline(const std::vector<Vector3>& points) :
    NaturalCubicSpline(points, SplineUtility::IndexTimes(points.size())) {}

NaturalCubicSpline::NaturalCubicSpline(const std::vector<Vector3>& points, const std::vector<float>& times) {
    Initialize(points, times);
}

void NaturalCubicSpline::Initialize(const std::vector<Vector3>& srcPoints, const std::vector<float>& srcTimes) {
    std::vector<Vector3> K;
    std::vector<float> t;
    if (!StartPieces(srcPoints, srcTimes, K, t)) return;
    const size_t n = K.size();
    // c[i] is half the second derivative at key i; both ends are free of curvature.
    std::vector<float> h(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) h[i] = t[i + 1] - t[i];
    std::vector<float> a(3 * n, 0.0f);
    std::vector<Vector3> rhs(n);
    // The first and last rows read 1 · c = 0, since their right-hand sides stay zero.
    a[1] = 1.0f;
    a[3 * (n - 1) + 1] = 1.0f;
    for (size_t i = 1; i + 1 < n; ++i) {
        // Each inner row makes the slopes of the two pieces meeting at key i equal. Values 0, 1, 0
        // at times 0, 1, 2 give 4 · c[1] = -6, so c[1] = -1.5.
        a[3 * i] = h[i - 1];
        a[3 * i + 1] = 2.0f * (h[i - 1] + h[i]);
        a[3 * i + 2] = h[i];
        rhs[i] = ((K[i + 1] - K[i]) / h[i] - (K[i] - K[i - 1]) / h[i - 1]) * 3.0f;
    }
    std::vector<Vector3> c;
    LinearEquation::SolveTridiagonal(a, rhs, c);

    intervals.reserve(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vector3 a3 = (c[i + 1] - c[i]) / (3.0f * h[i]);
        // This slope makes the piece arrive at K[i + 1] when u = h[i].
        const Vector3 a1 = (K[i + 1] - K[i]) / h[i] - (c[i + 1] + 2.0f * c[i]) * h[i] / 3.0f;
        intervals.emplace_back(a3, c[i], a1, K[i], t[i], t[i + 1]);
    }
}
