// Step function: the value of the key at or before t (the last key only ends the last step; beyond it the last
// step's value holds). Used for the course's gap flags.
#pragma once

#include <vector>

#include "framework/spline/ISpline1d.h"
#include "framework/spline/LinearSplineInterval.h"

class ConstSpline1d final : public ISpline1d {
public:
    // Keys at times 0, 1, 2, …
    explicit ConstSpline1d(const std::vector<float>& points);
    // Keys whose time does not increase are dropped.
    ConstSpline1d(const std::vector<float>& points, const std::vector<float>& times);

    float BeginTime() const override { return intervals.empty() ? 0.0f : intervals.front().t0; }
    float EndTime() const override { return intervals.empty() ? 0.0f : intervals.back().t1; }
    int IntervalCount() const override { return static_cast<int>(intervals.size()); }
    void Evaluate(std::vector<float>& output, float stepT) const override;
    float Evaluate(float t) const override;
    float EvaluateDerivative(float) const override { return 0.0f; }
    void Dump() const override;

    std::vector<LinearSplineInterval1d> intervals;
};
