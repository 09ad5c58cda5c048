// A cubic piece of a curve, ((a3·u + a2)·u + a1)·u + a0 in the local time u = t - t0, over [t0, t1], with the
// box of its values there (set when it is built).
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "framework/spline/SplineUtility.h"
#include "framework/spline/SplineValue.h"

template <class T> struct CubicSplineInterval {
    using ValueType = T;

    T a3{}, a2{}, a1{}, a0{};
    float t0 = 0, t1 = 0;
    T center{}, extent{};

    CubicSplineInterval() = default;
    // A single point p at time t: constant, zero derivative, no extent.
    CubicSplineInterval(const T& p, float t) : a0(p), t0(t), t1(t), center(p) {}
    CubicSplineInterval(const T& a3_, const T& a2_, const T& a1_, const T& a0_, float t0_, float t1_) :
        a3(a3_), a2(a2_), a1(a1_), a0(a0_), t0(t0_), t1(t1_) {
        for (int axis = 0; axis < SplineValue::kAxisCount<T>; ++axis)
            SplineUtility::CalcCubicBounds(SplineValue::Axis(center, axis), SplineValue::Axis(extent, axis),
                                           SplineValue::Axis(a3, axis), SplineValue::Axis(a2, axis),
                                           SplineValue::Axis(a1, axis), SplineValue::Axis(a0, axis), t0, t1);
    }

    float BeginT() const { return t0; }
    float EndT() const { return t1; }
    void Evaluate(T& value, T& derivative, float t) const {
        const float u = t - t0;
        value = ((a3 * u + a2) * u + a1) * u + a0;
        derivative = (3.0f * a3 * u + 2.0f * a2) * u + a1;
    }
    T Evaluate(float t) const {
        const float u = t - t0;
        return ((a3 * u + a2) * u + a1) * u + a0;
    }
    T EvaluateDerivative(float t) const {
        const float u = t - t0;
        return (3.0f * a3 * u + 2.0f * a2) * u + a1;
    }
    T EvaluateSecondDerivative(float t) const { return 6.0f * a3 * (t - t0) + 2.0f * a2; }
    float MinimumSqDistance(const T& p) const { return SplineUtility::MinimumSqDistance(center, extent, p); }

    // "t0-t1 a3t^3 + a2t^2 + a1t + a0", times with one decimal.
    std::string ToString() const {
        using Pelmo::TextFormat::Fixed;
        return Fixed(t0, 1) + "-" + Fixed(t1, 1) + " " + SplineValue::Text(a3) + "t^3 + " + SplineValue::Text(a2) +
               "t^2 + " + SplineValue::Text(a1) + "t + " + SplineValue::Text(a0);
    }
};

using CubicSplineInterval1d = CubicSplineInterval<float>;
using CubicSplineInterval3d = CubicSplineInterval<engine::Vector3>;
