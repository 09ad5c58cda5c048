#include <gtest/gtest.h>

#include "game/Autopilot.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// The drag steers back towards the centre line and the road's direction, whichever way the road turns.
TEST(Autopilot, DragSteersTowardsTheCentreLineAndTheRoadsDirection) {
    Autopilot bot;
    struct Case {
        const char* what;
        Vector3 offset;      // from the road centre, in the road frame
        Vector3 moveForward; // in the road frame
        float expectedRight;
    } cases[] = {
        {"on the line, heading along", {0, 0, 0}, {0, 0, 1}, 0.0f},
        {"half a half-width right", {2.5f, 0, 0}, {0, 0, 1}, -0.45f},
        {"a fifth of a half-width left", {-1.0f, 0, 0}, {0, 0, 1}, 0.3f},
        {"heading 20° right", {0, 0, 0}, {0.34202014f, 0, 0.9396926f}, -0.34906585f},
        {"far off to the right: clamped", {50, 0, 0}, {0, 0, 1}, -0.45f},
        {"standing still", {0, 0, 0}, {0, 0, 0}, 0.0f},
    };
    for (const Quaternion& road :
         {Quaternion::identity(), Quaternion::Euler(0, 90, 0), Quaternion::Euler(-10, 200, 5)}) {
        const Vector3 centre(3, 1, 7);
        for (const Case& c : cases) {
            Vector2 d = bot.CalcDrag(centre + road * c.offset, road * c.moveForward, road, centre, 10.0f);
            EXPECT_NEAR(d.x, c.expectedRight, 1e-4f) << c.what;
            EXPECT_FLOAT_EQ(d.y, bot.lean) << c.what;
        }
    }
}
