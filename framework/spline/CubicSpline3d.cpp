#include "framework/spline/CubicSpline3d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Lanes.h"
#include "framework/spline/SplineUtility.h"

using engine::Vector3;

bool CubicSpline3d::StartPieces(const std::vector<Vector3>& srcPoints, const std::vector<float>& srcTimes,
                                std::vector<Vector3>& K, std::vector<float>& t) {
    SplineUtility::FilterKeys(srcPoints, srcTimes, K, t);
    intervals.clear();
    if (K.size() == 1) intervals.emplace_back(K[0], 0.0f);
    return K.size() >= 2;
}

void CubicSpline3d::Evaluate(std::vector<Vector3>& output, float stepT) const {
    SplineUtility::Evaluate(intervals, output, stepT);
}

Vector3 CubicSpline3d::Evaluate(float t) const { return SplineUtility::Evaluate(intervals, t); }

Vector3 CubicSpline3d::EvaluateDerivative(float t) const { return SplineUtility::EvaluateDerivative(intervals, t); }

void CubicSpline3d::Dump() const { SplineUtility::Dump(intervals); }

Vector3 CubicSpline3d::FindNearest(float& t, const Vector3& point, int iteration, float hintT) const {
    float known = engine::Mathf::MaxValue;
    if (std::isfinite(hintT) && !intervals.empty() && iteration >= 2) {
        // The search's sample nearest the hint is a vertex of its polyline, so the answer is no further away.
        // It is evaluated here on the interval the time falls in, which at a key may not be the one the search
        // takes: a centimetre of slack covers the difference in the last bits.
        const float b = intervals.front().BeginT();
        const float step = (intervals.back().EndT() - b) / static_cast<float>(iteration - 1);
        const float s = step > 0.0f ? std::clamp(std::round((hintT - b) / step), 0.0f, iteration - 1.0f) : 0.0f;
        const float reach = (Evaluate(b + s * step) - point).magnitude() + 0.01f;
        if (std::isfinite(reach)) known = reach * reach;
    }
    return SplineUtility::FindNearest(t, intervals, point, iteration, known);
}

Vector3 CubicSpline3d::CalcDerivativeField(const Vector3& point, float centerT, int iteration) const {
    using engine::kLanes, engine::Lanes, engine::Splat;
    // Four samples at a time, one in each lane, each summed as it would be alone. The derivatives at `iteration`
    // samples on a grid through centerT, weighted by the inverse squared distance of their curve points; zero when they
    // cancel out.
    SplineUtility::RequireIntervals(intervals);
    SplineUtility::RequireIteration(iteration);
    const float b = intervals.front().BeginT();
    const float e = intervals.back().EndT();
    const float step = (e - b) / static_cast<float>(iteration - 1);
    // A single-key curve has no extent to step over.
    const float start = step > 0.0f ? centerT - step * std::trunc((centerT - b) / step) : centerT;
    const size_t last = intervals.size() - 1;

    Vector3 sum;
    size_t k = 0;
    for (int i0 = 0; i0 < iteration; i0 += kLanes) {
        const int count = std::min(kLanes, iteration - i0);
        // A short last block repeats its last sample in the spare lanes; they are not summed.
        Lanes index;
        for (int j = 0; j < kLanes; ++j) index[j] = static_cast<float>(i0 + std::min(j, count - 1));
        const Lanes tau = start + index * step;
        // Each sample on the first interval that does not end at or before it (the last takes the rest).
        Lanes u, a3[3], a2[3], a1[3], a0[3];
        while (k < last && tau[0] >= intervals[k].EndT()) ++k;
        if (k == last || tau[kLanes - 1] < intervals[k].EndT()) {
            const CubicSplineInterval3d& c = intervals[k];
            u = tau - c.t0;
            for (int axis = 0; axis < 3; ++axis) {
                a3[axis] = Splat(c.a3[axis]);
                a2[axis] = Splat(c.a2[axis]);
                a1[axis] = Splat(c.a1[axis]);
                a0[axis] = Splat(c.a0[axis]);
            }
        } else {
            for (int j = 0; j < kLanes; ++j) {
                while (k < last && tau[j] >= intervals[k].EndT()) ++k;
                const CubicSplineInterval3d& c = intervals[k];
                u[j] = tau[j] - c.t0;
                for (int axis = 0; axis < 3; ++axis) {
                    a3[axis][j] = c.a3[axis];
                    a2[axis][j] = c.a2[axis];
                    a1[axis][j] = c.a1[axis];
                    a0[axis][j] = c.a0[axis];
                }
            }
        }
        // CubicSplineInterval::Evaluate, then (value - point).sqrMagnitude() and derivative / w.
        Lanes derivative[3], w{};
        for (int axis = 0; axis < 3; ++axis) {
            const Lanes value = ((a3[axis] * u + a2[axis]) * u + a1[axis]) * u + a0[axis];
            derivative[axis] = (a3[axis] * 3.0f * u + a2[axis] * 2.0f) * u + a1[axis];
            const Lanes d = value - point[axis];
            w = axis == 0 ? d * d : w + d * d;
        }
        const Lanes x = derivative[0] / w, y = derivative[1] / w, z = derivative[2] / w;
        for (int j = 0; j < count; ++j) {
            if (w[j] == 0.0f) return Vector3(derivative[0][j], derivative[1][j], derivative[2][j]).normalized();
            sum.x += x[j];
            sum.y += y[j];
            sum.z += z[j];
        }
    }
    return sum.normalized();
}
