/*
 * Numeric helpers behind the curve templates: they bound a cubic on one axis, measure how far a
 * point lies from such a box, project a point onto a segment and make key times. FindNearest skips
 * intervals by their box distance, so a box must never be smaller than the curve it encloses.
 */
#include "framework/spline/SplineUtility.h"

#include <algorithm>

#include "framework/math/Equations.h"

using engine::Vector3;

namespace SplineUtility {

void CalcCubicBounds(float& center, float& extent, float a3, float a2, float a1, float a0, float t0, float t1) {
    const float length = t1 - t0;
    const float begin = a0;
    const float end = EvaluateCubic(a3, a2, a1, a0, length);
    float lo = std::min(begin, end);
    float hi = std::max(begin, end);
    float roots[2];
    const int count = Pelmo::Equations::SolveQuadratic(roots[0], roots[1], 3.0f * a3, 2.0f * a2, a1);
    for (int k = 0; k < count; ++k) {
        // Written as a negated test so that a NaN root is skipped too; the value at length itself
        // is already in lo and hi.
        if (!(roots[k] >= 0.0f && roots[k] < length)) continue;
        const float v = EvaluateCubic(a3, a2, a1, a0, roots[k]);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    center = (hi + lo) / 2.0f;
    extent = hi - center;
}

float MinimumSqDistance1d(float center, float extent, float p) {
    // For a box of 5 ± 2, p = 10 gives 5 - 2 = 3 and so 9, while p = 6 gives -1, raised to 0.
    const float outside = std::max(std::fabs(p - center) - extent, 0.0f);
    return outside * outside;
}

float MinimumSqDistance3d(const Vector3& center, const Vector3& extent, const Vector3& p) {
    return MinimumSqDistance1d(center.x, extent.x, p.x) + MinimumSqDistance1d(center.y, extent.y, p.y) +
           MinimumSqDistance1d(center.z, extent.z, p.z);
}

float FindNearestToLineSegment(float& sqDistance, const Vector3& lineBegin, const Vector3& lineVector,
                               const Vector3& point) {
    const Vector3 d = lineBegin - point;
    const float a = Vector3::Dot(d, lineVector);
    const float L = lineVector.sqrMagnitude();
    if (L == 0.0f) { // two equal samples: the segment is its begin point
        sqDistance = d.sqrMagnitude();
        return 0.0f;
    }
    const float s = engine::Mathf::Clamp(-a / L, 0.0f, 1.0f);
    // Expands |d + s·lineVector|². With d = (-3, 4, 0) and lineVector = (10, 0, 0), a = -30, L =
    // 100 and s = 0.3, giving 25 + 0.3·(-60 + 30) = 16.
    sqDistance = d.sqrMagnitude() + s * (2.0f * a + L * s);
    return s;
}

// Coinciding neighbours get equal times, and FilterKeys then keeps only the first of them.
std::vector<float> GenerateTimeArrayByDistance(const std::vector<Vector3>& points, float scale) {
    std::vector<float> times;
    times.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        times.push_back(i == 0 ? 0.0f : times.back() + Vector3::Distance(points[i], points[i - 1]) * scale);
    return times;
}

std::vector<float> IndexTimes(size_t count) {
    std::vector<float> times(count);
    for (size_t i = 0; i < count; ++i) times[i] = static_cast<float>(i);
    return times;
}

} // namespace SplineUtility
