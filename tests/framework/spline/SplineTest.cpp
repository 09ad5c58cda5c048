/*
 * Checks the curve classes and the helpers in SplineUtility, mostly against values that can be
 * worked out by hand. Constructors turn keys and times into a list of intervals, so the checks
 * read that list directly as well as calling the curve. Random input comes from generators with
 * fixed seeds, which makes a run repeatable on one standard library. Curves built without times
 * take the key index as time: 0, 1, 2 and so on.
 */
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "framework/spline/ConstSpline1d.h"
#include "framework/spline/LinearSpline3d.h"
#include "framework/spline/NaturalCubicSpline.h"
#include "framework/spline/PlateauCubicSpline.h"
#include "framework/spline/SplineUtility.h"

using engine::Vector3;

namespace {
// Compares component by component. A failure is reported at these lines, not at the caller's.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The order in which the three arguments draw from rng is up to the compiler, so the points can
// differ between builds. The 10 * i term spreads the keys out along z.
std::vector<Vector3> RandomPoints(std::mt19937& rng, int n, float spread) {
    std::uniform_real_distribution<float> d(-spread, spread);
    std::vector<Vector3> points;
    for (int i = 0; i < n; ++i) points.emplace_back(d(rng), d(rng), d(rng) + 10.0f * i);
    return points;
}

// Each step is at least 0.5, so the times strictly increase and no key is dropped. Tests rely on
// this to pair times[i] with intervals[i].
std::vector<float> RandomTimes(std::mt19937& rng, int n) {
    std::uniform_real_distribution<float> d(0.5f, 3.0f);
    std::vector<float> times{0};
    for (int i = 1; i < n; ++i) times.push_back(times.back() + d(rng));
    return times;
}
} // namespace

TEST(Splines, KeysWhoseTimeDoesNotIncreaseAreDropped) {
    const std::vector<Vector3> points{{0, 0, 0}, {5, 0, 0}, {99, 0, 0}, {10, 0, 0}, {77, 0, 0}};
    // 5, 5: the second is dropped; 10 after 4 (dropped, smaller than 5) is compared with 4, so it stays.
    const std::vector<float> times{0, 5, 5, 10, 4};
    // Keys 0, 5 and 10 remain, which gives two intervals, and the trailing 4 does not move the
    // end. At 7.5 the curve is halfway from x = 5 to x = 10; a dropped point leaking in (99 or 77)
    // would show here.
    LinearSpline3d line(points, times);
    ASSERT_EQ(line.IntervalCount(), 2);
    EXPECT_EQ(line.EndTime(), 10.0f);
    ExpectNear(line.Evaluate(7.5f), Vector3(7.5f, 0, 0));

    const std::vector<float> times2{0, 5, 4, 4.5f, 10};
    // The kept times are 0, 5, 4.5 and 10: each time is compared with the one before it in the
    // input, not with the last one kept.
    LinearSpline3d line2(points, times2); // 4.5 > 4 is kept although 4 was dropped
    ASSERT_EQ(line2.IntervalCount(), 3);
    EXPECT_EQ(line2.intervals[2].t0, 4.5f);
    EXPECT_THROW(LinearSpline3d(points, std::vector<float>{0, 1}), std::invalid_argument);
}

// The given time 4 is ignored: the curve begins and ends at 0 and has the same value at any t
// asked for here. The 64-sample search runs over a zero time span and must still return the key
// and t = 0.
TEST(Splines, SingleKeyIsAConstantAtTimeZero) {
    NaturalCubicSpline natural(std::vector<Vector3>{{1, 2, 3}}, std::vector<float>{4});
    ASSERT_EQ(natural.IntervalCount(), 1);
    EXPECT_EQ(natural.BeginTime(), 0.0f);
    EXPECT_EQ(natural.EndTime(), 0.0f);
    EXPECT_EQ(natural.Evaluate(7), Vector3(1, 2, 3));
    EXPECT_EQ(natural.EvaluateDerivative(7), Vector3());
    EXPECT_EQ(natural.intervals[0].extent, Vector3());
    float t;
    EXPECT_EQ(natural.FindNearest(t, {5, 5, 5}, 64), Vector3(1, 2, 3));
    EXPECT_EQ(t, 0.0f);
}

TEST(Splines, CurveWithoutKeysHasNoIntervals) {
    PlateauCubicSpline empty(std::vector<Vector3>{});
    EXPECT_EQ(empty.IntervalCount(), 0);
    EXPECT_EQ(empty.BeginTime(), 0.0f);
    EXPECT_EQ(empty.EndTime(), 0.0f);
    std::vector<Vector3> samples{{1, 1, 1}};
    // The old element must go: sampling an empty curve clears the output, while asking for a
    // single value throws because there is none to return.
    empty.Evaluate(samples, 0.5f);
    EXPECT_TRUE(samples.empty());
    EXPECT_THROW(empty.Evaluate(0.0f), std::logic_error);
}

// With zero second derivative at both ends and no inner key, the cubic and quadratic terms vanish
// and a line of slope 1 is left.
TEST(Splines, NaturalSplineThroughTwoKeysIsStraight) {
    NaturalCubicSpline spline(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}}, std::vector<float>{0, 1});
    ExpectNear(spline.Evaluate(0.5f), Vector3(0.5f, 0, 0));
    ExpectNear(spline.EvaluateDerivative(0.5f), Vector3(1, 0, 0));
}

// The natural spline passes through its keys and is C² at every inner key; its ends carry no curvature.
TEST(Splines, NaturalSplineIsC2AtInnerKeys) {
    std::mt19937 rng(5);
    for (int trial = 0; trial < 5; ++trial) {
        // Runs with 3, 7, 11, 15 and 19 keys.
        const int n = 3 + trial * 4;
        const std::vector<Vector3> points = RandomPoints(rng, n, 5);
        const std::vector<float> times = RandomTimes(rng, n);
        NaturalCubicSpline spline(points, times);
        ASSERT_EQ(spline.IntervalCount(), n - 1);
        for (int i = 0; i < n - 1; ++i) {
            const CubicSplineInterval3d& left = spline.intervals[i];
            ExpectNear(left.Evaluate(times[i]), points[i], 1e-4f);
            ExpectNear(left.Evaluate(times[i + 1]), points[i + 1], 2e-3f);
            // The last piece has no right neighbour to compare derivatives with.
            if (i + 1 == n - 1) continue;
            const CubicSplineInterval3d& right = spline.intervals[i + 1];
            ExpectNear(left.EvaluateDerivative(times[i + 1]), right.EvaluateDerivative(times[i + 1]), 2e-3f);
            ExpectNear(left.EvaluateSecondDerivative(times[i + 1]), right.EvaluateSecondDerivative(times[i + 1]),
                       5e-3f);
        }
        ExpectNear(spline.intervals.front().EvaluateSecondDerivative(times.front()), Vector3(), 1e-5f);
        ExpectNear(spline.intervals.back().EvaluateSecondDerivative(times.back()), Vector3(), 5e-3f);
    }
}

TEST(Splines, PlateauSplineRestsAtEveryKey) {
    PlateauCubicSpline simple(std::vector<Vector3>{{0, 0, 0}, {1, 1, 1}}, std::vector<float>{0, 2});
    EXPECT_EQ(simple.EvaluateDerivative(0), Vector3());
    ExpectNear(simple.EvaluateDerivative(2), Vector3());
    // A cubic with zero slope at both ends follows 3u^2 - 2u^3. Time 1 of 2 is u = 0.5, so the
    // value is 0.75 - 0.25 = 0.5.
    ExpectNear(simple.Evaluate(1), Vector3(0.5f, 0.5f, 0.5f));

    std::mt19937 rng(9);
    const std::vector<Vector3> points = RandomPoints(rng, 8, 4);
    const std::vector<float> times = RandomTimes(rng, 8);
    PlateauCubicSpline spline(points, times);
    for (int i = 0; i < 7; ++i) {
        // Asking the piece itself, not the curve, checks both sides of an inner key: the end of
        // one piece and the start of the next.
        const CubicSplineInterval3d& piece = spline.intervals[i];
        ExpectNear(piece.Evaluate(times[i]), points[i]);
        ExpectNear(piece.Evaluate(times[i + 1]), points[i + 1], 1e-4f);
        ExpectNear(piece.EvaluateDerivative(times[i]), Vector3());
        ExpectNear(piece.EvaluateDerivative(times[i + 1]), Vector3(), 1e-4f);
    }
}

// A step takes effect at its key's own time: 9.99 still gives 1, while 10 gives 0. The last key
// only marks the end, so its value 1 is not returned at 20 or at 35; the value of the last
// interval holds on.
TEST(Splines, ConstSplineStepsAtKeysAndHoldsBeyond) {
    ConstSpline1d steps(std::vector<float>{1, 0, 1}, std::vector<float>{0, 10, 20});
    const struct { float t, value; } cases[] = {{-5, 1}, {0, 1}, {9.99f, 1}, {10, 0}, {19.9f, 0}, {20, 0}, {35, 0}};
    for (const auto& k : cases) EXPECT_EQ(steps.Evaluate(k.t), k.value) << "t = " << k.t;
    EXPECT_EQ(steps.EvaluateDerivative(5), 0.0f);
    EXPECT_EQ(steps.EndTime(), 20.0f);
}

// A time shared by two intervals belongs to the later one: 1 gives index 1, not 0. Times outside
// the range are clamped, so -3 gives 0, and both 6 and 60 give 5.
TEST(Splines, FindIntervalBinarySearchAndEnds) {
    std::vector<LinearSplineInterval1d> intervals;
    for (int i = 0; i < 6; ++i) intervals.emplace_back(0.0f, 0.0f, float(i), float(i + 1));
    const struct {
        float t;
        int index;
    } cases[] = {{-3, 0}, {0, 0}, {0.5f, 0}, {1, 1}, {2.5f, 2}, {3, 3}, {4.99f, 4}, {5, 5}, {6, 5}, {60, 5}};
    for (const auto& k : cases) EXPECT_EQ(SplineUtility::FindInterval(intervals, k.t), k.index) << "t = " << k.t;
    intervals.resize(1);
    EXPECT_EQ(SplineUtility::FindInterval(intervals, 3.0f), 0);
}

TEST(Splines, SampledEvaluation) {
    LinearSpline3d line(std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}, {2, 4, 0}});
    std::vector<Vector3> samples;
    line.Evaluate(samples, 0.5f);
    ASSERT_EQ(samples.size(), 5u); // 0, 0.5, 1 (first interval ending at or after it), 1.5, 2
    ExpectNear(samples[2], Vector3(2, 0, 0));
    ExpectNear(samples[4], Vector3(2, 4, 0));
    // Caught by hand, because the message is checked as well as the type.
    try {
        line.Evaluate(samples, 0.0f);
        FAIL();
    } catch (const std::invalid_argument& e) { EXPECT_STREQ(e.what(), "stepT must > 0."); }
}

// The box must be tight, not just large enough: its corners are compared with the lowest and
// highest of 2001 samples per piece. Extremes can lie between the keys, so checking the end points
// would not do.
TEST(Splines, BoundingBoxesContainTheCurveAndTouchItsExtremes) {
    std::mt19937 rng(3);
    const std::vector<Vector3> points = RandomPoints(rng, 12, 8);
    NaturalCubicSpline spline(points, RandomTimes(rng, 12));
    for (const CubicSplineInterval3d& piece : spline.intervals) {
        Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        for (int s = 0; s <= 2000; ++s) {
            const Vector3 v = piece.Evaluate(piece.t0 + (piece.t1 - piece.t0) * s / 2000.0f);
            lo = Vector3::Min(lo, v);
            hi = Vector3::Max(hi, v);
        }
        ExpectNear(piece.center - piece.extent, lo, 1e-3f);
        ExpectNear(piece.center + piece.extent, hi, 1e-3f);
    }
}

TEST(Splines, MinimumSqDistanceToABox) {
    EXPECT_EQ(SplineUtility::MinimumSqDistance3d({0, 0, 0}, {1, 2, 3}, {0.5f, -1, 2}), 0.0f);
    // The arguments are centre, half size and point. Here x is 3 - 1 = 2 outside, y is 5 - 2 = 3
    // outside and z lies on the face, so the result is 4 + 9 + 0.
    EXPECT_FLOAT_EQ(SplineUtility::MinimumSqDistance3d({0, 0, 0}, {1, 2, 3}, {3, -5, 3}), 4 + 9);
    EXPECT_FLOAT_EQ(SplineUtility::MinimumSqDistance1d(10, 1, 7), 4);
}

// The segment is given as a begin point and a vector, not as two points. The result is the
// fraction along the vector, held within 0 and 1. First case: (1 * 2) / (2 * 2) = 0.5.
TEST(Splines, FindNearestToLineSegment) {
    const struct {
        Vector3 begin, vector, point;
        float s, sqDistance;
    } cases[] = {
        {{0, 0, 0}, {2, 0, 0}, {1, 3, 0}, 0.5f, 9},
        {{0, 0, 0}, {2, 0, 0}, {5, 4, 0}, 1, 9 + 16}, // beyond the end: the end point
        {{0, 0, 0}, {2, 0, 0}, {-1, 0, 2}, 0, 1 + 4}, // before the begin
        {{1, 1, 1}, {0, 0, 0}, {1, 4, 5}, 0, 9 + 16}, // zero length: the begin point, no 0/0
    };
    for (const auto& k : cases) {
        // A squared distance can't be negative, so an output left unwritten would fail the check.
        float sq = -1;
        EXPECT_FLOAT_EQ(SplineUtility::FindNearestToLineSegment(sq, k.begin, k.vector, k.point), k.s);
        EXPECT_FLOAT_EQ(sq, k.sqDistance);
    }
}

// Each time is the length of the chords so far multiplied by the second argument, starting at 0: a
// chord of 5 with factor 0.5 gives 2.5.
TEST(Splines, GenerateTimeArrayByDistance) {
    const std::vector<float> times = SplineUtility::GenerateTimeArrayByDistance({{0, 0, 0}, {3, 4, 0}, {3, 4, 12}}, 1);
    EXPECT_EQ(times, (std::vector<float>{0, 5, 17})); // chord lengths 5 and 12
    EXPECT_EQ(SplineUtility::GenerateTimeArrayByDistance({{0, 0, 0}, {3, 4, 0}}, 0.5f), (std::vector<float>{0, 2.5f}));
}

// Point i is compared with the piece at time i, and the last index is included. The piece is x =
// t, so point 1 is off by 0.5, and point 3 is off by 2 once the range reaches it. Index 4 is past
// the four points.
TEST(Splines, EvaluateMaxErrorAgainstIndexTimedPoints) {
    const LinearSplineInterval3d piece(Vector3(1, 0, 0), Vector3(), 0, 3);
    const std::vector<Vector3> points{{0, 0, 0}, {1, 0.5f, 0}, {2, 0, 0}, {3, -2, 0}};
    EXPECT_FLOAT_EQ(SplineUtility::EvaluateMaxError(piece, points, 0, 2), 0.5f);
    EXPECT_FLOAT_EQ(SplineUtility::EvaluateMaxError(piece, points, 0, 3), 2.0f);
    EXPECT_THROW(SplineUtility::EvaluateMaxError(piece, points, 0, 4), std::out_of_range);
}

TEST(Splines, DumpWritesOneLinePerInterval) {
    std::vector<std::string> lines;
    engine::Log::SetStderrEnabled(false);
    const int id = engine::Log::AddListener(
        [&](engine::LogLevel, const std::string& message, const std::string&) { lines.push_back(message); });
    NaturalCubicSpline(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}}).Dump();
    ConstSpline1d(std::vector<float>{0.5f, 1}).Dump();
    // The listener holds a reference to lines, so it is removed before lines goes away. Doing this
    // ahead of the ASSERT also means that an early return can't leave it registered or stderr
    // switched off.
    engine::Log::RemoveListener(id);
    engine::Log::SetStderrEnabled(true);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "0\t 0.0-1.0 (0.0000, 0.0000, 0.0000)t^3 + (0.0000, 0.0000, 0.0000)t^2 + "
                        "(1.0000, 0.0000, 0.0000)t + (0.0000, 0.0000, 0.0000)");
    // The interval carries the value of its first key, 0.5; the second key supplies only the end
    // time.
    EXPECT_EQ(lines[1], "0\t 0.0-1.0 0.000t + 0.500");
}
