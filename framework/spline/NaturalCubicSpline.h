// Natural cubic spline: C2-continuous through every key, no curvature at the two ends. Used for the road's
// centre line.
#pragma once

#include "framework/spline/CubicSpline3d.h"

class NaturalCubicSpline final : public CubicSpline3d {
public:
    // Keys at times 0, 1, 2, …
    explicit NaturalCubicSpline(const std::vector<engine::Vector3>& points);
    // Keys whose time does not increase are dropped.
    NaturalCubicSpline(const std::vector<engine::Vector3>& points, const std::vector<float>& times);

    void Initialize(const std::vector<engine::Vector3>& srcPoints, const std::vector<float>& srcTimes) override;
};
