/*
 * Builds one cubic per pair of neighbouring keys from their difference and time gap alone, so
 * moving a key reshapes only the pieces that touch it.
 */
#include "framework/spline/PlateauCubicSpline.h"

#include "framework/spline/SplineUtility.h"

using engine::Vector3;

PlateauCubicSpline::PlateauCubicSpline(const std::vector<Vector3>& points) :
    PlateauCubicSpline(points, SplineUtility::IndexTimes(points.size())) {}

PlateauCubicSpline::PlateauCubicSpline(const std::vector<Vector3>& points, const std::vector<float>& times) {
    Initialize(points, times);
}

void PlateauCubicSpline::Initialize(const std::vector<Vector3>& srcPoints, const std::vector<float>& srcTimes) {
    std::vector<Vector3> K;
    std::vector<float> t;
    if (!StartPieces(srcPoints, srcTimes, K, t)) return;
    const size_t n = K.size();
    intervals.reserve(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const float h = t[i + 1] - t[i];
        const Vector3 d = K[i + 1] - K[i];
        // With h = 2 and d = 8 the leading coefficients are -2 and 6: at local time 2 the rise is
        // -16 + 24 = 8 and the slope -24 + 24 = 0.
        intervals.emplace_back(-2.0f * d / (h * h * h), 3.0f * d / (h * h), Vector3(), K[i], t[i], t[i + 1]);
    }
}
