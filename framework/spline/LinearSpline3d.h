// Straight segments between keys. Used for the road's up vectors.
#pragma once

#include <vector>

#include "framework/spline/ISpline3d.h"
#include "framework/spline/LinearSplineInterval.h"

class LinearSpline3d final : public ISpline3d {
public:
    // Keys at times 0, 1, 2, …
    explicit LinearSpline3d(const std::vector<engine::Vector3>& points);
    // Keys whose time does not increase are dropped.
    LinearSpline3d(const std::vector<engine::Vector3>& points, const std::vector<float>& times);

    float BeginTime() const override { return intervals.empty() ? 0.0f : intervals.front().t0; }
    float EndTime() const override { return intervals.empty() ? 0.0f : intervals.back().t1; }
    int IntervalCount() const override { return static_cast<int>(intervals.size()); }
    void Evaluate(std::vector<engine::Vector3>& output, float stepT) const override;
    engine::Vector3 Evaluate(float t) const override;
    engine::Vector3 EvaluateDerivative(float t) const override;
    void Dump() const override;

    std::vector<LinearSplineInterval3d> intervals;
};
