// The walking man on a flat test ground, driven like the player's holder drives him: holding walks and
// stays upright, dragging up leans him further and speeds him up, dragging sideways moves him to that
// side, releasing lets him collapse, and the fall rule watches his height. He drops in at a level start
// without breaking anything, a press gets him running within a second, and a drag to the top of the
// screen makes him run at least 1.6 times as fast as no drag.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Random.h"
#include "game/Men/ManDefault.h"
#include "tests/game/Men/GaitMetrics.h"

namespace {

ManInput Hold(float right = 0, float up = 0) { return ManInput{true, right, up}; }

// A finger dragged from the middle of a 540×960 portrait screen to its top edge: 480 pixels, in units of
// the shorter side.
constexpr float kDragToTop = 480.0f / 540;
// The courses start the man with his hips this high above the ground (their start offset).
constexpr float kStartHipsHeight = 1.4f;
// The template's hips stand this high above its root.
constexpr float kHipsAboveRoot = 1.2f;

// Something was cut off one of his limbs.
bool Broken(const ManDefault& man) {
    for (auto* p : man.gameObject()->GetComponentsInChildren<ManPart>())
        if (p->CutLevel() == 0 && !p->CutParts().empty()) return true;
    return false;
}

class ManDefaultGaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Random::InitState(7);
        man = &h.Spawn();
    }
    float Lean(float deltaUp) const { return man->settings.baseTiltXAngle + man->settings.tiltX * deltaUp; }
    ManHarness h;
    ManDefault* man = nullptr;
};

TEST_F(ManDefaultGaitTest, HoldingWalksForwardUprightWithAlternatingFeet) {
    h.Run(2, [](float) { return Hold(); });
    EXPECT_GT(man->CenterPosition().z, 0.5f) << "walks off within 2 s";
    GaitMetrics g = MeasureGait(
        h, 10, [](float) { return Hold(); }, Lean(0));
    EXPECT_TRUE(g.alive);
    EXPECT_GT(g.distance, 20) << "10 s of walking";
    EXPECT_GT(g.uprightFraction, 0.95f);
    EXPECT_LT(g.meanPostureError, 15);
    EXPECT_GT(g.minHipsHeight, 0.5f) << "never falls over";
    EXPECT_GT(g.meanPhaseSeparation, 0.25f) << "the feet alternate";
    EXPECT_LT(std::fabs(g.sideways), 2) << "keeps straight without drag";
    GaitMetrics minute = MeasureGait(
        h, 48, [](float) { return Hold(); }, Lean(0));
    EXPECT_TRUE(minute.alive);
    EXPECT_GT(minute.averageSpeed, 2.5f);
    EXPECT_GT(minute.minHipsHeight, 0.5f) << "neither falls nor dies for 60 s";
}

TEST_F(ManDefaultGaitTest, DraggingUpLeansFurtherAndRunsFaster) {
    h.Run(3, [](float) { return Hold(); });
    ManHarness plain;
    plain.Spawn();
    plain.Run(3, [](float) { return Hold(); });
    GaitMetrics base = MeasureGait(
        plain, 10, [](float) { return Hold(); }, Lean(0));
    GaitMetrics dragged = MeasureGait(
        h, 10, [](float) { return Hold(0, 1); }, Lean(1));
    EXPECT_TRUE(dragged.alive);
    EXPECT_GT(dragged.averageSpeed, base.averageSpeed + 0.5f);
    EXPECT_GT(dragged.meanLeanDeg, base.meanLeanDeg + 5) << "the hips lean further than without drag";
}

TEST_F(ManDefaultGaitTest, SidewaysDragMovesHimToThatSide) {
    h.Run(3, [](float) { return Hold(); });
    ManHarness plain;
    plain.Spawn();
    plain.Run(3, [](float) { return Hold(); });
    const float straight = MeasureGait(
                               plain, 3, [](float) { return Hold(); }, Lean(0))
                               .sideways;
    GaitMetrics right = MeasureGait(
        h, 3, [](float) { return Hold(1, 0); }, Lean(0));
    EXPECT_TRUE(right.alive);
    EXPECT_GT(right.sideways - straight, 2);
    EXPECT_GT(man->LastMoveForward().x, 0.3f) << "steers to the right";
}

TEST_F(ManDefaultGaitTest, ReleasingRelaxesWithinASecondAndCollapses) {
    h.Run(3, [](float) { return Hold(); });
    const float standing = man->CenterPosition().y;
    EXPECT_FLOAT_EQ(man->ForceFactor(), 1);
    h.Run(1, [](float) { return ManInput{}; });
    EXPECT_NEAR(man->ForceFactor(), 0, 1e-4f);
    h.Run(2, [](float) { return ManInput{}; });
    EXPECT_LT(man->CenterPosition().y, standing / 2);
    EXPECT_TRUE(man->Alive()) << "lying down is not dying";
}

// Averaged over three moments of the stride at which the drag begins; every run stays upright.
TEST(ManDefaultGaitSpeed, DraggingToTheTopRunsAtLeast1point6TimesAsFastUpright) {
    float plain = 0, dragged = 0;
    for (float warmUp : {3.0f, 3.37f, 3.74f})
        for (float up : {0.0f, kDragToTop}) {
            ManHarness h;
            ManDefault& man = h.Spawn();
            h.Run(warmUp, [](float) { return Hold(); });
            GaitMetrics g = MeasureGait(
                h, 10, [up](float) { return Hold(0, up); }, man.settings.baseTiltXAngle + man.settings.tiltX * up);
            EXPECT_TRUE(g.alive);
            EXPECT_GT(g.uprightFraction, 0.95f) << "drag " << up << " after " << warmUp << " s";
            EXPECT_GT(g.minHipsHeight, 0.8f) << "drag " << up << " after " << warmUp << " s";
            (up == 0 ? plain : dragged) += g.averageSpeed / 3;
        }
    EXPECT_GT(plain, 2.5f) << "units/s without drag";
    EXPECT_GE(dragged / plain, 1.6f) << plain << " → " << dragged << " units/s";
}

// Let go at any moment of the stride, walking or sprinting, he lies down on flat ground: no limb breaks
// and he does not die.
TEST(ManDefaultGaitRelease, LettingGoOnFlatGroundCollapsesWithoutDamage) {
    for (float up : {0.0f, kDragToTop})
        for (int k = 0; k < 10; ++k) {
            const float held = 4 + 0.13f * static_cast<float>(k);
            engine::Random::InitState(static_cast<uint32_t>(k + 1));
            ManHarness h;
            ManDefault& man = h.Spawn();
            h.Run(held, [up](float) { return Hold(0, up); });
            h.Run(4, [](float) { return ManInput{}; });
            EXPECT_TRUE(man.Alive()) << "drag " << up << ", released after " << held << " s";
            EXPECT_FALSE(Broken(man)) << "drag " << up << ", released after " << held << " s";
            EXPECT_LT(man.CenterPosition().y, 0.6f) << "he collapses, drag " << up << ", released after " << held;
        }
}

// Dropped in at a level start he lands limp and unharmed; a press at any moment afterwards, in the air,
// while he folds up or once he lies still, has him up and running (hips above 0.9, 2 units/s over a
// quarter second) within a second.
TEST(ManDefaultGaitStart, DropsInUnharmedAndAPressGetsHimRunningWithinASecond) {
    for (float hipsHeight : {kStartHipsHeight, 2.0f}) {
        ManHarness h;
        ManDefault& man = h.Spawn({0, hipsHeight - kHipsAboveRoot, 0});
        h.Run(3, [](float) { return ManInput{}; });
        EXPECT_TRUE(man.Alive()) << "dropped with the hips " << hipsHeight << " high";
        EXPECT_FALSE(Broken(man)) << "dropped with the hips " << hipsHeight << " high";
    }
    for (float wait : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f}) {
        ManHarness h;
        ManDefault& man = h.Spawn({0, kStartHipsHeight - kHipsAboveRoot, 0});
        h.Run(wait, [](float) { return ManInput{}; });
        constexpr int kWindow = 60; // a quarter second of steps
        std::vector<float> z;
        int runningAt = -1;
        for (int i = 0; i < 240 && runningAt < 0; ++i) {
            h.Step(Hold());
            z.push_back(man.CenterPosition().z);
            if (i >= kWindow && man.CenterPosition().y > 0.9f && (z[i] - z[i - kWindow]) * 4 > 2) runningAt = i;
        }
        EXPECT_GE(runningAt, 0) << "pressed " << wait << " s after the drop";
    }
}

TEST(ManDefaultGaitRoad, WalksAlongTheRoadFrameItIsGiven) {
    ManHarness h;
    const engine::Quaternion alongX = engine::Quaternion::Euler(0, 90, 0);
    ManDefault& man = h.Spawn({0, 0.02f, 0}, alongX);
    h.roadPose = alongX;
    h.Run(8, [](float) { return Hold(); });
    EXPECT_TRUE(man.Alive());
    EXPECT_GT(man.CenterPosition().x, 12) << "along the road's forward axis";
    EXPECT_LT(std::fabs(man.CenterPosition().z), 2);
    EXPECT_NEAR(man.LastMoveForward().x, 1, 1e-3f);
}

TEST(ManDefaultGaitCamber, WalksOnAGentlyCamberedMeshGround) {
    ManHarness h(6);
    ManDefault& man = h.Spawn({0, 0.1f, 0});
    GaitMetrics g = MeasureGait(
        h, 10, [](float) { return Hold(); }, man.settings.baseTiltXAngle);
    EXPECT_TRUE(g.alive);
    EXPECT_GT(g.distance, 15);
    EXPECT_GT(g.uprightFraction, 0.95f);
    EXPECT_LT(std::fabs(g.sideways), 3) << "drifts little down the camber";
}

TEST(ManDefaultFallRule, KillsBelowTheCourseByTheTwoHeights) {
    struct Case {
        float roadCenterY, goalHeight;
        bool dies;
    } cases[] = {
        {11.5f, 5, true},    // 10.3 below the centre line and below the goal height
        {11.5f, -5, false},  // below the centre line but above the goal height
        {41.5f, 100, true},  // 40.3 below the centre line kills whatever the goal height
        {10.5f, 100, false}, // less than 10 below
    };
    for (const Case& c : cases) {
        ManHarness h;
        ManDefault& man = h.Spawn();
        h.roadCenterY = c.roadCenterY;
        h.goalHeightForDeathCheck = c.goalHeight;
        h.Run(0.1f, [](float) { return Hold(); });
        EXPECT_EQ(!man.Alive(), c.dies) << "road centre " << c.roadCenterY << ", goal height " << c.goalHeight;
        EXPECT_FALSE(man.Crashed()) << "a fall is not a crash";
    }
}

} // namespace
