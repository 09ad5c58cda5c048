// The walking man on a flat test ground, driven like the player's holder drives him: holding walks and
// stays upright, dragging up leans him further and speeds him up, dragging sideways moves him to that
// side, releasing lets him collapse, and the fall rule watches his height.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "game/Men/ManDefault.h"
#include "tests/game/Men/GaitMetrics.h"

namespace {

ManInput Hold(float right = 0, float up = 0) { return ManInput{true, right, up}; }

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
