// The ball as the player's character on a real course: held for 20 s it rolls down the half-pipe, keeps
// its shape within 15 % of its rest radius throughout, and its mesh follows the shell.
#include <algorithm>

#include "game/Level/Player.h"
#include "game/Men/ManPolygon42.h"
#include "tests/game/Level/LevelFixture.h"

namespace {

float MeanRadius(const ManPolygon42& ball) {
    float sum = 0;
    for (const auto& v : ball.vertices) sum += v->transform()->localPosition().magnitude();
    return sum / static_cast<float>(ball.vertices.size());
}

class BallOnCourse : public LevelFixture {};

TEST_F(BallOnCourse, RollsTwentySecondsHoldingItsShape) {
    Level* level = Start("Level01", {}, "ManPolygon42");
    auto* ball = dynamic_cast<ManPolygon42*>(level->Player()->Man());
    ASSERT_NE(ball, nullptr);
    pointer.OnDown(1, {270, 400});
    const float rest = MeanRadius(*ball);
    const engine::Vector3 start = ball->CenterPosition();
    float lo = rest, hi = rest;
    int steps = 0;
    for (; steps < 240 * 20 && !level->End(); ++steps) {
        FixedStep(level);
        if (steps % 4 == 3) Frame(level);
        lo = std::min(lo, MeanRadius(*ball));
        hi = std::max(hi, MeanRadius(*ball));
    }
    EXPECT_EQ(steps, 240 * 20) << "still on the course after 20 s";
    EXPECT_GT(engine::Vector3::Distance(ball->CenterPosition(), start), 30) << "rolled along the course";
    EXPECT_GT(lo, rest * 0.85f);
    EXPECT_LT(hi, rest * 1.15f);
    EXPECT_EQ(ball->Mesh()->vertexCount(), 240);
}

} // namespace
