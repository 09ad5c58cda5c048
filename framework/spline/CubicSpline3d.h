// A curve of cubic pieces; the subclasses decide how the pieces meet at the keys. Besides evaluation it
// answers where along the curve a world point is (FindNearest) and which way the curve runs near a point
// (CalcDerivativeField).
#pragma once

#include <limits>
#include <vector>

#include "framework/spline/CubicSplineInterval.h"
#include "framework/spline/ISpline3d.h"

class CubicSpline3d : public ISpline3d {
public:
    float BeginTime() const override { return intervals.empty() ? 0.0f : intervals.front().t0; }
    float EndTime() const override { return intervals.empty() ? 0.0f : intervals.back().t1; }
    int IntervalCount() const override { return static_cast<int>(intervals.size()); }
    void Evaluate(std::vector<engine::Vector3>& output, float stepT) const override;
    engine::Vector3 Evaluate(float t) const override;
    engine::Vector3 EvaluateDerivative(float t) const override;
    void Dump() const override;
    // Rebuilds the pieces from the keys; keys whose time does not increase are dropped.
    virtual void Initialize(const std::vector<engine::Vector3>& srcPoints, const std::vector<float>& srcTimes) = 0;

    // Nearest point on the polyline through `iteration` evenly timed samples, and its time in t. A time near
    // the answer (the last answer for a point that moves) only makes the search quicker: the answer is the
    // same without it.
    engine::Vector3 FindNearest(float& t, const engine::Vector3& point, int iteration,
                                float hintT = std::numeric_limits<float>::quiet_NaN()) const;
    // Unit forward direction of the curve as seen from a point near it, from `iteration` samples on a grid
    // through centerT.
    engine::Vector3 CalcDerivativeField(const engine::Vector3& point, float centerT, int iteration) const;

    std::vector<CubicSplineInterval3d> intervals;

protected:
    CubicSpline3d() = default;
    // The start every subclass shares: the usable keys into K and t, the pieces cleared, and a single key
    // made a point; true when two or more keys are left for the subclass to join.
    bool StartPieces(const std::vector<engine::Vector3>& srcPoints, const std::vector<float>& srcTimes,
                     std::vector<engine::Vector3>& K, std::vector<float>& t);
};
