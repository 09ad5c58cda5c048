// The two pivot-foot runners on the flat test ground, driven like the player's holder drives them: holding
// runs off at once and keeps running, dragging up runs faster, dragging sideways moves them to that side;
// the lamp shows the lean, an upright runner's legs go soft, and the skater can squat on release.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/Men/ManDefaultCtrl11.h"
#include "game/Men/ManDefaultCtrl25.h"
#include "tests/game/Men/ManHarness.h"

using engine::Vector3;

namespace {

// The drag is the same in every step it is returned for, so a test holds a constant drag rather
// than a single swipe.
ManInput Hold(float right = 0, float up = 0) { return ManInput{true, right, up}; }

struct Runner {
    // Distance is the gain along +z, the way the course runs, and sideways the gain along +x, so
    // right is positive.
    float distance, sideways;
    bool alive;
};

// `seconds` of holding with a drag, after `warmUp` seconds of holding without one.
Runner Measure(const std::string& name, float warmUp, float seconds, float right, float up) {
    // Seeding before the harness is built gives each call the same random start, so two results
    // differ by the drag and the times and can be compared.
    engine::Random::InitState(7);
    ManHarness h;
    Man& man = h.SpawnMan(name);
    h.Run(warmUp, [](float) { return Hold(); });
    // Taken after the warm-up, so the run-up is left out of the result; with no warm-up it is the
    // spawn position.
    const Vector3 start = man.CenterPosition();
    h.Run(seconds, [&](float) { return Hold(right, up); });
    const Vector3 end = man.CenterPosition();
    return {end.z - start.z, end.x - start.x, man.Alive()};
}

// The parameter is the template name that Measure loads.
class PivotFootGait : public ::testing::TestWithParam<const char*> {};

// The three measurements are separate runs, each from a new spawn, so the 60 s run does not
// continue the 20 s one.
TEST_P(PivotFootGait, RunsOffAtOnceAndKeepsRunningForAMinute) {
    const Runner start = Measure(GetParam(), 0, 2, 0, 0);
    EXPECT_GT(start.distance, 0.5f) << "runs off within 2 s";
    const Runner twenty = Measure(GetParam(), 0, 20, 0, 0);
    EXPECT_GT(twenty.distance / 20, 2.5f) << "units per second over the first 20 s";
    EXPECT_LT(std::fabs(twenty.sideways), 3) << "keeps straight without drag";
    const Runner minute = Measure(GetParam(), 0, 60, 0, 0);
    EXPECT_TRUE(minute.alive) << "alive after 60 s";
    // 150 units in 60 s is again 2.5 per second, so the pace of the first 20 s has to last.
    EXPECT_GT(minute.distance, 150);
}

TEST_P(PivotFootGait, DraggingUpRunsFasterAndSidewaysSteers) {
    // Three seconds of plain holding come first, so the comparison is between running speeds and
    // not between starts.
    const Runner plain = Measure(GetParam(), 3, 10, 0, 0);
    const Runner up = Measure(GetParam(), 3, 10, 0, 1);
    EXPECT_TRUE(up.alive);
    EXPECT_GT(up.distance, plain.distance * 1.15f) << "faster with the drag up";
    const Runner straight = Measure(GetParam(), 3, 3, 0, 0);
    const Runner right = Measure(GetParam(), 3, 3, 0.5f, 0);
    const Runner left = Measure(GetParam(), 3, 3, -0.5f, 0);
    // Measured against the undragged run, not against zero, so a drift the runner has anyway does
    // not pass for steering.
    EXPECT_GT(right.sideways - straight.sideways, 2) << "further right in 3 s";
    EXPECT_LT(left.sideways - straight.sideways, -2) << "further left in 3 s";
}

// The last argument names each test after its template, so a failure shows the runner and not an
// index.
INSTANTIATE_TEST_SUITE_P(Men, PivotFootGait, ::testing::Values("ManDefaultCtrl11", "ManDefaultCtrl25"),
                         [](const auto& info) { return std::string(info.param); });

TEST(ManDefaultCtrl11Lamp, GlowsAtFullLeanAndCollapsesOnRelease) {
    ManHarness h;
    auto& man = h.SpawnAs<ManDefaultCtrl11>("ManDefaultCtrl11");
    ASSERT_TRUE(man.LampMaterial());
    const engine::Transform& lamp = *man.lampRenderer->transform();
    EXPECT_EQ(man.lampRenderer->sharedMaterial(), man.LampMaterial().get()) << "the lamp glows on its own copy";
    // A drag far enough up to reach the largest lean.
    const float fullDrag = (man.settings.tiltXAngleMax - man.settings.baseTiltXAngle) / man.settings.inputSensitivityY;
    // Twice the drag that gives the largest lean, so the lean has to stop at its limit for the
    // lamp to show exactly its full scale.
    h.Run(0.5f, [&](float) { return Hold(0, fullDrag * 2); });
    EXPECT_EQ(man.LampMaterial()->GetColor("_EmissionColor"), man.lampMaxColor);
    EXPECT_FLOAT_EQ(lamp.localScale().y, man.settings.lampFullScale);
    EXPECT_FLOAT_EQ(lamp.localPosition().y, man.settings.lampFullScale);
    // Half that drag puts the target lean midway between the base tilt and the maximum.
    h.Run(0.5f, [&](float) { return Hold(0, fullDrag / 2); });
    EXPECT_EQ(man.LampMaterial()->GetColor("_EmissionColor"), man.lampColor) << "below full lean it is dim";
    EXPECT_LT(lamp.localScale().y, man.settings.lampFullScale);
    // One step is enough: the lamp drops to zero at once and does not shrink over time.
    h.Step(ManInput{});
    EXPECT_FLOAT_EQ(lamp.localScale().y, 0) << "collapses on release";
    EXPECT_FLOAT_EQ(lamp.localPosition().y, 0);
}

TEST(ManDefaultCtrl11Lamp, TheGovernorHoldsALeadingRunnerUpright) {
    ManHarness h;
    auto& man = h.SpawnAs<ManDefaultCtrl11>("ManDefaultCtrl11");
    // A multiplier of 0 cancels the strong upward drag below, leaving only the smallest allowed
    // lean.
    man.SetTiltMultiplier(0);
    h.Run(0.5f, [](float) { return Hold(0, 5); });
    // Leaning only tiltXAngleMin: the lamp stays down and the leg gains follow that lean.
    EXPECT_FLOAT_EQ(man.lampRenderer->transform()->localScale().y, 0);
    // The stiffness scales with the sine of the lean. If the angles were 10 and 30 degrees, the
    // share would be 0.174 / 0.5 = 0.35 of the full kp.
    const float share = std::sin(man.settings.tiltXAngleMin * engine::Mathf::Deg2Rad) /
                        std::sin(man.settings.tiltXAngleMax * engine::Mathf::Deg2Rad);
    EXPECT_NEAR(man.ThighGains().kp, man.settings.thighPid.kp * share, 1e-2f);
}

// Upright the legs lose their stiffness and keep only their damping: a runner brought upright sinks into a
// crouch instead of standing tall, slowly, and does not crash for it.
TEST(ManDefaultCtrl11Upright, HasSoftLegsAndSinksSoftly) {
    ManHarness h;
    auto& man = h.SpawnAs<ManDefaultCtrl11>("ManDefaultCtrl11");
    // Takes away the lower limit of the lean, which would otherwise keep some stiffness in the
    // legs.
    man.settings.tiltXAngleMin = 0;
    // Runs with the normal base tilt first, to have a standing height to measure the sinking from.
    h.Run(1.5f, [](float) { return Hold(); });
    const float standing = man.CenterPosition().y;
    // With no drag, no base tilt and no lower limit the lean goes to 0, and the sine of 0 takes
    // the stiffness with it.
    man.settings.baseTiltXAngle = 0;
    float sinkSpeed = 0;
    h.Run(1, [&](float) {
        // Keeps the greatest downward speed seen during the second, since the speed at its end
        // would miss a fast drop in between.
        sinkSpeed = std::max(sinkSpeed, -man.CenterVelocity().y);
        return Hold();
    });
    EXPECT_FLOAT_EQ(man.ThighGains().kp, 0);
    EXPECT_FLOAT_EQ(man.ThighGains().ki, 0);
    EXPECT_FLOAT_EQ(man.ShinGains().kp, 0);
    EXPECT_FLOAT_EQ(man.ShinGains().ki, 0);
    EXPECT_FLOAT_EQ(man.ThighGains().kd, man.settings.thighPid.kd) << "the damping stays";
    const float drop = standing - man.CenterPosition().y;
    EXPECT_GT(drop, 0.1f) << "the soft legs give";
    // A free fall through h ends at sqrt(2 * g * h); for a drop of 0.1 that is about 1.4 units per
    // second.
    EXPECT_LT(sinkSpeed, std::sqrt(2 * 9.81f * drop)) << "softly: slower than a free fall through that drop";
    EXPECT_TRUE(man.Alive());
}

TEST(ManDefaultCtrl25Sit, StaysTensedAndSquatsOnRelease) {
    ManHarness h;
    auto& man = h.SpawnAs<ManDefaultCtrl25>("ManDefaultCtrl25");
    man.settings.sitOnRelease = true;
    h.Run(2, [](float) { return Hold(); });
    const float standing = man.CenterPosition().y;
    h.Run(1.5f, [](float) { return ManInput{}; });
    // Releasing the pointer must not relax the body here, or the man would collapse instead of
    // squatting under control.
    EXPECT_FLOAT_EQ(man.ForceFactor(), 1) << "stays tensed";
    // The goals' x is a leg length: with a leg of 0.9 and a ratio of 0.5 both feet would be held
    // 0.45 from the hips.
    const float minDepth = (man.ThighLength() + man.ShinLength()) * man.settings.minLegLengthRatio;
    EXPECT_NEAR(man.GoalL().x, minDepth, 1e-4f);
    EXPECT_NEAR(man.GoalR().x, minDepth, 1e-4f);
    EXPECT_LT(man.CenterPosition().y, standing - 0.15f) << "squats";
    EXPECT_TRUE(man.Alive());
}

TEST(ManDefaultCtrl25Press, EachPressStartsTheBoostThatThenDecays) {
    ManHarness h;
    auto& man = h.SpawnAs<ManDefaultCtrl25>("ManDefaultCtrl25");
    h.Step(Hold());
    // The press sets the factor to 1 and the same step already decays it once. With a decay of 2.4
    // per second that would leave 1 - 2.4 / 240 = 0.99.
    const float decay = 1 - man.settings.justDownFactorDecay * ManHarness::kPhysicsDt;
    EXPECT_FLOAT_EQ(man.JustDownFactor(), decay);
    h.Step(Hold());
    // Holding on does not start the boost again, and the decay multiplies: 0.99 would become
    // 0.9801.
    EXPECT_FLOAT_EQ(man.JustDownFactor(), decay * decay);
    h.Step(ManInput{});
    EXPECT_FLOAT_EQ(man.JustDownFactor(), 0) << "gone while the pointer is up";
}

} // namespace
