/*
 * Builds a step curve from linear intervals of zero slope, so the shared interval routines can
 * evaluate, sample and log it.
 */
#include "framework/spline/ConstSpline1d.h"

#include "framework/spline/SplineUtility.h"

ConstSpline1d::ConstSpline1d(const std::vector<float>& points) :
    ConstSpline1d(points, SplineUtility::IndexTimes(points.size())) {}

ConstSpline1d::ConstSpline1d(const std::vector<float>& points, const std::vector<float>& times) {
    std::vector<float> keys, keyTimes;
    SplineUtility::FilterKeys(points, times, keys, keyTimes);
    if (keys.size() == 1) {
        // A lone key becomes a zero-length interval at time 0, whatever time it was given.
        intervals.emplace_back(0.0f, keys[0], 0.0f, 0.0f);
        return;
    }
    // Values 5, 7, 9 at times 0, 1, 2 give 5 from 0 to 1 and 7 from 1 to 2.
    for (size_t i = 0; i + 1 < keys.size(); ++i) intervals.emplace_back(0.0f, keys[i], keyTimes[i], keyTimes[i + 1]);
}

void ConstSpline1d::Evaluate(std::vector<float>& output, float stepT) const {
    SplineUtility::Evaluate(intervals, output, stepT);
}

float ConstSpline1d::Evaluate(float t) const { return SplineUtility::Evaluate(intervals, t); }

void ConstSpline1d::Dump() const { SplineUtility::Dump(intervals); }
