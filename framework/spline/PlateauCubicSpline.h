// Cubic pieces that each start and stop with zero velocity, so the curve rests at every key. Used for the
// road's cross-section parameters.
#pragma once

#include "framework/spline/CubicSpline3d.h"

class PlateauCubicSpline final : public CubicSpline3d {
public:
    // Keys at times 0, 1, 2, …
    explicit PlateauCubicSpline(const std::vector<engine::Vector3>& points);
    // Keys whose time does not increase are dropped.
    PlateauCubicSpline(const std::vector<engine::Vector3>& points, const std::vector<float>& times);

    void Initialize(const std::vector<engine::Vector3>& srcPoints, const std::vector<float>& srcTimes) override;
};
