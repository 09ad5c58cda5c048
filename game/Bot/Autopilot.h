// The autopilot (the game's --bot): plays through the same pointer path a finger uses. It keeps one finger
// on the screen while a level runs and drags it so that the man stays near the road's centre line and runs
// towards the goal, reading only what a player sees: where the man is and where he heads relative to the
// road. Like a skilled player it drags up to sprint where the road runs straight and before gaps, and eases
// off into tight bends; a man whose full sprint is far faster than his run cruises on the straights and gets
// the full sprint from far enough before a gap to reach the lip at full speed. It steers around what a player sees
// standing in his way ahead: pillars that have risen, obstacles and balls on the road, blades at running height.
// Between levels it lifts the finger, and it closes advertisements with their close button as a player does. On the
// new-character offer it buys when the money button can pay, and otherwise taps empty space to close the screen. It
// goes shopping when the money reaches the next character (ShopVisit).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "game/Bot/ShopVisit.h"

namespace engine {
class GameObject;
}

class Level;
class OfferScene21;
class RouteTerrain;

class Autopilot : public engine::Component {
    HP_COMPONENT(Autopilot)
public:
    // Sideways drag per road half-width of offset from the centre line, and per radian of heading error.
    float offsetGain = 2.5f;
    float headingGain = 1.0f;
    // The least upward drag, held in tight bends: a steady lean, so the man runs rather than walks.
    float lean = 0.1f;
    // Upward drag where the road ahead runs straight: a skilled player's sprint, most of the way up the screen.
    float sprint = 0.9f;
    // How far ahead, in units, the road is read for bends, and the bend angles (degrees over that stretch)
    // below which he sprints and beyond which he is back at the steady lean.
    float sprintLookAhead = 16.0f;
    float straightAngle = 6.0f;
    float bendAngle = 20.0f;
    // A man who cruises below the sprint on straights (Man::CruiseDrag) starts it this many units before a gap,
    // so that he is at full speed at the lip; the others start it half `sprintLookAhead` before.
    float gapRunUp = 40.0f;
    // The drag never goes further than this, in units of the screen's shorter side.
    float maxDrag = 0.45f;
    // How far ahead along the road, in units, the man is aimed at the centre line.
    float lookAhead = 6.0f;
    // How far ahead, in units, things in his way are steered around, and the room left beside them.
    float hazardLookAhead = 12.0f;
    float hazardClearance = 1.0f;

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;

    // The drag (right, up) for a man at `position` moving along `moveForward` on a road with the given frame,
    // whose centre line passes `roadAhead` a little further on; he is steered onto the line `lane` units to
    // the right of the centre line.
    engine::Vector2 CalcDrag(const engine::Vector3& position, const engine::Vector3& moveForward,
                             const engine::Quaternion& roadPose, const engine::Vector3& roadCenter, float roadWidth,
                             const engine::Vector3& roadAhead, float lane = 0.0f) const;

    // The upward drag for a man steered with `dragRight` on a road whose centre line runs through `here`, `mid`
    // and `far` (the next `sprintLookAhead` units): the sprint before a gap, and on a straight the sprint or
    // the man's `cruise` if that is lower, easing off to the steady lean as the road bends ahead or as he
    // steers harder than half the largest drag.
    float CalcDragUp(const engine::Vector3& here, const engine::Vector3& mid, const engine::Vector3& far,
                     float dragRight, bool gapAhead, float cruise = 1) const;

    // Something in the way: where it stands and how far around it reaches.
    struct Hazard {
        engine::Vector3 position;
        float radius = 0;
    };
    // The hazard being passed and on which side: kept until it is behind him, so that a man who weaves across
    // its line does not change his mind halfway and walk into it, nor turn back into it once he has stepped
    // aside; only a drift that takes him well across to its other side changes the side.
    struct Passing {
        bool active = false;
        engine::Vector3 position;
        bool right = false;
    };
    // The line (units right of the centre line) that passes the nearest hazard ahead of a man at `position`
    // moving at `velocity`, or 0 when nothing is in his way. The side is chosen by where his drift takes him
    // within a second; with `passing`, the choice is remembered there from call to call.
    float CalcLane(const engine::Vector3& position, const engine::Quaternion& roadPose,
                   const engine::Vector3& roadCenter, float roadWidth, const std::vector<Hazard>& hazards,
                   const engine::Vector3& velocity = {}, Passing* passing = nullptr) const;

private:
    // The centre line `distance` units further along the road than `position`: the road a player sees ahead.
    engine::Vector3 RoadAhead(const RouteTerrain& terrain, const engine::Vector3& position, float distance) const;
    // The road has a hole within the next `reach` units: a gap to be crossed at full speed.
    bool GapAhead(const RouteTerrain& terrain, const engine::Vector3& position, float reach) const;
    Level* FindLevel();
    // What stands on the road of the level now.
    std::vector<Hazard> GatherHazards(const Level& level) const;
    // Taps the close button of an advertisement on screen; true while one is being handled.
    bool CloseAdvertisement();
    // Plays an open offer screen; true while one is shown.
    bool HandleOffer();
    // A tap on the screen at `at`: down now, up on the next frame.
    void Tap(engine::Vector2 at);
    void Press(engine::Vector2 drag);
    void Lift();

    engine::Handle<Level> level_;
    bool down_ = false;
    bool tapping_ = false; // a tap on a close button is down
    engine::Vector2 tapAt_;
    engine::Vector2 downAt_;
    // The offer screen being played, and how long it has been open: a player takes a look first.
    // Stuck where no fall ends the run (hanging on a lip, pinned against a fin): the emergency retry button
    // is up; after a moment the bot taps it, so a long run never stalls there.
    bool HandleStuck();
    float retrySeconds_ = 0;
    engine::Handle<OfferScene21> offer_;
    float offerSeconds_ = 0;
    ShopVisit shop_;
    Passing passing_;
};
