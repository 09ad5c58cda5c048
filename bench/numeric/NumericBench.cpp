// The per-step numeric hot paths, each next to a naive peer measured in the same run.
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Random.h"
#include "framework/control/PidController1.h"
#include "framework/control/PidControllerRotation.h"
#include "framework/spline/NaturalCubicSpline.h"
#include "framework/spline/PerlinNoise.h"
#include "framework/spline/SplineUtility.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

// A 40-key course of the kind the level author places: forward along z, wandering sideways and in height.
const NaturalCubicSpline& Course() {
    // Built on the first call and shared by the benchmarks after that; being static, it stays
    // valid for the references and the interval list they hold.
    static const NaturalCubicSpline course = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> side(-40, 40);
        std::vector<Vector3> points;
        // With 40 keys, x falls within 40 either side of zero, height within 10, and z runs from 0
        // to 1170 in steps of 30.
        for (int i = 0; i < 40; ++i) points.emplace_back(side(rng), side(rng) * 0.25f, 30.0f * i);
        return NaturalCubicSpline(points, SplineUtility::GenerateTimeArrayByDistance(points, 1));
    }();
    return course;
}

// Query points near the road, as the characters are.
std::vector<Vector3> QueryPoints() {
    // The fixed seed gives each caller the same 256 points, so a benchmark and its peer answer
    // identical queries.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> around(-15, 15);
    std::vector<Vector3> points;
    const NaturalCubicSpline& course = Course();
    // Times are spread as i/256 of the end time, so i = 128 sits halfway and the end itself is not
    // sampled. Callers wrap their index with & 255, which relies on there being exactly 256
    // points.
    for (int i = 0; i < 256; ++i)
        points.push_back(course.Evaluate(course.EndTime() * i / 256.0f) +
                         Vector3(around(rng), around(rng), around(rng)));
    return points;
}

// The same polyline search with every interval's samples evaluated.
Vector3 FindNearestUnpruned(float& tOut, const std::vector<CubicSplineInterval3d>& intervals, const Vector3& point,
                            int iteration) {
    // The interval list must not be empty, and iteration must be at least 2 because the step
    // divides by iteration - 1. With 64 samples the polyline has 63 segments.
    const float b = intervals.front().BeginT(), e = intervals.back().EndT();
    const float step = (e - b) / (iteration - 1);
    Vector3 previous = intervals.front().Evaluate(b), nearest;
    float best = 3.4e38f;
    for (int i = 1; i < iteration; ++i) {
        // The time is computed from i rather than accumulated, so rounding errors do not add up
        // along the course.
        const float tau = b + i * step;
        const Vector3 current = SplineUtility::Evaluate(intervals, tau);
        float sq;
        const float s = SplineUtility::FindNearestToLineSegment(sq, previous, current - previous, point);
        // The fraction s also interpolates the time, measured from the segment's start at tau -
        // step: with tau = 10, step = 2 and s = 0.25 the result is 8.5. The strict comparison
        // keeps the earlier of two equally near segments.
        if (sq < best) best = sq, nearest = previous + (current - previous) * s, tOut = tau - step + s * step;
        previous = current;
    }
    return nearest;
}

void BM_FindNearest(benchmark::State& state) {
    const NaturalCubicSpline& course = Course();
    const std::vector<Vector3> points = QueryPoints();
    size_t i = 0;
    float t;
    for (auto _ : state) {
        // The sample count of 64 must match the peer's, or the two would search polylines of
        // different fineness.
        benchmark::DoNotOptimize(course.FindNearest(t, points[i++ & 255], 64));
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_FindNearest);

void BM_FindNearest_UnprunedPeer(benchmark::State& state) {
    const NaturalCubicSpline& course = Course();
    const std::vector<Vector3> points = QueryPoints();
    size_t i = 0;
    float t;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindNearestUnpruned(t, course.intervals, points[i++ & 255], 64));
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_FindNearest_UnprunedPeer);

void BM_CalcDerivativeField(benchmark::State& state) {
    const NaturalCubicSpline& course = Course();
    const std::vector<Vector3> points = QueryPoints();
    size_t i = 0;
    for (auto _ : state) {
        // The index is kept because the point and its time belong together: QueryPoints scattered
        // point k around the course at this same fraction of the end time.
        const size_t k = i++ & 255;
        benchmark::DoNotOptimize(course.CalcDerivativeField(points[k], course.EndTime() * k / 256.0f, 128));
    }
}
BENCHMARK(BM_CalcDerivativeField);

// The same field with a binary search per sample instead of the forward walk.
void BM_CalcDerivativeField_SearchedPeer(benchmark::State& state) {
    const NaturalCubicSpline& course = Course();
    const std::vector<Vector3> points = QueryPoints();
    // 128 samples span 127 steps from the begin time to the end time.
    const float b = course.BeginTime(), step = (course.EndTime() - b) / 127;
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ & 255;
        const float centerT = course.EndTime() * k / 256.0f;
        // Steps back from the centre by whole steps, so that one sample lands on centerT itself.
        // With b = 0, step = 2 and centerT = 7, three steps are taken off and sampling starts at
        // 1, passing 3, 5 and 7.
        const float start = centerT - step * std::trunc((centerT - b) / step);
        Vector3 sum;
        for (int s = 0; s < 128; ++s) {
            const float tau = start + s * step;
            const Vector3 w = course.Evaluate(tau) - points[k];
            // Each tangent is weighted by the inverse square of its distance to the point: a
            // sample 2 away counts 1/4, one 10 away 1/100, so the nearby road dominates.
            sum += course.EvaluateDerivative(tau) / w.sqrMagnitude();
        }
        benchmark::DoNotOptimize(sum.normalized());
    }
}
BENCHMARK(BM_CalcDerivativeField_SearchedPeer);

// Joint angles as a gait measures them, one per step.
std::vector<float> Measurements() {
    std::vector<float> xs;
    // The phase advances 0.1 rad per step, about four periods in all. Wrapping from the last entry
    // to the first jumps from about 0.36 to 0.
    for (int i = 0; i < 256; ++i) xs.push_back(std::sin(i * 0.1f));
    return xs;
}

// Body orientations, one per step.
std::vector<Quaternion> Orientations() {
    std::vector<Quaternion> qs;
    // The angle grows to 331.5 degrees, so the errors cover turns on both sides of a half turn.
    for (int i = 0; i < 256; ++i) qs.push_back(Quaternion::AngleAxis(i * 1.3f, Vector3(0, 1, 1)));
    return qs;
}

void BM_PidController1_Update(benchmark::State& state) {
    Pelmo::PidSettings gains(40, 2, 1.5f);
    // The controller lives outside the loop, so its state carries from step to step as in a
    // running simulation.
    Pelmo::PidController1 pid(gains);
    const std::vector<float> xs = Measurements();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(pid.Update(xs[i++ & 255], 1.0f, 1.0f / 240));
}
BENCHMARK(BM_PidController1_Update);

// The bare arithmetic of one PID step inline, the floor the controller call can reach.
void BM_PidController1_InlinePeer(benchmark::State& state) {
    float kp = 40, ki = 2, kd = 1.5f, prevE = 0, eSum = 0;
    // Makes the gain opaque to the compiler, which could otherwise fold the constant into the
    // arithmetic.
    benchmark::DoNotOptimize(kp);
    const std::vector<float> xs = Measurements();
    size_t i = 0;
    for (auto _ : state) {
        const float e = 1.0f - xs[i++ & 255], dt = 1.0f / 240;
        // The integral term uses the sum from before this step; the trapezoid of the new error
        // joins it afterwards. On the first step e = 1 and both memories are zero, so the output
        // is 40 + 0 + 1.5 * 240 = 400.
        float out = kp * e + ki * eSum;
        eSum += (e + prevE) * 0.5f * dt;
        out += kd * (e - prevE) / dt;
        prevE = e;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_PidController1_InlinePeer);

void BM_PidControllerRotation_Update(benchmark::State& state) {
    Pelmo::PidSettings gains(40, 2, 1.5f);
    Pelmo::PidControllerRotation pid(gains, Quaternion::AngleAxis(20, Vector3::up()));
    const Quaternion goal = Quaternion::AngleAxis(70, Vector3(1, 2, 3));
    const std::vector<Quaternion> xs = Orientations();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(pid.Update(xs[i++ & 255], goal, 1.0f / 240, 1));
}
BENCHMARK(BM_PidControllerRotation_Update);

// The rotation error through the engine's angle-axis conversion instead of the quaternion logarithm.
void BM_PidControllerRotation_AngleAxisPeer(benchmark::State& state) {
    Pelmo::PidSettings gains(40, 2, 1.5f);
    const Quaternion localToNatural = Quaternion::AngleAxis(20, Vector3::up());
    const Quaternion goal = Quaternion::AngleAxis(70, Vector3(1, 2, 3));
    const std::vector<Quaternion> xs = Orientations();
    size_t i = 0;
    Vector3 prevE, eSum;
    for (auto _ : state) {
        const Quaternion q = goal * (localToNatural * Quaternion::Inverse(xs[i++ & 255]));
        float angle;
        Vector3 axis;
        q.ToAngleAxis(angle, axis);
        // Folds the angle to the shorter way round: 300 degrees becomes -60 about the same axis.
        if (angle > 180) angle -= 360;
        const Vector3 e = axis * (angle * engine::Mathf::Deg2Rad);
        // Multiplying by 240 is the division by the time step. As in the scalar peer, the integral
        // is read before this step's error is added.
        const Vector3 torque = e * gains.kp + eSum * gains.ki + (e - prevE) * gains.kd * 240.0f;
        eSum += (e + prevE) * (0.5f / 240);
        prevE = e;
        benchmark::DoNotOptimize(torque);
    }
}
BENCHMARK(BM_PidControllerRotation_AngleAxisPeer);

void BM_PerlinNoise_GetValue48(benchmark::State& state) {
    // Both noise benchmarks reset the engine's generator to the same seed just before building the
    // noise, so whatever construction draws from it is equal in both.
    engine::Random::InitState(3);
    const PerlinNoise noise(0.5f, 48, 16, 512);
    float s = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise.GetValue(37.25f + s, s));
        s += 0.37f;
        // Restarting after roughly 10,800 calls keeps the coordinate bounded however many
        // iterations run; the peer follows the same path.
        if (s > 4000) s = 0;
    }
}
BENCHMARK(BM_PerlinNoise_GetValue48);

// Naive octaves: the frequency and weight recomputed with pow, the cell wrapped with fmod.
void BM_PerlinNoise_NaivePeer(benchmark::State& state) {
    engine::Random::InitState(3);
    const PerlinNoise noise(0.5f, 48, 16, 512);
    float s = 0;
    for (auto _ : state) {
        float sum = 0, weights = 0;
        for (int k = 0; k < 48; ++k) {
            // Frequency doubles and weight halves per octave: k = 3 gives 8 and 0.125.
            const float f = std::pow(2.0f, float(k)), w = std::pow(0.5f, float(k));
            // fmod keeps the sign of its argument, so 512 is added and the remainder taken again
            // to land in [0, 512): -3 would become 509.
            const float x = std::fmod(std::fmod(f * (37.25f + s), 512.0f) + 512.0f, 512.0f);
            const float z = std::fmod(std::fmod(f * s, 512.0f) + 512.0f, 512.0f);
            sum += w * PerlinNoise::GetHeight(x, z, noise.vectorTable, 16, 512);
            weights += w;
        }
        // Dividing by the total weight, very nearly 2 for 48 octaves, turns the sum into a
        // weighted average.
        benchmark::DoNotOptimize(sum / weights);
        s += 0.37f;
        if (s > 4000) s = 0;
    }
}
BENCHMARK(BM_PerlinNoise_NaivePeer);

} // namespace
