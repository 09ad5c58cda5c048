// The algorithms shared by every curve: interval lookup, sampling, the nearest-point query around a curve,
// key timing and the bounding boxes of the intervals.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "framework/spline/ISplineInterval.h"
#include "framework/spline/SplineValue.h"

namespace SplineUtility {

// ((a3·t + a2)·t + a1)·t + a0
inline float EvaluateCubic(float a3, float a2, float a1, float a0, float t) {
    return ((a3 * t + a2) * t + a1) * t + a0;
}

// Box (centre, half-size) of one component of a cubic over local times 0 .. t1 - t0: the end values and the
// values at the zeros of the derivative inside.
void CalcCubicBounds(float& center, float& extent, float a3, float a2, float a1, float a0, float t0, float t1);

// Squared distance from p to the box centre ± extent (0 inside).
float MinimumSqDistance1d(float center, float extent, float p);
float MinimumSqDistance3d(const engine::Vector3& center, const engine::Vector3& extent, const engine::Vector3& p);
inline float MinimumSqDistance(float center, float extent, float p) { return MinimumSqDistance1d(center, extent, p); }
inline float MinimumSqDistance(const engine::Vector3& center, const engine::Vector3& extent, const engine::Vector3& p) {
    return MinimumSqDistance3d(center, extent, p);
}

// Parameter (0..1) of the point of the segment lineBegin + s·lineVector nearest to point, and its squared
// distance. A zero-length segment gives 0 and the squared distance to lineBegin.
float FindNearestToLineSegment(float& sqDistance, const engine::Vector3& lineBegin, const engine::Vector3& lineVector,
                               const engine::Vector3& point);

// Key times from the cumulative chord length between the points, times scale; the first time is 0.
std::vector<float> GenerateTimeArrayByDistance(const std::vector<engine::Vector3>& points, float scale);

// Times 0, 1, 2, … for curves built from points alone.
std::vector<float> IndexTimes(size_t count);

// Keeps a (point, time) pair only when its time is strictly above that of the pair before it in the input,
// kept or not. Throws std::invalid_argument when the counts differ.
template <class T>
void FilterKeys(const std::vector<T>& points, const std::vector<float>& times, std::vector<T>& keys,
                std::vector<float>& keyTimes) {
    if (points.size() != times.size())
        throw std::invalid_argument("spline keys: " + std::to_string(points.size()) + " points but " +
                                    std::to_string(times.size()) + " times");
    keys.clear();
    keyTimes.clear();
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0 && !(times[i] > times[i - 1])) continue;
        keys.push_back(points[i]);
        keyTimes.push_back(times[i]);
    }
}

template <class I> void RequireIntervals(const std::vector<I>& intervals) {
    if (intervals.empty()) throw std::logic_error("spline query on a curve without intervals");
}

// Index of the interval used for t: binary search on the begin times; times outside the curve use the first or
// the last interval, whose polynomial is extrapolated.
template <ISplineInterval I> int FindInterval(const std::vector<I>& intervals, float t) {
    RequireIntervals(intervals);
    int lo = 0;
    int hi = static_cast<int>(intervals.size()) - 1;
    while (hi - lo >= 2) {
        const int mid = (lo + hi) / 2;
        if (t < intervals[mid].BeginT())
            hi = mid - 1;
        else
            lo = mid;
    }
    return t < intervals[lo].EndT() ? lo : hi;
}

template <ISplineInterval I> typename I::ValueType Evaluate(const std::vector<I>& intervals, float t) {
    return intervals[FindInterval(intervals, t)].Evaluate(t);
}

template <ISplineInterval I> typename I::ValueType EvaluateDerivative(const std::vector<I>& intervals, float t) {
    return intervals[FindInterval(intervals, t)].EvaluateDerivative(t);
}

// Samples at t = 0, stepT, 2·stepT, … up to the curve's end, each on the first interval ending at or after t.
// Throws std::invalid_argument("stepT must > 0.") for stepT <= 0.
template <ISplineInterval I>
void Evaluate(const std::vector<I>& intervals, std::vector<typename I::ValueType>& output, float stepT) {
    if (!(stepT > 0.0f)) throw std::invalid_argument("stepT must > 0.");
    output.clear();
    if (intervals.empty()) return;
    const float endT = intervals.back().EndT();
    size_t k = 0;
    for (int i = 0;; ++i) {
        const float t = static_cast<float>(i) * stepT;
        if (!(t <= endT)) break;
        while (intervals[k].EndT() < t) ++k;
        output.push_back(intervals[k].Evaluate(t));
    }
}

inline void RequireIteration(int iteration) {
    if (iteration < 2)
        throw std::invalid_argument("spline sampling needs at least 2 samples, got " + std::to_string(iteration));
}

// Nearest point to `point` on the polyline through `iteration` evenly timed samples of the curve, and its time.
// An interval whose bounding box is no nearer than the best segment so far has only its first and last samples
// evaluated; interval 0 is always searched. When some point of the polyline is known to lie within
// sqrt(knownSqDistance) of `point`, the intervals whose box lies further away are passed over the same way
// from the start: the answer is the same, to the last bit.
template <ISplineInterval I>
engine::Vector3 FindNearest(float& tOut, const std::vector<I>& intervals, const engine::Vector3& point, int iteration,
                            float knownSqDistance = engine::Mathf::MaxValue) {
    RequireIntervals(intervals);
    RequireIteration(iteration);
    const float b = intervals.front().BeginT();
    const float e = intervals.back().EndT();
    const float step = (e - b) / static_cast<float>(iteration - 1);
    const size_t last = intervals.size() - 1;

    engine::Vector3 previous = intervals.front().Evaluate(b);
    engine::Vector3 nearest;
    float best = engine::Mathf::MaxValue;
    tOut = 0.0f;
    int sample = 1; // the next sample is at b + sample·step
    // The segment from the previous sample to sample s, evaluated on `interval`.
    auto testSegment = [&](const I& interval, int s) {
        const float tau = b + static_cast<float>(s) * step;
        const engine::Vector3 current = interval.Evaluate(tau);
        const engine::Vector3 segment = current - previous;
        float sqDistance;
        const float along = FindNearestToLineSegment(sqDistance, previous, segment, point);
        if (sqDistance < best) {
            best = sqDistance;
            nearest = previous + segment * along;
            tOut = tau - step + along * step;
        }
        previous = current;
    };
    for (size_t k = 0; k <= last && sample < iteration; ++k) {
        const I& interval = intervals[k];
        const float endT = interval.EndT();
        // The last interval takes every remaining sample, so rounding in the sample times cannot drop the end.
        const bool isLast = k == last;
        auto holds = [&](int s) { return isLast || b + static_cast<float>(s) * step <= endT; };
        if (!isLast && endT <= b + static_cast<float>(sample) * step) continue;

        const float bound = k == 0 ? 0.0f : interval.MinimumSqDistance(point);
        if (best <= bound || knownSqDistance < bound) {
            // Segments between two samples of this interval lie inside its box and cannot win; the segment
            // coming in from the previous interval can, so it is still tested.
            testSegment(interval, sample++);
            while (sample < iteration && holds(sample)) ++sample;
            previous = interval.Evaluate(b + static_cast<float>(sample - 1) * step);
            continue;
        }
        for (; sample < iteration && holds(sample); ++sample) testSegment(interval, sample);
    }
    return nearest;
}

// Largest distance between the interval and points[beginIndex..endIndex] (both included), point i taken at
// time i as the curves built from points alone key them.
template <ISplineInterval I>
float EvaluateMaxError(const I& interval, const std::vector<typename I::ValueType>& points, int beginIndex,
                       int endIndex) {
    if (beginIndex < 0 || endIndex >= static_cast<int>(points.size()) || beginIndex > endIndex)
        throw std::out_of_range("EvaluateMaxError: range " + std::to_string(beginIndex) + ".." +
                                std::to_string(endIndex) + " outside " + std::to_string(points.size()) + " points");
    float worst = 0.0f;
    for (int i = beginIndex; i <= endIndex; ++i) {
        const float sq = SplineValue::SqDistance(interval.Evaluate(static_cast<float>(i)), points[i]);
        if (sq > worst) worst = sq;
    }
    return std::sqrt(worst);
}

// One information line per interval: its index, a tab and a blank, then the interval's text.
template <ISplineInterval I> void Dump(const std::vector<I>& intervals) {
    for (size_t k = 0; k < intervals.size(); ++k)
        engine::Log::Info(std::to_string(k) + "\t " + intervals[k].ToString());
}

} // namespace SplineUtility
