// A straight piece of a curve, a1·u + a0 in the local time u = t - t0, over [t0, t1], with the box of its two
// end values.
#pragma once

#include <algorithm>
#include <string>

#include "engine/core/Math.h"
#include "framework/spline/SplineUtility.h"
#include "framework/spline/SplineValue.h"

template <class T> struct LinearSplineInterval {
    using ValueType = T;

    T a1{}, a0{};
    float t0 = 0, t1 = 0;
    T center{}, extent{};

    LinearSplineInterval() = default;
    LinearSplineInterval(const T& a1_, const T& a0_, float t0_, float t1_) : a1(a1_), a0(a0_), t0(t0_), t1(t1_) {
        const T end = a1 * (t1 - t0) + a0;
        for (int axis = 0; axis < SplineValue::kAxisCount<T>; ++axis) {
            const float lo = std::min(SplineValue::Axis(a0, axis), SplineValue::Axis(end, axis));
            const float hi = std::max(SplineValue::Axis(a0, axis), SplineValue::Axis(end, axis));
            SplineValue::Axis(center, axis) = (hi + lo) / 2.0f;
            SplineValue::Axis(extent, axis) = hi - SplineValue::Axis(center, axis);
        }
    }

    float BeginT() const { return t0; }
    float EndT() const { return t1; }
    void Evaluate(T& value, T& derivative, float t) const {
        value = a1 * (t - t0) + a0;
        derivative = a1;
    }
    T Evaluate(float t) const { return a1 * (t - t0) + a0; }
    T EvaluateDerivative(float) const { return a1; }
    float MinimumSqDistance(const T& p) const { return SplineUtility::MinimumSqDistance(center, extent, p); }

    // "t0-t1 a1t + a0", times with one decimal.
    std::string ToString() const {
        using Pelmo::TextFormat::Fixed;
        return Fixed(t0, 1) + "-" + Fixed(t1, 1) + " " + SplineValue::Text(a1) + "t + " + SplineValue::Text(a0);
    }
};

using LinearSplineInterval1d = LinearSplineInterval<float>;
using LinearSplineInterval3d = LinearSplineInterval<engine::Vector3>;
