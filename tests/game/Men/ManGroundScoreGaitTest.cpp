// The ground-score walkers on the flat test ground, driven like the player's holder drives them: holding
// walks off and keeps going upright on alternating feet, dragging up speeds them up, dragging sideways
// moves them to that side, and releasing collapses them (the jumper instead stays tensed and crouches).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/Men/ManGroundScore.h"
#include "tests/game/Men/GaitMetrics.h"

namespace {

using engine::Vector3;

// The pointer is down in both forms of this input, and the drag is given right first, then up:
// Hold(0, 1) is a pure upward drag and Hold() a still finger.
ManInput Hold(float right = 0, float up = 0) { return ManInput{true, right, up}; }

// Counts the error lines that carry `text` while it lives.
class LogCounter {
public:
    explicit LogCounter(std::string text) : text_(std::move(text)) {
        // The listener captures this, so the counter has to stay at one address while registered.
        // Matching is by substring alone; the log level is not looked at.
        id_ = engine::Log::AddListener([this](engine::LogLevel, const std::string& message, const std::string&) {
            if (message.find(text_) != std::string::npos) ++count;
        });
    }
    // Without this, a later log line would call a listener whose counter is gone.
    ~LogCounter() { engine::Log::RemoveListener(id_); }
    int count = 0;

private:
    std::string text_;
    int id_ = 0;
};

class GroundScoreGait : public ::testing::TestWithParam<const char*> {
protected:
    // Seeding comes before spawning, so the man is built and walks from the same random state in
    // each test. Casting to a reference makes a character of another class throw here instead of
    // leaving a null man.
    void SetUp() override {
        engine::Random::InitState(7);
        man = &dynamic_cast<ManGroundScore&>(h.SpawnBiped(GetParam()));
    }
    // The forward tilt to measure posture against: the base angle plus tiltX for a full unit of
    // upward drag, so Lean(1) is baseTiltXAngle + tiltX.
    float Lean(float deltaUp) const { return man->settings.baseTiltXAngle + man->settings.tiltX * deltaUp; }
    ManHarness h;
    ManGroundScore* man = nullptr;
};

// One walk measured in consecutive stretches: 2 s to set off, 18 s up to the 20 s mark, then 40 s
// more to complete the minute. The reset counter exists before the first step, so it spans all
// three.
TEST_P(GroundScoreGait, HoldingWalksOffUprightOnAlternatingFeetForAMinute) {
    LogCounter resets("Emergency Reset");
    h.Run(2, [](float) { return Hold(); });
    const float atTwo = man->CenterPosition().z;
    GaitMetrics g = MeasureGait(
        h, 18, [](float) { return Hold(); }, Lean(0));
    // An average from z = 0 that includes the slow start, so 2.5 units/s means the hips have
    // passed z = 50 after 20 s.
    const float twenty = man->CenterPosition().z / 20;
    GaitMetrics minute = MeasureGait(
        h, 40, [](float) { return Hold(); }, Lean(0));
    std::printf("[%s] 2 s: %.2f; 20 s: %.2f units/s, posture error %.1f°, longest stance %.2f s, lowest hips %.2f; "
                "60 s: %.2f units/s, alive %d, emergency resets %d\n",
                GetParam(), atTwo, twenty, g.meanPostureError, std::max(g.longestStance, minute.longestStance),
                std::min(g.minHipsHeight, minute.minHipsHeight), minute.averageSpeed, minute.alive, resets.count);
    EXPECT_GT(atTwo, 0.5f) << "walks off within 2 s";
    EXPECT_GE(twenty, 2.5f);
    EXPECT_LT(g.meanPostureError, 30);
    EXPECT_LT(std::max(g.longestStance, minute.longestStance), 2) << "both feet stand within every 2 s";
    EXPECT_TRUE(minute.alive);
    EXPECT_LE(resets.count, 1) << "at most one emergency reset a minute";
}

TEST_P(GroundScoreGait, DraggingUpRunsFaster) {
    h.Run(3, [](float) { return Hold(); });
    // A second man serves as the baseline, warmed up for the same 3 s. The random state is not
    // seeded again for him, so the two need not move identically and are compared with a margin.
    // Both harnesses must live until the last measurement, because destroying one resets the
    // SceneManager.
    ManHarness plain;
    plain.SpawnBiped(GetParam());
    plain.Run(3, [](float) { return Hold(); });
    GaitMetrics base = MeasureGait(
        plain, 10, [](float) { return Hold(); }, Lean(0));
    // The upward drag also changes the tilt he should hold, hence Lean(1) here against Lean(0) for
    // the baseline.
    GaitMetrics dragged = MeasureGait(
        h, 10, [](float) { return Hold(0, 1); }, Lean(1));
    std::printf("[%s] drag up: %.2f -> %.2f units/s\n", GetParam(), base.averageSpeed, dragged.averageSpeed);
    EXPECT_TRUE(dragged.alive);
    EXPECT_GT(dragged.averageSpeed, base.averageSpeed + 0.3f);
}

TEST_P(GroundScoreGait, SidewaysDragMovesHimToThatSide) {
    h.Run(3, [](float) { return Hold(); });
    ManHarness plain;
    plain.SpawnBiped(GetParam());
    plain.Run(3, [](float) { return Hold(); });
    const float straight = MeasureGait(
                               plain, 3, [](float) { return Hold(); }, Lean(0))
                               .sideways;
    GaitMetrics right = MeasureGait(
        h, 3, [](float) { return Hold(1, 0); }, Lean(0));
    std::printf("[%s] sideways in 3 s: %.2f without drag, %.2f with\n", GetParam(), straight, right.sideways);
    EXPECT_TRUE(right.alive);
    // Subtracting the undragged man's drift leaves the effect of the drag: 2.5 with it and 0.3
    // without gives 2.2, which passes.
    EXPECT_GT(right.sideways - straight, 2);
    EXPECT_GT(man->LastMoveForward().x, 0.2f) << "heads to the right";
}

TEST_P(GroundScoreGait, ReleasingCollapsesExceptTheJumperWhoCrouches) {
    h.Run(3, [](float) { return Hold(); });
    float pressed = 0;
    h.Run(1, [&](float) {
        // The callback runs before its step, so it reads the pose left by the previous one. The
        // peak over a whole second is kept because the hips bob while he walks.
        pressed = std::max(pressed, man->CenterPosition().y);
        return Hold();
    });
    h.Run(1, [](float) { return ManInput{}; });
    std::printf("[%s] released: forceFactor %.2f, hips %.2f (pressed up to %.2f)\n", GetParam(), man->ForceFactor(),
                man->CenterPosition().y, pressed);
    // Branches on the kind's flag and not on the character's name, so another jumper added to the
    // list below gets the right expectations.
    if (man->Kind().jumpAndCrouch) {
        EXPECT_FLOAT_EQ(man->ForceFactor(), 1) << "stays tensed";
        EXPECT_LT(man->CenterPosition().y, pressed - 0.1f) << "crouches";
        EXPECT_TRUE(man->Alive());
    } else {
        EXPECT_NEAR(man->ForceFactor(), 0, 1e-4f) << "relaxed within a second";
    }
}

// The jumper: after a crouch, a press in the step right after a foot lands kicks him up.
TEST(GroundScoreJumper, PressRightAfterLandingHopsHigherThanAWalkingStep) {
    engine::Random::InitState(7);
    ManHarness h;
    auto& man = dynamic_cast<ManGroundScore&>(h.SpawnBiped("ManDefaultCtrl5"));
    h.Run(3, [](float) { return Hold(); });
    float walking = 0;
    h.Run(2, [&](float) {
        walking = std::max(walking, man.CenterPosition().y);
        return Hold();
    });
    h.Run(0.6f, [](float) { return ManInput{}; });
    // Steps singly so the press can start on the very next step after a landing. The land factor
    // scales the jump boost: at 1 a gain of 100 becomes 200, at 0.5 only 150, so waiting for
    // nearly 1 gives almost the full kick. The loop gives up after 240 steps.
    for (int i = 0; i < 240 && std::max(man.LandFactorL(), man.LandFactorR()) < 0.999f; ++i) h.Step(ManInput{});
    // Stops the test here, since without a landing the hop height would say nothing.
    ASSERT_GE(std::max(man.LandFactorL(), man.LandFactorR()), 0.999f) << "a foot lands while crouching";
    float hop = 0;
    h.Run(0.8f, [&](float) {
        hop = std::max(hop, man.CenterPosition().y);
        return Hold();
    });
    std::printf("[ManDefaultCtrl5] hips: walking step up to %.2f, hop up to %.2f\n", walking, hop);
    EXPECT_GE(hop, walking + 0.2f);
    EXPECT_TRUE(man.Alive());
}

// The self-righter, knocked over while the finger stays down: the hips are pressed down and tipped about a
// random horizontal axis, no faster than a man topples (3 rad/s), until a thigh is on the ground; then his
// legs stand him back up.
TEST(GroundScoreSelfRighter, KnockedOverStandsBackUpWithinThreeSeconds) {
    int stoodUp = 0, knockedDown = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        engine::Random::InitState(seed);
        ManHarness h;
        auto& man = dynamic_cast<ManGroundScore&>(h.SpawnBiped("ManDefaultCtrl7"));
        h.Run(3, [](float) { return Hold(); });
        const float standing = man.CenterPosition().y;
        const float side = engine::Random::Range(0.0f, 2 * engine::Mathf::PI);
        // A unit vector in the ground plane, so the torque tips him in a random direction without
        // spinning him about the vertical.
        const Vector3 axis(std::cos(side), 0, std::sin(side));
        const float torque = engine::Random::Range(1800.0f, 2400.0f);
        float downAt = -1, upAt = -1;
        h.Run(7, [&](float t) {
            // Here t is the harness's running time, not the time since this Run began. After the 3
            // s warm-up it starts near 3, so the shove lasts 3 s at most and the remaining 4 s
            // leave room for the 3 s recovery limit.
            if (downAt < 0 && t < 6) {
                // Torque is added only while he turns slower than 3 rad/s about the axis; the
                // downward force goes on regardless until a thigh is down.
                if (Vector3::Dot(man.hips->Body()->angularVelocity(), axis) < 3)
                    man.hips->Body()->AddTorque(axis * torque);
                man.hips->Body()->AddForce(Vector3::down() * 3000);
            }
            // Only the first contact is recorded, and it ends the shove from the next step on.
            if (downAt < 0 && man.StandingUp()) downAt = t;
            const bool upright = Vector3::Angle(man.hips->transform()->up(), Vector3::up()) < 30;
            // Up again takes all of these at once: alive, hips within 30° of vertical, and hips
            // above 85% of the walking height, so sitting upright does not count.
            if (downAt >= 0 && upAt < 0 && man.Alive() && upright && man.CenterPosition().y > 0.85f * standing)
                upAt = t;
            return Hold();
        });
        // A seed that never got him down counts neither for nor against recovery; the lower bound
        // on knockedDown keeps such seeds rare.
        if (downAt < 0) continue;
        ++knockedDown;
        if (upAt >= 0 && upAt - downAt <= 3) ++stoodUp;
        std::printf("[ManDefaultCtrl7] seed %u: thigh down at %.2f s, up again %.2f s later, alive %d\n", seed, downAt,
                    upAt < 0 ? -1.0f : upAt - downAt, man.Alive());
    }
    std::printf("[ManDefaultCtrl7] knocked down in %d of 10 seeds, stood back up within 3 s in %d\n", knockedDown,
                stoodUp);
    EXPECT_GE(knockedDown, 8) << "the shove throws him over";
    // Counted out of ten seeds, not out of the knockdowns: if only 8 go down, all 8 must recover.
    EXPECT_GE(stoodUp, 8);
}

// The character names contain only letters and digits, so they can serve directly as test name
// suffixes, which GoogleTest restricts.
INSTANTIATE_TEST_SUITE_P(Men, GroundScoreGait,
                         ::testing::Values("ManDefaultCtrl2", "ManDefaultCtrl5", "ManDefaultCtrl7"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
