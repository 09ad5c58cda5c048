// One piece of a curve: a polynomial in the local time u = t - BeginT() over [BeginT(), EndT()], with a box
// that bounds its values there (MinimumSqDistance is a lower bound of the squared distance to them).
#pragma once

#include <concepts>
#include <string>

template <class I>
concept ISplineInterval = requires(const I& interval, typename I::ValueType& value, float t,
                                   const typename I::ValueType& p) {
    { interval.BeginT() } -> std::convertible_to<float>;
    { interval.EndT() } -> std::convertible_to<float>;
    interval.Evaluate(value, value, t);
    { interval.Evaluate(t) } -> std::convertible_to<typename I::ValueType>;
    { interval.EvaluateDerivative(t) } -> std::convertible_to<typename I::ValueType>;
    { interval.MinimumSqDistance(p) } -> std::convertible_to<float>;
    { interval.ToString() } -> std::convertible_to<std::string>;
};
