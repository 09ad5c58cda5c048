// The rules of the ground-score walkers' leg planning: which leg stands, where each foot is sent, how far
// a foot may reach, and the jumper's boosted leg gains.
#include <gtest/gtest.h>

#include <cmath>

#include "game/Men/ManGroundScore.h"

namespace {

using Plan = ManGroundScore::LegPlan;
const ManGroundScore::Settings kDefaults;
constexpr float kLeg = 1, kDt = 1.0f / 240;

struct StanceCase {
    const char* what;
    float scoreL, scoreR, landL, landR;
    bool thighDown;
    bool leftStance;
    int legCase;
};

TEST(GroundScorePlan, StanceLegAndCase) {
    const StanceCase cases[] = {
        {"equal scores choose the right leg", 1, 1, 1, 1, false, false, 20},
        {"a better left foot stands", 1.2f, 1, 1, 0, false, true, 10},
        {"the left stance foot in the air", 1.2f, 1, 0.5f, 1, false, true, 11},
        {"the right stance foot in the air", 0.8f, 1, 1, 0.99f, false, false, 21},
    };
    for (const StanceCase& c : cases) {
        const Plan p = ManGroundScore::PlanLegs(kDefaults, c.scoreL, c.scoreR, 0, 0, 0, 0, c.landL, c.landR, kLeg, 0.9f,
                                                0.01f, c.thighDown);
        EXPECT_EQ(p.leftStance, c.leftStance) << c.what;
        EXPECT_EQ(p.legCase, c.legCase) << c.what;
    }
}

TEST(GroundScorePlan, StanceFootInContactIsPushedBackByTheStepsTravel) {
    struct Case {
        const char* what;
        float speed;
        bool crouching;
        float push;
    } const cases[] = {
        {"walking", 2, false, kDt * 2},
        {"the jumper with the pointer up: a quarter", 2, true, kDt * 2 * 0.25f},
    };
    for (const Case& c : cases) {
        const float push = ManGroundScore::StancePush(kDefaults, kDt, c.speed, c.crouching);
        EXPECT_FLOAT_EQ(push, c.push) << c.what;
        // Right stance in contact, the foot 0.1 behind the hip: its goal is that much further back.
        const Plan p = ManGroundScore::PlanLegs(kDefaults, 0, 1, 0, -0.1f, 0.05f, 0.05f, 0, 1, kLeg, 0.9f, push, false);
        ASSERT_EQ(p.legCase, 20) << c.what;
        EXPECT_NEAR(p.right.y, 0.9f, 1e-6f) << c.what;
        EXPECT_NEAR(p.right.z, -0.1f - push, 1e-6f) << c.what;
        // The hover foot (half the stance depth, pushed out to the shortest reach) leads a little.
        EXPECT_NEAR(p.left.z / p.left.y, (0.05f + push * kDefaults.airZOffsetRatio) / 0.45f, 1e-5f) << c.what;
    }
}

TEST(GroundScorePlan, ThighOnTheGroundSendsBothFeetUnderTheMassCentre) {
    const Plan p = ManGroundScore::PlanLegs(kDefaults, 1, 0, 0.3f, -0.2f, 0.1f, 0.12f, 1, 0, kLeg, 0.9f, 0.01f, true);
    EXPECT_FLOAT_EQ(p.left.y, 0.9f);
    EXPECT_FLOAT_EQ(p.right.y, 0.9f);
    EXPECT_FLOAT_EQ(p.left.z, 0.12f);
    EXPECT_FLOAT_EQ(p.right.z, 0.12f);
}

TEST(GroundScorePlan, ReachIsClampedToHalfAndNineteenTwentiethsOfTheLeg) {
    struct Case {
        float y, z, length;
    } const cases[] = {
        {0.2f, 0, 0.5f},       // too close: pushed out along its direction
        {0.3f, 0.4f, 0.5f},    // 0.5 long already
        {0.6f, -0.6f, 0.848f}, // within reach: unchanged
        {1.2f, 0.5f, 0.95f},   // too far: pulled in
        {0, 0, 0.5f},          // no direction: straight down
    };
    for (const Case& c : cases) {
        const ManGroundScore::FootGoal g = ManGroundScore::ClampReach({c.y, c.z}, 0.5f, 0.95f);
        EXPECT_NEAR(std::hypot(g.y, g.z), c.length, 1e-3f) << c.y << ", " << c.z;
        if (c.y != 0 || c.z != 0) { EXPECT_NEAR(g.y * c.z, g.z * c.y, 1e-6f) << "keeps its direction"; }
    }
}

TEST(GroundScoreJump, BoostOnlyAfterARecentContactThenDecays) {
    const Pelmo::PidSettings configured{100, 10, 5};
    struct Case {
        const char* what;
        float landFactor;
        bool boosted;
        float kp;
    } const cases[] = {
        {"no foot touched ground lately", 0, false, 100},
        {"a press right after a contact doubles the gains", 1, true, 200},
        {"half a land factor", 0.5f, true, 150},
    };
    for (const Case& c : cases) {
        Pelmo::PidSettings current = configured;
        EXPECT_EQ(ManGroundScore::BoostGains(kDefaults, c.landFactor, current, configured), c.boosted) << c.what;
        EXPECT_FLOAT_EQ(current.kp, c.kp) << c.what;
        EXPECT_FLOAT_EQ(current.ki, c.kp / 10) << c.what;
        EXPECT_FLOAT_EQ(current.kd, 5) << "kd is never boosted";
        // Each step the excess shrinks by (1 − jumpPidDecay·dt).
        float excess = c.kp - configured.kp;
        for (int step = 0; step < 3; ++step) {
            ManGroundScore::RelaxGains(kDefaults, kDt, current, configured);
            excess *= 1 - kDefaults.jumpPidDecay * kDt;
            EXPECT_NEAR(current.kp - configured.kp, excess, 1e-3f) << c.what;
        }
    }
}

TEST(GroundScoreScore, FootUnderTheMassCentreInContactScoresHighest) {
    // With the smoothing at its full rate the score is the target itself.
    ManGroundScore::Settings s;
    s.groundScoreUpdateSpeed = 1 / kDt;
    struct Case {
        const char* what;
        float y, z, c, land, lift, score;
    } const cases[] = {
        {"right under the mass centre", 0.9f, 0.1f, 0.1f, 0, 0, 1},
        {"and on the ground", 0.9f, 0.1f, 0.1f, 1, 0, 1.5f},
        {"45° behind", 0.5f, -0.5f, 0, 0, 0, std::sqrt(0.5f)},
        {"lifting off at 2 units/s", 0.9f, 0, 0, 0, 2, 0.8f},
        {"pressing down does not count", 0.9f, 0, 0, 0, -2, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ManGroundScore::UpdateGroundScore(s, 0, c.y, c.z, c.c, c.land, c.lift, kDt), c.score, 1e-5f)
            << c.what;
}

} // namespace
