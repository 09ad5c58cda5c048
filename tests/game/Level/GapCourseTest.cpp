// The gap course the bot's gap run plays (tests/e2e/bot_gap.sh): one hole of 3 units across a straight,
// level road, the road on both sides at the same height. Probed the way the man meets it, by rays down
// the road's middle.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "tests/game/Level/LevelFixture.h"

namespace {

using engine::Vector3;

class GapCourseTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
        std::vector<std::string> roots = engine::Resources::Roots();
        roots.insert(roots.begin(), (here / "../../e2e/gap_course").string());
        engine::Resources::SetRoots(roots);
    }
};

TEST_F(GapCourseTest, OneLevelHoleOfThreeUnits) {
    Level* level = Start("LevelGap");
    ASSERT_NE(level, nullptr);
    ASSERT_FALSE(level->End());
    RouteTerrain* terrain = level->terrain.get();
    ASSERT_NE(terrain, nullptr);

    // Runs of probes without ground, from the start to the goal.
    constexpr float kProbe = 0.05f;
    const float goalS = terrain->GetParameterizedPosition(level->Goal()->transform()->position());
    struct Hole {
        float from, to, groundBefore, groundAfter;
    };
    std::vector<Hole> holes;
    float lastGround = 0, worstSide = 0, worstHeight = 0;
    bool inHole = false;
    for (float s = level->startZOffset; s < goalS - 5; s += kProbe) {
        const Vector3 c = terrain->GetRoadCenter(s);
        float y = 0;
        const bool ground = Level::TryGetGroundY(c + Vector3(0, 50, 0), y, true);
        if (!ground && !inHole) holes.push_back({s, s, lastGround, 0});
        if (ground && inHole) {
            holes.back().to = s;
            holes.back().groundAfter = y;
        }
        if (ground) {
            worstSide = std::max(worstSide, std::fabs(c.x));
            worstHeight = std::max(worstHeight, std::fabs(y));
            lastGround = y;
        }
        inHole = !ground;
    }
    EXPECT_LT(worstSide, 1e-3f);   // straight
    EXPECT_LT(worstHeight, 0.15f); // level, the bumps aside
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_NEAR(holes[0].to - holes[0].from, 3.0f, 2 * kProbe);
    EXPECT_NEAR(holes[0].groundAfter, holes[0].groundBefore, 0.05f); // no drop
    EXPECT_GT(holes[0].from, 40.0f);                                 // a run-up long enough to reach full speed
}

} // namespace
