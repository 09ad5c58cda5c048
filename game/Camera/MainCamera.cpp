// The follow camera: every physics step Main decides where the camera looks and which points it keeps in
// view, and hands that to the camera rig. The camera version picks one of the designs.
#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/camera/PhysicCameraController.h"
#include "game/Flow/Main.h"

using namespace engine;

namespace {
// The lowest finite float rather than minus infinity. Subtracting it from a height gives a huge
// but finite number, so a height factor of 0 in HeightTilt still gives 0 and not NaN.
constexpr float kNoGround = -std::numeric_limits<float>::max();

// The road frame at the player: forward, up and right.
struct RoadAxes {
    // Rotating one fixed basis by the pose keeps the three axes perpendicular, so offsets along
    // them do not mix when the road banks or climbs.
    Vector3 f, u, rt;
    explicit RoadAxes(const Quaternion& pose) :
        f(pose * Vector3::forward()), u(pose * Vector3::up()), rt(pose * Vector3::right()) {}
};

// The six points of the box around s, in the order +Rt, -Rt, +U, -U, +F, -F.
void AddBox(std::vector<Vector3>& points, const Vector3& s, const RoadAxes& a, float r) {
    // The sides and ends lie half of r away, top and bottom a full r. With r = 4 the box is 4
    // wide, 4 long and 8 high.
    points.push_back(s + a.rt * (r / 2));
    points.push_back(s - a.rt * (r / 2));
    points.push_back(s + a.u * r);
    points.push_back(s - a.u * r);
    points.push_back(s + a.f * (r / 2));
    points.push_back(s - a.f * (r / 2));
}

// The box around the smoothed position s, then the centre c with its own height range.
void AddBoxAndCentreHeight(std::vector<Vector3>& points, const Vector3& s, const Vector3& c, const RoadAxes& a,
                           float r) {
    // Appends ten points and clears nothing, so callers empty the list first. The real centre c is
    // added because s lags behind it: with s alone, a fast move could carry the player out of the
    // fitted points.
    points.push_back(s);
    AddBox(points, s, a, r);
    points.push_back(c);
    points.push_back(c - a.u * r);
    points.push_back(c + a.u * r);
}

// Tilt that grows with the height above the ground and saturates at angleXMax10.
float HeightTilt(const Main::CameraSettings& cs, float h) {
    // At h = 0 the tilt is 0. Where h times the factor is 1 it reaches about 63% of the maximum,
    // where it is 3 about 95%. A negative h turns the result negative, and that side has no limit.
    return cs.angleXMax10 * (1 - std::exp(-h * cs.angleXOffsetHeightFactor10));
}
} // namespace

// A table version of 0 or more wins over the A/B test, so 0 in the table forces mode 0 even when
// the test says 20. A negative version, or no table, leaves the choice to the test, and without
// tests it is 0.
int Main::CameraVersion() const {
    const int tableVersion = levelTable ? levelTable->CameraVersion() : -1;
    return tableVersion >= 0 ? tableVersion : (abTests ? abTests->CameraVersion : 0);
}

// Does nothing until a level is bound and the rig exists. Versions without a case of their own, 6
// for instance, run mode 0. The level loop also calls this once at level start, with a huge
// deltaTime, to skip the smoothing.
void Main::UpdateCamera(float deltaTime) {
    if (!level || !levelObject || !cameraController) return;
    const CameraSettings& cs = cameraSettings;
    switch (CameraVersion()) {
    case 5:
        UpdateCamera5(deltaTime);
        break;
    case 7:
        UpdateCamera7(deltaTime);
        break;
    case 10:
        // Modes 10 and 20 share one body and differ only in these arguments. Here the radius of 0
        // leaves the rig's proximity avoidance untouched, and the rig keeps its collider
        // switching.
        UpdateCamera10(deltaTime, true, 0, 0, true, cs.angleXOffsetOnCollide5, cs.angleXOffsetOnNearCollision5);
        break;
    case 20:
        UpdateCamera10(deltaTime, false, cs.proximityColliderRadius20, cs.proximityAvoidance20, false,
                       cs.angleXOffsetOnCollide20, cs.angleXOffsetOnNearCollision20);
        break;
    case 28:
        UpdateCamera28(deltaTime, cs.proximityColliderRadius20, cs.proximityAvoidance20);
        break;
    default:
        UpdateCamera0(deltaTime);
        break;
    }
}

// Closes a fraction of the gap to c per call: with smoothing 5 and a step of 0.02 s it moves a
// tenth of the way. The clamp to 1 prevents overshoot on long steps. The position is kept between
// calls, so each mode calls this once per update; a second call would speed the follow up.
Vector3 Main::SmoothPlayerPosition(const Vector3& c, float deltaTime) {
    smoothedPlayerPosition +=
        (c - smoothedPlayerPosition) * Mathf::Clamp01(cameraSettings.positionSmoothing * deltaTime);
    return smoothedPlayerPosition;
}

// Keeps its state between updates as SmoothPlayerPosition does. The blend is linear and not
// renormalised, so the vector can be shorter than 1: halfway between two perpendicular unit
// vectors it is about 0.71 long.
void Main::SmoothCameraForward(const Vector3& target, float deltaTime) {
    smoothedCameraForward +=
        (target - smoothedCameraForward) * Mathf::Clamp01(cameraSettings.viewSmoothing5 * deltaTime);
}

// A failed query gives kNoGround, whatever the query left in y, so callers need no separate test
// for a missing ground.
float Main::GroundYBelow(const Vector3& p) const {
    float y = kNoGround;
    return level->TryGetGroundY(p, y, false) ? y : kNoGround;
}

// The plain mode: it follows centerPosition where the other modes use massCenter, ignores
// collisions and ground height, and passes its view direction on unsmoothed. Only the position is
// smoothed, so smoothedCameraForward stays as it was.
void Main::UpdateCamera0(float deltaTime) {
    const CameraSettings& cs = cameraSettings;
    const MainLevel::PlayerView player = level->Player();
    const Vector3 c = player.centerPosition;
    const Vector3 s = SmoothPlayerPosition(c, deltaTime);
    const float r = cs.viewRadius * (player.alive ? 1 : cs.deathViewRadiusFactor);
    const RoadAxes a(level->RoadPose());
    cameraController->SetUpVectorHint(a.u);
    const float a0 = player.alive ? cs.cameraAngleX : cs.deathCameraAngleX;

    cameraPoints.clear();
    cameraPoints.push_back(c);
    cameraPoints.push_back(s);
    AddBox(cameraPoints, s, a, r);
    // Turning forward about the road's right axis keeps the view in the plane of the road's
    // forward and up. The side view looks along the world's right instead, so neither the road nor
    // the death angle changes it.
    const Vector3 view = cs.sideView ? Vector3::right() : Quaternion::AngleAxis(a0, a.rt) * a.f;
    cameraController->FitByMove(view, kTopMargin, kBottomMargin, kLeftMargin, kRightMargin, cameraPoints);
}

void Main::UpdateCamera5(float deltaTime) { UpdateCameraTilted(deltaTime, false); }

// Mode 7 is mode 5 with two changes: being below the centre height tilts too, and the box is kept around the
// smoothed position with the centre's own height range added.
void Main::UpdateCamera7(float deltaTime) { UpdateCameraTilted(deltaTime, true); }

// Shared body of modes 5 and 7: it builds a tilt angle from state, collision and height, fits the
// points, and blends the view towards the last movement direction before smoothing it.
void Main::UpdateCameraTilted(float deltaTime, bool mode7) {
    const CameraSettings& cs = cameraSettings;
    const MainLevel::PlayerView player = level->Player();
    const Vector3 c = player.massCenter;
    const Vector3 s = SmoothPlayerPosition(c, deltaTime);
    // The factors multiply: a view radius of 10, a side multiplier of 1.5 and a death factor of
    // 0.5 give 7.5.
    const float r =
        cs.viewRadius * (cs.sideView ? cs.viewRadiusSideMultiplier : 1) * (player.alive ? 1 : cs.deathViewRadiusFactor);
    const RoadAxes a(level->RoadPose());
    cameraController->SetUpVectorHint(a.u);
    float angle = player.alive ? cs.cameraAngleX : cs.deathCameraAngleX;
    // Colliding is tested first, so the two offsets never add up. Both answers are read before
    // this step's fit.
    if (cameraController->Colliding())
        angle += cs.angleXOffsetOnCollide5;
    else if (cameraController->NearCollision())
        angle += cs.angleXOffsetOnNearCollision5;
    // With the centre 5 above the road, a centre height of 2 and a factor of 4, height is 3 and
    // adds 12. At 1 above the road, height is -1: mode 5 adds nothing, mode 7 adds 4.
    const float height = c.y - level->RoadCenter().y - cs.angleXOffsetCenterHeight5;
    angle += cs.angleXOffsetHeightFactor5 * (mode7 ? std::abs(height) : std::max(0.0f, height));

    cameraPoints.clear();
    if (mode7) {
        AddBoxAndCentreHeight(cameraPoints, s, c, a, r);
    } else {
        cameraPoints.push_back(c);
        cameraPoints.push_back(s);
        AddBox(cameraPoints, s, a, r);
    }
    // The target runs from the tilted road direction at a blend of 0 to the last movement
    // direction at 1. Unlike mode 0, the side view goes through the smoothing too.
    const Vector3 n = Quaternion::AngleAxis(angle, a.rt) * a.f;
    const Vector3 target =
        cs.sideView ? Vector3::right() : n + (player.lastMoveForward - n) * Mathf::Clamp01(cs.moveForwardBlend5);
    SmoothCameraForward(target, deltaTime);
    cameraController->FitByMove(smoothedCameraForward, kTopMargin, kBottomMargin, kLeftMargin, kRightMargin,
                                cameraPoints);
}

void Main::UpdateCamera10(float deltaTime, bool sideOnGoal, float proximityColliderRadius, float proximityAvoidance,
                          bool colliderSwitchEnabled, float collisionAngleOffset, float nearCollisionAngleOffset) {
    const CameraSettings& cs = cameraSettings;
    // The thresholds are written only to turn switching off. When it is enabled nothing is set
    // here, and the rig keeps what it already has.
    if (!colliderSwitchEnabled)
        cameraController->SetColliderSwitchingThreshold(Pelmo::PhysicCameraController::kNoSwitching,
                                                        -Pelmo::PhysicCameraController::kNoSwitching);
    if (proximityColliderRadius > 0)
        cameraController->SetProximityAvoidance(proximityColliderRadius, proximityAvoidance);

    const MainLevel::PlayerView player = level->Player();
    const Vector3 c = player.massCenter;
    const Vector3 s = SmoothPlayerPosition(c, deltaTime);
    const float r =
        cs.viewRadius * (cs.sideView ? cs.viewRadiusSideMultiplier : 1) * (player.alive ? 1 : cs.deathViewRadiusFactor);
    const RoadAxes a(level->RoadPose());
    cameraController->SetUpVectorHint(a.u);

    cameraPoints.clear();
    AddBoxAndCentreHeight(cameraPoints, s, c, a, r);
    // An extra point ahead along the road makes the fit include the stretch beyond the goal.
    if (player.goaled) cameraPoints.push_back(s + a.f * cs.forwardDistanceOnGoal10);

    float tilt = player.alive ? cs.cameraAngleX : cs.deathCameraAngleX;
    if (cameraController->Colliding())
        tilt += collisionAngleOffset;
    else if (cameraController->NearCollision())
        tilt += nearCollisionAngleOffset;
    // Without ground below h is infinite and the full largest tilt applies.
    const float h = c.y - cs.angleXOffsetCenterHeight5 - GroundYBelow(c);
    // Three parts add up: the level's own offset, the alive or death tilt with its collision part,
    // and the height part.
    const float angle = level->CameraAngleXOffset() + tilt + HeightTilt(cs, h);

    Vector3 target;
    // The side is chosen from the forward vector of the previous update, so this must run before
    // SmoothCameraForward. The opposite signs of angle mirror the two views, which gives both the
    // same vertical tilt. Movement direction has no influence here.
    if (sideOnGoal && player.goaled) {
        // A side view across the road, from the side the camera already faces.
        target = Vector3::Dot(a.rt, smoothedCameraForward) > 0 ? Quaternion::AngleAxis(-angle, a.f) * a.rt
                                                               : Quaternion::AngleAxis(angle, a.f) * -a.rt;
    } else {
        const Quaternion tiltRotation = Quaternion::AngleAxis(angle, a.rt);
        const Vector3 n = tiltRotation * (tiltRotation * a.f);
        target = n + (player.lastMoveForward - n) * Mathf::Clamp01(cs.moveForwardBlend5);
    }
    SmoothCameraForward(target, deltaTime);
    cameraController->FitByMove(smoothedCameraForward, kTopMargin, kBottomMargin, kLeftMargin, kRightMargin,
                                cameraPoints);
}

// Like mode 20 it turns collider switching off, but it reads neither the collision state nor the
// side view setting nor the goal. What it adds is a view radius that follows speed and has its own
// smoothing.
void Main::UpdateCamera28(float deltaTime, float proximityColliderRadius, float proximityAvoidance) {
    const CameraSettings& cs = cameraSettings;
    cameraController->SetColliderSwitchingThreshold(Pelmo::PhysicCameraController::kNoSwitching,
                                                    -Pelmo::PhysicCameraController::kNoSwitching);
    if (proximityColliderRadius > 0)
        cameraController->SetProximityAvoidance(proximityColliderRadius, proximityAvoidance);

    const MainLevel::PlayerView player = level->Player();
    const Vector3 c = player.massCenter;
    const Vector3 s = SmoothPlayerPosition(c, deltaTime);
    // The lift goes along the world's Y axis, not the road's up, and applies to the smoothed and
    // the real centre alike, so their distance is unchanged.
    const Vector3 lift(0, player.viewCenterOffsetY, 0);
    const Vector3 q = s + lift;
    const Vector3 q2 = c + lift;

    // The faster the character, the more of the road around it is kept in view.
    const float r0 = cs.viewRadius * (player.alive ? 1 : cs.deathViewRadiusFactor) *
                     (cs.velocityRadiusFactorBase28 + player.centerVelocity.magnitude() * cs.velocityRadiusFactor28);
    // 0 stands for a radius not set yet: the first update starts at the target instead of growing
    // from nothing. With view radius 4, base 1, velocity factor 0.05 and speed 10, the target for
    // a living player is 6.
    if (viewRadiusSmoothed == 0) viewRadiusSmoothed = r0;
    viewRadiusSmoothed += (r0 - viewRadiusSmoothed) * Mathf::Clamp01(cs.radiusSmoothing28 * deltaTime);
    // The level's scale is applied after smoothing and not stored, so a change of scale acts at
    // once. A scale of 0 or less means unscaled.
    const float scale = level->CameraDistanceScale();
    const float r = scale > 0 ? viewRadiusSmoothed * scale : viewRadiusSmoothed;

    const RoadAxes a(level->RoadPose());
    cameraController->SetUpVectorHint(a.u);
    cameraPoints.clear();
    AddBoxAndCentreHeight(cameraPoints, q, q2, a, r);

    const float a0 = player.alive ? cs.cameraAngleX : cs.deathCameraAngleX;
    // Height is taken from the lifted centre, so viewCenterOffsetY also raises the tilt.
    const float h = q2.y - cs.angleXOffsetCenterHeight5 - GroundYBelow(q2);
    const float angle = level->CameraAngleXOffset() + a0 + HeightTilt(cs, h);
    const Vector3 n = Quaternion::AngleAxis(angle, a.rt) * a.f;
    SmoothCameraForward(n + (player.lastMoveForward - n) * Mathf::Clamp01(cs.moveForwardBlend5), deltaTime);
    cameraController->FitByMove(smoothedCameraForward, kTopMargin, kBottomMargin, kLeftMargin, kRightMargin,
                                cameraPoints);
}
