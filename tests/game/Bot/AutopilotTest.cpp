#include <gtest/gtest.h>

#include <cmath>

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

// Things in the way ahead are passed on the side with more road; what is behind, beside or far ahead is not.
TEST(Autopilot, LaneRoundsTheNearestHazardAhead) {
    Autopilot bot;
    struct Case {
        const char* what;
        Vector3 man;                  // from the road centre, in the road frame
        std::vector<Vector3> hazards; // radius 1 each
        float expectedLane;
    } cases[] = {
        {"nothing", {0, 0, 0}, {}, 0.0f},
        {"straight ahead, left of centre: passed on the right", {0, 0, 0}, {{-0.2f, 0, 6}}, -0.2f + 2.3f},
        {"straight ahead, right of centre: passed on the left", {0, 0, 0}, {{0.2f, 0, 6}}, 0.2f - 2.3f},
        {"he is already to its right: stays right", {1.0f, 0, 0}, {{0, 0, 6}}, 2.3f},
        {"behind him", {0, 0, 0}, {{0, 0, -3}}, 0.0f},
        {"beside his line", {0, 0, 0}, {{2.5f, 0, 5}}, 0.0f},
        {"beyond the look-ahead", {0, 0, 0}, {{0, 0, 20}}, 0.0f},
        {"the nearer one counts", {0, 0, 0}, {{0.2f, 0, 9}, {-0.2f, 0, 4}}, -0.2f + 2.3f},
        {"never up the wall", {4.5f, 0, 0}, {{3.5f, 0, 5}}, 5.0f}, // half the half-width
    };
    const float roadWidth = 20;
    for (const Quaternion& road : {Quaternion::identity(), Quaternion::Euler(0, 90, 0)}) {
        const Vector3 centre(3, 1, 7);
        for (const Case& c : cases) {
            std::vector<Autopilot::Hazard> hazards;
            for (const Vector3& h : c.hazards) hazards.push_back({centre + road * h, 1.0f});
            EXPECT_NEAR(bot.CalcLane(centre + road * c.man, road, centre, roadWidth, hazards), c.expectedLane, 1e-4f)
                << c.what;
        }
    }
}

// A skilled player's run: the sprint where the road ahead runs straight (or only dips and climbs) and
// before a gap, easing off to the steady lean as the road bends ahead or as he steers hard. A man whose
// sprint is far faster than his run cruises on straights and keeps the full sprint for the gaps.
TEST(Autopilot, DragsUpOnStraightsAndBeforeGapsAndEasesOffInBendsAndHardSteering) {
    Autopilot bot;
    const float eightUnitsBend = 8.0f; // the middle and the far point lie sprintLookAhead / 2 apart
    auto turned = [&](float degrees) {
        const float a = degrees * engine::Mathf::Deg2Rad;
        return Vector3(0, 0, eightUnitsBend) + Vector3(std::sin(a), 0, std::cos(a)) * eightUnitsBend;
    };
    const float halfway = (bot.straightAngle + bot.bendAngle) / 2;
    struct Case {
        const char* what;
        Vector3 far;
        float dragRight;
        bool gap;
        float expectedUp;
        float cruise = 1; // the man's drag on a straight: 1 sprints there
    } cases[] = {
        {"straight", {0, 0, 16}, 0, false, bot.sprint},
        {"straight, dipping into a gap", {0, -3, 16}, 0, false, bot.sprint},
        {"a gentle bend", turned(bot.straightAngle * 0.5f), 0, false, bot.sprint},
        {"a tight bend", turned(bot.bendAngle + 10), 0, false, bot.lean},
        {"half way between", turned(halfway), 0, false, (bot.sprint + bot.lean) / 2},
        {"a tight bend before a gap", turned(bot.bendAngle + 10), 0, true, bot.sprint},
        {"steering at half the largest drag", {0, 0, 16}, bot.maxDrag * 0.5f, false, bot.sprint},
        {"steering at the largest drag", {0, 0, 16}, -bot.maxDrag, false, bot.lean},
        {"steering at three quarters", {0, 0, 16}, bot.maxDrag * 0.75f, false, (bot.sprint + bot.lean) / 2},
        {"cruising on a straight", {0, 0, 16}, 0, false, 0.4f, 0.4f},
        {"cruising, half way into a bend", turned(halfway), 0, false, (0.4f + bot.lean) / 2, 0.4f},
        {"cruising, a tight bend", turned(bot.bendAngle + 10), 0, false, bot.lean, 0.4f},
        {"cruising, before a gap: the full sprint", {0, 0, 16}, 0, true, bot.sprint, 0.4f},
    };
    const Vector3 here(3, 1, 7);
    for (const Case& c : cases)
        EXPECT_NEAR(
            bot.CalcDragUp(here, here + Vector3(0, 0, eightUnitsBend), here + c.far, c.dragRight, c.gap, c.cruise),
            c.expectedUp, 1e-3f)
            << c.what;
}

// The side chosen for a hazard holds while he passes it: a man who weaves across its line, or who has stepped
// aside and would drift back to the centre line, is not sent into it; a drift decides the side at first sight,
// and one that carries him well across its line changes it.
TEST(Autopilot, LaneKeepsTheSideChosenUntilTheHazardIsPassed) {
    Autopilot bot;
    const Vector3 centre(3, 1, 7);
    const Quaternion road = Quaternion::Euler(0, 90, 0);
    const std::vector<Autopilot::Hazard> fin{{centre + road * Vector3(0, 0, 8), 0.9f}};
    struct Step {
        Vector3 man, velocity; // in the road frame
        float expectedLane;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"weaving across its line", {{{0.5f, 0, 0}, {}, 2.2f}, {{-0.25f, 0, 1}, {}, 2.2f}, {{-0.1f, 0, 2}, {}, 2.2f}}},
        {"stepped aside, the centre line still meets it", {{{0.5f, 0, 0}, {}, 2.2f}, {{2.1f, 0, 4}, {}, 2.2f}}},
        {"drifting left at first sight", {{{0.5f, 0, 0}, {-1.5f, 0, 4}, -2.2f}, {{0.2f, 0, 1}, {}, -2.2f}}},
        {"carried well across to the other side", {{{0.5f, 0, 0}, {}, 2.2f}, {{-0.2f, 0, 2}, {-1.0f, 0, 4}, -2.2f}}},
        {"passed: forgotten", {{{0.5f, 0, 0}, {}, 2.2f}, {{2.2f, 0, 10}, {}, 0.0f}, {{-0.3f, 0, 0}, {}, -2.2f}}},
    };
    for (const Case& c : cases) {
        Autopilot::Passing passing;
        for (const Step& step : c.steps)
            EXPECT_NEAR(bot.CalcLane(centre + road * step.man, road, centre, 20, fin, road * step.velocity, &passing),
                        step.expectedLane, 1e-4f)
                << c.what;
    }
}
