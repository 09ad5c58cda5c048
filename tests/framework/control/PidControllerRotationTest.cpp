#include "framework/control/PidControllerRotation.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "framework/control/PidDebug.h"

using engine::Quaternion;
using engine::Vector3;
using Pelmo::PidControllerRotation;
using Pelmo::PidSettings;

namespace {
constexpr float kPi = 3.1415927f;

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Collects log messages for as long as it lives and keeps them off stderr. The listener holds
// this, so the object must stay where it was built; the destructor removes the listener before the
// lines go away.
struct LogCapture {
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    int id;
    LogCapture() {
        engine::Log::SetStderrEnabled(false);
        id = engine::Log::AddListener([this](engine::LogLevel level, const std::string& message, const std::string&) {
            lines.emplace_back(level, message);
        });
    }
    ~LogCapture() {
        engine::Log::RemoveListener(id);
        engine::Log::SetStderrEnabled(true);
    }
};
} // namespace

TEST(PidControllerRotation, LogTakesTheShortWay) {
    const struct {
        Quaternion q;
        Vector3 expected;
    } cases[] = {
        {Quaternion::identity(), Vector3()},
        {Quaternion::AngleAxis(90, Vector3::up()), Vector3(0, kPi / 2, 0)},
        {Quaternion::AngleAxis(-60, Vector3::right()), Vector3(-kPi / 3, 0, 0)},
        // 190° about z has w slightly negative: the same turn as −170° about z.
        {Quaternion::AngleAxis(190, Vector3::forward()), Vector3(0, 0, -170 * kPi / 180)},
        {Quaternion(0, 0, 0, -1), Vector3()}, // a full turn: no axis
    };
    // q and −q are the same rotation, so a negative w must give the turn below 180°, and no turn
    // at all must give zero instead of a division by a vanishing axis.
    for (const auto& k : cases) ExpectNear(PidControllerRotation::Log(k.q), k.expected, 2e-5f);
}

TEST(PidControllerRotation, ErrorIsTheRotationStillToBeMade) {
    PidSettings gains(2, 0, 0);
    PidControllerRotation pid(gains);
    const Quaternion x = Quaternion::AngleAxis(30, Vector3::up());
    EXPECT_EQ(pid.Update(x, x, 0.02f, 1), Vector3()); // goal reached
    // The extra turn is multiplied from the left, so it is about the world x axis even though the
    // body is already turned about y; the output is expected in world axes too.
    const Quaternion r = Quaternion::AngleAxis(30, Vector3::right()) * x;
    ExpectNear(pid.Update(x, r, 0.02f, 1), Vector3(2 * kPi / 6, 0, 0));
    ExpectNear(pid.PrevError(), Vector3(kPi / 6, 0, 0));
    // updateRatio scales the error itself, so it enters the stored error too.
    pid.Reset();
    // Half of π/6 is the error π/12, and kp 2 makes it π/6.
    ExpectNear(pid.Update(x, r, 0.02f, 0.5f), Vector3(kPi / 6, 0, 0));
    ExpectNear(pid.PrevError(), Vector3(kPi / 12, 0, 0));
}

TEST(PidControllerRotation, NaturalFrameAndDerivative) {
    PidSettings gains(1, 1, 0.1f);
    // The body's local frame is turned 90° about y from its natural frame.
    const Quaternion localToNatural = Quaternion::AngleAxis(90, Vector3::up());
    PidControllerRotation pid(gains, localToNatural);
    // The natural frame is x ⊗ localToNatural⁻¹: with x = localToNatural it sits at the identity. Goal 20° about z.
    const Quaternion x = localToNatural;
    const Quaternion r = Quaternion::AngleAxis(20, Vector3::forward());
    const float a = 20 * kPi / 180;
    // Only kp · a: the integral is added after the output is formed, and the first update has no
    // derivative, which would otherwise add another a.
    ExpectNear(pid.Update(x, r, 0.1f, 1), Vector3(0, 0, a));
    // Trapezoid with a previous error of zero: (a + 0) · 0.5 · 0.1.
    ExpectNear(pid.ErrorSum(), Vector3(0, 0, a * 0.05f));
    // Second step, goal 40°: kp·2a + ki·(a·0.05) + kd·(2a − a)/0.1.
    const Quaternion r2 = Quaternion::AngleAxis(40, Vector3::forward());
    ExpectNear(pid.Update(x, r2, 0.1f, 1), Vector3(0, 0, 2 * a + a * 0.05f + a));
}

TEST(PidControllerRotation, RestoreKeepsStarted) {
    PidSettings gains(0, 0, 1);
    PidControllerRotation pid(gains);
    // Sets started, without which the next update would leave out the derivative.
    pid.Update(Quaternion::identity(), Quaternion::identity(), 0.5f, 1);
    pid.Restore({Vector3(1, 0, 0), Vector3()});
    EXPECT_TRUE(pid.started);
    // The error is now zero and the restored one is 1 about x, so the derivative is (0 − 1) / 0.5
    // = −2.
    ExpectNear(pid.Update(Quaternion::identity(), Quaternion::identity(), 0.5f, 1), Vector3(-2, 0, 0));
}

TEST(PidControllerRotation, DebugLinesOnlyWhenSwitchedOn) {
    PidSettings gains(1, 0, 0);
    PidControllerRotation pid(gains);
    const Quaternion r = Quaternion::AngleAxis(90, Vector3::up());
    {
        // The scope ends this capture before the next one starts, so that its destructor does not
        // turn stderr back on under the second.
        LogCapture log;
        pid.Update(Quaternion::identity(), r, 0.5f, 1);
        EXPECT_TRUE(log.lines.empty());
    }
    LogCapture log;
    Pelmo::PidDebug::D = 1;
    pid.Update(Quaternion::identity(), r, 0.5f, 1);
    // Switched off before the assertions, since a failing ASSERT leaves the test at once and the
    // flag would stay set for later tests.
    Pelmo::PidDebug::D = 0;
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].first, engine::LogLevel::Info);
    EXPECT_EQ(log.lines[0].second,
              "Log: 1.5707964 0.49999997 (0.0000, 1.5708, 0.0000) (0.0000, 0.7071, 0.0000, 0.7071)");
    EXPECT_EQ(log.lines[1].first, engine::LogLevel::Warning);
    // ES covers both updates, the silent one included: π/2 · 0.25 = 0.3927, then (π/2 + π/2) ·
    // 0.25 = 0.7854, together 1.1781. KI and KD are zero because their gains are.
    EXPECT_EQ(log.lines[1].second,
              "T:(0.0000, 1.5708, 0.0000) E:(0.0000, 1.5708, 0.0000) -> (0.0000, 1.5708, 0.0000)"
              "\n\tKP=(0.0000, 1.5708, 0.0000)\tKI=(0.0000, 0.0000, 0.0000)\tKD=(0.0000, 0.0000, 0.0000)"
              "\n\tX=(0.0000, 0.0000, 0.0000, 1.0000)\tR=(0.0000, 0.7071, 0.0000, 0.7071)"
              "\tDQ=(0.0000, 0.7071, 0.0000, 0.7071)\tES=(0.0000, 1.1781, 0.0000)"
              "\n\t\tF=(0.0000, 0.0000, 1.0000)\tGF=(1.0000, 0.0000, 0.0000)"
              "\n\t\tU=(0.0000, 1.0000, 0.0000)\tGU=(0.0000, 1.0000, 0.0000)\n");
}
