#include "framework/control/PidControllerPitch.h"
#include "framework/control/PidControllerRoll.h"
#include "framework/control/PidControllerYaw.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "framework/control/PidDebug.h"

using engine::Quaternion;
using engine::Vector3;
using namespace Pelmo;

namespace {
constexpr float kPi = 3.1415927f;

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

TEST(PidControllerRotationBase, NormalizeRadianWrapsOnce) {
    EXPECT_FLOAT_EQ(PidControllerRotationBase::NormalizeRadian(4), 4 - 2 * kPi);
    EXPECT_FLOAT_EQ(PidControllerRotationBase::NormalizeRadian(-4), -4 + 2 * kPi);
    EXPECT_FLOAT_EQ(PidControllerRotationBase::NormalizeRadian(kPi), kPi);
    EXPECT_FLOAT_EQ(PidControllerRotationBase::NormalizeRadian(7 * kPi), 5 * kPi); // one wrap only
}

// kp 1 and a first update: the output is m·angle on the controlled axis of the natural frame.
TEST(PidControllerAxes, AngleWeightAndOutputAxis) {
    PidSettings gains(1, 0, 0);
    const float s = std::sqrt(0.5f);
    {
        PidControllerPitch pitch(gains);
        // Goal down and forward: pitch +45° about x (z turns towards −y).
        ExpectNear(pitch.Update(Quaternion::identity(), Vector3(0, -1, 1), 0.02f), Vector3(kPi / 4, 0, 0));
    }
    {
        PidControllerYaw yaw(gains);
        // Goal 45° right and tilted up: yaw does not renormalise after dropping y, so the weight is
        // √(0.5² + 0.5²) = 0.7071 of the unit goal (0.5, 0.7071, 0.5).
        const Vector3 goal(0.5f, s, 0.5f);
        ExpectNear(yaw.Update(Quaternion::identity(), goal, 0.02f), Vector3(0, s * kPi / 4, 0));
    }
    {
        PidControllerRoll roll(gains);
        // Goal up tilted to +x: roll about z by −45° (y turns towards +x), renormalised so the weight is 1.
        ExpectNear(roll.Update(Quaternion::identity(), Vector3(1, 1, 0), 0.02f), Vector3(0, 0, -kPi / 4));
    }
}

TEST(PidControllerAxes, GoalOrientationAndNaturalFrame) {
    PidSettings gains(2, 0, 0);
    const Quaternion localToNatural = Quaternion::AngleAxis(90, Vector3::up());
    PidControllerPitch pitch(gains, localToNatural);
    // The body at localToNatural puts its natural frame at the identity; the goal pitched 30°.
    const Vector3 out = pitch.Update(localToNatural, Quaternion::AngleAxis(30, Vector3::right()), 0.02f);
    ExpectNear(out, Vector3(2 * kPi / 6, 0, 0));
    EXPECT_NEAR(pitch.PrevError(), kPi / 6, 1e-6f);

    PidControllerYaw yaw(gains);
    const Quaternion body = Quaternion::AngleAxis(90, Vector3::right());
    // Yaw 20° in the body's frame: its output is about the body's y axis, turned into world coordinates.
    const Quaternion goal = body * Quaternion::AngleAxis(20, Vector3::up());
    ExpectNear(yaw.Update(body, goal, 0.02f), body * Vector3(0, 2 * 20 * kPi / 180, 0));
}

TEST(PidControllerAxes, DebugLine) {
    PidSettings gains(1, 0, 0);
    PidControllerRoll roll(gains);
    std::vector<std::string> lines;
    engine::Log::SetStderrEnabled(false);
    const int id = engine::Log::AddListener(
        [&](engine::LogLevel, const std::string& message, const std::string&) { lines.push_back(message); });
    roll.Update(Quaternion::identity(), Vector3(0, 2, 0), 0.5f);
    PidDebug::D = 1;
    roll.Update(Quaternion::identity(), Vector3(0, 2, 0), 0.5f);
    PidDebug::D = 0;
    engine::Log::RemoveListener(id);
    engine::Log::SetStderrEnabled(true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "Roll: CZ=(0.00, 0.00, 1.00) CY=(0.00, 1.00, 0.00) GY=(0.00, 2.00, 0.00) F=0 M=1 R=-0 E=-0 ES=0");
}
