#include <gtest/gtest.h>

#include "game/Bot/Autopilot.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// The drag steers back towards the centre line and towards the road ahead, whichever way the road turns.
TEST(Autopilot, DragSteersTowardsTheCentreLineAndTheRoadAhead) {
    Autopilot bot;
    struct Case {
        const char* what;
        Vector3 offset;      // from the road centre, in the road frame
        Vector3 moveForward; // in the road frame
        Vector3 ahead;       // the centre line further on, from the road centre, in the road frame
        float expectedRight;
    } cases[] = {
        {"on the line, heading along", {0, 0, 0}, {0, 0, 1}, {0, 0, 6}, 0.0f},
        {"0.4 right, heading along", {0.4f, 0, 0}, {0, 0, 1}, {0, 0, 6}, -0.2665682f},
        {"0.4 left, heading along", {-0.4f, 0, 0}, {0, 0, 1}, {0, 0, 6}, 0.2665682f},
        {"heading 20° right", {0, 0, 0}, {0.34202014f, 0, 0.9396926f}, {0, 0, 6}, -0.34906585f},
        {"a bend to the right ahead", {0, 0, 0}, {0, 0, 1}, {2, 0, 6}, 0.32175055f},
        {"the road ahead under the man: the road's direction",
         {0, 0, 0},
         {0.34202014f, 0, 0.9396926f},
         {0, 0, 0},
         -0.34906585f},
        {"far off to the right: clamped", {50, 0, 0}, {0, 0, 1}, {0, 0, 6}, -0.45f},
        {"standing still", {0, 0, 0}, {0, 0, 0}, {0, 0, 6}, 0.0f},
    };
    for (const Quaternion& road :
         {Quaternion::identity(), Quaternion::Euler(0, 90, 0), Quaternion::Euler(-10, 200, 5)}) {
        const Vector3 centre(3, 1, 7);
        for (const Case& c : cases) {
            Vector2 d = bot.CalcDrag(centre + road * c.offset, road * c.moveForward, road, centre, 10.0f,
                                     centre + road * c.ahead);
            EXPECT_NEAR(d.x, c.expectedRight, 1e-4f) << c.what;
            EXPECT_FLOAT_EQ(d.y, bot.lean) << c.what;
        }
    }
}
