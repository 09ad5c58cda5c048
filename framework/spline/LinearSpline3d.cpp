/*
 * Joins consecutive keys with constant-slope intervals, which the shared interval routines then
 * evaluate, differentiate, sample and log.
 */
#include "framework/spline/LinearSpline3d.h"

#include "framework/spline/SplineUtility.h"

using engine::Vector3;

LinearSpline3d::LinearSpline3d(const std::vector<Vector3>& points) :
    LinearSpline3d(points, SplineUtility::IndexTimes(points.size())) {}

LinearSpline3d::LinearSpline3d(const std::vector<Vector3>& points, const std::vector<float>& times) {
    std::vector<Vector3> keys;
    std::vector<float> keyTimes;
    SplineUtility::FilterKeys(points, times, keys, keyTimes);
    if (keys.size() == 1) {
        // With no second key to give a slope, the point gets a zero one and a zero-length interval
        // at time 0.
        intervals.emplace_back(Vector3(), keys[0], 0.0f, 0.0f);
        return;
    }
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        // FilterKeys has dropped keys whose time does not increase, so the divisor is not zero. A
        // component going from 2 at time 1 to 8 at time 3 has slope 3.
        const Vector3 slope = (keys[i + 1] - keys[i]) / (keyTimes[i + 1] - keyTimes[i]);
        intervals.emplace_back(slope, keys[i], keyTimes[i], keyTimes[i + 1]);
    }
}

void LinearSpline3d::Evaluate(std::vector<Vector3>& output, float stepT) const {
    SplineUtility::Evaluate(intervals, output, stepT);
}

Vector3 LinearSpline3d::Evaluate(float t) const { return SplineUtility::Evaluate(intervals, t); }

Vector3 LinearSpline3d::EvaluateDerivative(float t) const { return SplineUtility::EvaluateDerivative(intervals, t); }

void LinearSpline3d::Dump() const { SplineUtility::Dump(intervals); }
