#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "framework/spline/NaturalCubicSpline.h"
#include "framework/spline/PlateauCubicSpline.h"
#include "framework/spline/SplineUtility.h"

using engine::Vector3;

namespace {
// The same polyline search over every segment, no interval skipped.
float ExhaustiveNearest(float& tOut, const CubicSpline3d& spline, const Vector3& point, int iteration) {
    const float b = spline.BeginTime(), e = spline.EndTime();
    const float step = (e - b) / (iteration - 1);
    Vector3 previous = spline.Evaluate(b);
    float best = 3.4e38f;
    for (int i = 1; i < iteration; ++i) {
        const Vector3 current = spline.Evaluate(b + i * step);
        float sq;
        const float s = SplineUtility::FindNearestToLineSegment(sq, previous, current - previous, point);
        if (sq < best) best = sq, tOut = b + (i - 1) * step + s * step;
        previous = current;
    }
    return best;
}

NaturalCubicSpline RandomCourse(std::mt19937& rng, int keys) {
    std::uniform_real_distribution<float> side(-30, 30);
    std::vector<Vector3> points;
    for (int i = 0; i < keys; ++i) points.emplace_back(side(rng), side(rng) * 0.3f, 25.0f * i + side(rng) * 0.5f);
    return NaturalCubicSpline(points, SplineUtility::GenerateTimeArrayByDistance(points, 1));
}
} // namespace

TEST(SplineQueries, FindNearestMatchesTheExhaustivePolylineSearch) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> around(-60, 60);
    for (int course = 0; course < 20; ++course) {
        const NaturalCubicSpline spline = RandomCourse(rng, 5 + course * 2);
        for (int q = 0; q < 50; ++q) {
            const Vector3 point(around(rng), around(rng) * 0.5f, spline.EndTime() * (q / 50.0f) + around(rng) * 0.2f);
            float t, tExhaustive;
            const Vector3 nearest = spline.FindNearest(t, point, 64);
            const float best = ExhaustiveNearest(tExhaustive, spline, point, 64);
            EXPECT_NEAR((nearest - point).sqrMagnitude(), best, 1e-3f * (1 + best)) << "course " << course;
            EXPECT_NEAR(t, tExhaustive, 1e-3f * spline.EndTime());
        }
    }
}

TEST(SplineQueries, FindNearestGivesTheSameAnswerWithAnyHint) {
    // Hints at the answer, near it, far from it, outside the curve and not a number.
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> around(-60, 60), anywhere(-0.2f, 1.2f);
    for (int course = 0; course < 20; ++course) {
        const NaturalCubicSpline spline = RandomCourse(rng, 5 + course * 2);
        for (int q = 0; q < 50; ++q) {
            const Vector3 point(around(rng), around(rng) * 0.5f, spline.EndTime() * (q / 50.0f) + around(rng) * 0.2f);
            float t;
            const Vector3 nearest = spline.FindNearest(t, point, 64);
            for (const float hint : {t, t + 3.0f, spline.EndTime() * anywhere(rng), -1e9f, std::nanf("")}) {
                float hinted;
                const Vector3 found = spline.FindNearest(hinted, point, 64, hint);
                EXPECT_EQ(std::bit_cast<uint32_t>(hinted), std::bit_cast<uint32_t>(t)) << "course " << course;
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_EQ(std::bit_cast<uint32_t>(found[axis]), std::bit_cast<uint32_t>(nearest[axis]));
            }
        }
    }
}

TEST(SplineQueries, FindNearestOnAStraightCourse) {
    NaturalCubicSpline line(std::vector<Vector3>{{0, 0, 0}, {0, 0, 10}, {0, 0, 20}});
    float t;
    EXPECT_EQ(line.FindNearest(t, {3, 0, 15}, 11), Vector3(0, 0, 15));
    EXPECT_NEAR(t, 1.5f, 1e-5f);
    // Before the start and beyond the end: the ends of the sampled polyline.
    EXPECT_EQ(line.FindNearest(t, {0, 0, -5}, 11), Vector3(0, 0, 0));
    EXPECT_EQ(t, 0.0f);
    const Vector3 end = line.FindNearest(t, {1, 0, 40}, 11);
    EXPECT_NEAR(end.z, 20, 1e-4f);
    EXPECT_NEAR(t, 2, 1e-5f);
    EXPECT_THROW(line.FindNearest(t, {}, 1), std::invalid_argument);
}

// Two equal consecutive samples give a zero-length segment; the search must still find the nearest point.
TEST(SplineQueries, FindNearestWithCoincidingSamples) {
    // A plateau curve with a repeated key stands still over its second piece: all its samples coincide.
    PlateauCubicSpline spline(std::vector<Vector3>{{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {0, 0, 20}});
    float t;
    const Vector3 nearest = spline.FindNearest(t, {0, 2, 10}, 31);
    EXPECT_TRUE(nearest.IsFinite());
    EXPECT_NEAR(nearest.z, 10, 1e-4f);
    EXPECT_GE(t, 1.0f - 1e-4f);
    EXPECT_LE(t, 2.0f + 1e-4f);
    const Vector3 far = spline.FindNearest(t, {0, 1, 18}, 31);
    EXPECT_NEAR(far.z, 18, 0.2f);
}

namespace {
// The tangent field with a binary search per sample instead of the forward walk.
Vector3 NaiveDerivativeField(const CubicSpline3d& spline, const Vector3& point, float centerT, int iteration) {
    const float b = spline.BeginTime(), e = spline.EndTime();
    const float step = (e - b) / (iteration - 1);
    const float start = centerT - step * std::trunc((centerT - b) / step);
    Vector3 sum;
    for (int i = 0; i < iteration; ++i) {
        const float tau = start + i * step;
        const Vector3 v = spline.Evaluate(tau);
        const Vector3 dv = spline.EvaluateDerivative(tau);
        const float w = (v - point).sqrMagnitude();
        if (w == 0) return dv.normalized();
        sum += dv / w;
    }
    return sum.normalized();
}
// The tangent field one sample after the other, with the same forward walk over the intervals: the field
// works on several samples at once and must give these sums to the last bit.
Vector3 SequentialDerivativeField(const CubicSpline3d& spline, const Vector3& point, float centerT, int iteration) {
    const std::vector<CubicSplineInterval3d>& intervals = spline.intervals;
    const float b = intervals.front().BeginT(), e = intervals.back().EndT();
    const float step = (e - b) / static_cast<float>(iteration - 1);
    const float start = step > 0.0f ? centerT - step * std::trunc((centerT - b) / step) : centerT;
    Vector3 sum;
    size_t k = 0;
    for (int i = 0; i < iteration; ++i) {
        const float tau = start + static_cast<float>(i) * step;
        while (k < intervals.size() - 1 && tau >= intervals[k].EndT()) ++k;
        Vector3 value, derivative;
        intervals[k].Evaluate(value, derivative, tau);
        const float w = (value - point).sqrMagnitude();
        if (w == 0.0f) return derivative.normalized();
        sum += derivative / w;
    }
    return sum.normalized();
}
} // namespace

TEST(SplineQueries, CalcDerivativeFieldGivesTheSequentialSumsExactly) {
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> around(-20, 20);
    for (int keys : {2, 5, 20, 60}) {
        const NaturalCubicSpline spline = RandomCourse(rng, keys);
        for (int iteration : {2, 9, 127, 128, 130}) {
            for (int q = 0; q < 40; ++q) {
                const float centerT = spline.EndTime() * (q / 40.0f);
                // Every fourth query lies on the curve at a grid point, where one sample's weight is infinite.
                const Vector3 point = spline.Evaluate(centerT) +
                                      (q % 4 == 0 ? Vector3() : Vector3(around(rng), around(rng), around(rng)));
                const Vector3 field = spline.CalcDerivativeField(point, centerT, iteration);
                const Vector3 sequential = SequentialDerivativeField(spline, point, centerT, iteration);
                EXPECT_EQ(field, sequential) << keys << " keys, " << iteration << " samples, centerT " << centerT;
            }
        }
    }
}

TEST(SplineQueries, CalcDerivativeFieldMatchesTheSearchedVersion) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> around(-20, 20);
    const NaturalCubicSpline spline = RandomCourse(rng, 20);
    for (int q = 0; q < 100; ++q) {
        const float centerT = spline.EndTime() * (q / 100.0f);
        const Vector3 point = spline.Evaluate(centerT) + Vector3(around(rng), around(rng), around(rng));
        const Vector3 field = spline.CalcDerivativeField(point, centerT, 128);
        const Vector3 naive = NaiveDerivativeField(spline, point, centerT, 128);
        EXPECT_NEAR(field.magnitude(), 1, 1e-5f);
        EXPECT_NEAR((field - naive).magnitude(), 0, 1e-4f) << "centerT " << centerT;
    }
}

TEST(SplineQueries, CalcDerivativeFieldOnASampleIsThatSamplesDirection) {
    NaturalCubicSpline line(std::vector<Vector3>{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
    // centerT = 1 is a grid point, and the point lies exactly on the curve there.
    const Vector3 onCurve = line.Evaluate(1);
    const Vector3 direction = line.CalcDerivativeField(onCurve, 1, 9);
    const Vector3 expected = line.EvaluateDerivative(1).normalized();
    EXPECT_NEAR((direction - expected).magnitude(), 0, 1e-6f);
    // A single-key curve has no direction anywhere: the zero vector.
    NaturalCubicSpline point(std::vector<Vector3>{{1, 2, 3}});
    EXPECT_EQ(point.CalcDerivativeField({0, 5, 5}, 0, 128), Vector3());
}
