/*
 * Each step turns the player's state into a view direction and a list of points to keep in view,
 * and hands both to the rig. Update stores the level and the rig, then runs one mode; the mode
 * calls BeginFrame, adds its points, works out a tilt and ends in the rig's FitByMove. BeginFrame
 * has to come first, because it empties the point list and advances the smoothed position the
 * points are built on. That position, the smoothed view direction and the smoothed radius carry
 * over between steps and between modes.
 */
#include "game/Camera/FollowCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Fields.h"
#include "framework/camera/PhysicCameraController.h"

using namespace engine;
using Pelmo::PhysicCameraController;

namespace {
// Finite rather than minus infinity, so that a height factor of 0 in HeightTilt still gives a tilt
// of 0; infinity times 0 would give NaN.
constexpr float kNoGround = -std::numeric_limits<float>::max();

// Tilt that grows with the height above the ground and saturates at angleXMax10.
float HeightTilt(const FollowCamera::Settings& cs, float h) {
    // With the default 45 degrees and factor 1, a height of 0 gives 0, 1 gives about 28 and 3
    // about 43. A negative h turns the tilt the other way, and there no limit holds it.
    return cs.angleXMax10 * (1 - std::exp(-h * cs.angleXOffsetHeightFactor10));
}
} // namespace

void FollowCamera::Settings::Fields(FieldVisitor& v) {
    Field(v, "sideView", sideView);
    Field(v, "viewRadiusSideMultiplier", viewRadiusSideMultiplier);
    Field(v, "viewRadius", viewRadius);
    Field(v, "deathViewRadiusFactor", deathViewRadiusFactor);
    Field(v, "cameraAngleX", cameraAngleX);
    Field(v, "deathCameraAngleX", deathCameraAngleX);
    Field(v, "positionSmoothing", positionSmoothing);
    Field(v, "viewSmoothing5", viewSmoothing5);
    Field(v, "moveForwardBlend5", moveForwardBlend5);
    Field(v, "angleXOffsetOnCollide5", angleXOffsetOnCollide5);
    Field(v, "angleXOffsetOnNearCollision5", angleXOffsetOnNearCollision5);
    Field(v, "angleXOffsetHeightFactor5", angleXOffsetHeightFactor5);
    Field(v, "angleXOffsetCenterHeight5", angleXOffsetCenterHeight5);
    Field(v, "angleXOffsetHeightFactor10", angleXOffsetHeightFactor10);
    Field(v, "forwardDistanceOnGoal10", forwardDistanceOnGoal10);
    Field(v, "angleXMax10", angleXMax10);
    Field(v, "proximityColliderRadius20", proximityColliderRadius20);
    Field(v, "proximityAvoidance20", proximityAvoidance20);
    Field(v, "angleXOffsetOnCollide20", angleXOffsetOnCollide20);
    Field(v, "angleXOffsetOnNearCollision20", angleXOffsetOnNearCollision20);
    Field(v, "velocityRadiusFactorBase28", velocityRadiusFactorBase28);
    Field(v, "velocityRadiusFactor28", velocityRadiusFactor28);
    Field(v, "radiusSmoothing28", radiusSmoothing28);
}

// The helpers dereference both pointers without a check, so they are set before any mode runs. A
// mode number without a case of its own gets mode 0.
void FollowCamera::Update(int mode, float deltaTime, const MainLevel& l, PhysicCameraController& r) {
    level = &l;
    rig = &r;
    const Settings& cs = settings;
    switch (mode) {
    case 5:
        UpdateTilted(deltaTime, false);
        break;
    case 7:
        UpdateTilted(deltaTime, true);
        break;
    case 10:
        UpdateMode10(deltaTime, true, 0, 0, true, cs.angleXOffsetOnCollide5, cs.angleXOffsetOnNearCollision5);
        break;
    // Unlike mode 10, this one switches the rig's collider switching off, uses proximity avoidance
    // and keeps following from behind after the goal.
    case 20:
        UpdateMode10(deltaTime, false, cs.proximityColliderRadius20, cs.proximityAvoidance20, false,
                     cs.angleXOffsetOnCollide20, cs.angleXOffsetOnNearCollision20);
        break;
    case 28:
        UpdateMode28(deltaTime, cs.proximityColliderRadius20, cs.proximityAvoidance20);
        break;
    default:
        UpdateMode0(deltaTime);
        break;
    }
}

// Call it once per step: a second call would move the smoothed position twice.
FollowCamera::Frame FollowCamera::BeginFrame(float deltaTime, bool followMassCenter, float sideRadiusMultiplier) {
    const Settings& cs = settings;
    Frame fr;
    fr.player = level->Player();
    fr.c = followMassCenter ? fr.player.massCenter : fr.player.centerPosition;
    // With the default 8 and a step of 0.02 s, 16% of the remaining distance is covered. From
    // 0.125 s on the factor is clamped to 1, so a long step lands on the target instead of
    // overshooting.
    smoothedPlayerPosition += (fr.c - smoothedPlayerPosition) * Mathf::Clamp01(cs.positionSmoothing * deltaTime);
    fr.s = smoothedPlayerPosition;
    fr.r = cs.viewRadius * sideRadiusMultiplier * (fr.player.alive ? 1 : cs.deathViewRadiusFactor);
    const Quaternion pose = level->RoadPose();
    fr.f = pose * Vector3::forward();
    fr.u = pose * Vector3::up();
    fr.rt = pose * Vector3::right();
    rig->SetUpVectorHint(fr.u);
    points.clear();
    return fr;
}

void FollowCamera::Fit(const Vector3& forward, float deltaTime) {
    smoothedCameraForward += (forward - smoothedCameraForward) * Mathf::Clamp01(settings.viewSmoothing5 * deltaTime);
    rig->FitByMove(smoothedCameraForward, kTopMargin, kBottomMargin, kLeftMargin, kRightMargin, points);
}

// TryGetGroundY's result decides, so whatever it leaves in y on failure is ignored.
float FollowCamera::GroundYBelow(const Vector3& p) const {
    float y = kNoGround;
    return level->TryGetGroundY(p, y, false) ? y : kNoGround;
}

// The two offsets never add up: a collision outranks a near one. With the defaults a dead player's
// 20 degrees become 30 while colliding and 25 when only close.
float FollowCamera::TiltOnContact(bool alive, float collisionOffset, float nearCollisionOffset) const {
    float tilt = alive ? settings.cameraAngleX : settings.deathCameraAngleX;
    if (rig->Colliding())
        tilt += collisionOffset;
    else if (rig->NearCollision())
        tilt += nearCollisionOffset;
    return tilt;
}

// The six points of the box around s, in the order +Rt, -Rt, +U, -U, +F, -F.
void FollowCamera::AddBox(const Vector3& s, const Frame& fr, float r) {
    // Half the radius sideways and along the road but the full radius up and down: r = 1 gives a
    // box 1 wide, 1 long and 2 high.
    points.push_back(s + fr.rt * (r / 2));
    points.push_back(s - fr.rt * (r / 2));
    points.push_back(s + fr.u * r);
    points.push_back(s - fr.u * r);
    points.push_back(s + fr.f * (r / 2));
    points.push_back(s - fr.f * (r / 2));
}

// The box around the smoothed position s, then the centre c with its own height range.
void FollowCamera::AddBoxAndCentreHeight(const Vector3& s, const Vector3& c, const Frame& fr, float r) {
    points.push_back(s);
    AddBox(s, fr, r);
    // The smoothed position trails a fast player, so the real centre is added to keep him in view
    // as well.
    points.push_back(c);
    points.push_back(c - fr.u * r);
    points.push_back(c + fr.u * r);
}

void FollowCamera::UpdateMode0(float deltaTime) {
    const Settings& cs = settings;
    const Frame fr = BeginFrame(deltaTime, false, 1);
    points.push_back(fr.c);
    points.push_back(fr.s);
    AddBox(fr.s, fr, fr.r);
    const float a0 = fr.player.alive ? cs.cameraAngleX : cs.deathCameraAngleX;
    // This view bypasses Fit: it turns at once and leaves smoothedCameraForward as it was. The
    // side view looks along the world's right, not the road's.
    const Vector3 view = cs.sideView ? Vector3::right() : Quaternion::AngleAxis(a0, fr.rt) * fr.f;
    rig->FitByMove(view, kTopMargin, kBottomMargin, kLeftMargin, kRightMargin, points);
}

// Mode 7 is mode 5 with two changes: being below the centre height tilts too, and the box is kept around the
// smoothed position with the centre's own height range added.
void FollowCamera::UpdateTilted(float deltaTime, bool mode7) {
    const Settings& cs = settings;
    const Frame fr = BeginFrame(deltaTime, true, cs.sideView ? cs.viewRadiusSideMultiplier : 1);
    float angle = TiltOnContact(fr.player.alive, cs.angleXOffsetOnCollide5, cs.angleXOffsetOnNearCollision5);
    // Measured from the road's centre line, not from the ground below. With the default offset and
    // factor of 1, a centre 3 above the road adds 2 degrees; one 0.5 above adds nothing in mode 5
    // and 0.5 in mode 7.
    const float height = fr.c.y - level->RoadCenter().y - cs.angleXOffsetCenterHeight5;
    angle += cs.angleXOffsetHeightFactor5 * (mode7 ? std::abs(height) : std::max(0.0f, height));

    if (mode7) {
        AddBoxAndCentreHeight(fr.s, fr.c, fr, fr.r);
    } else {
        points.push_back(fr.c);
        points.push_back(fr.s);
        AddBox(fr.s, fr, fr.r);
    }
    const Vector3 n = Quaternion::AngleAxis(angle, fr.rt) * fr.f;
    // At the default blend of 0.25 the view is three quarters tilted road direction and one
    // quarter the player's last running direction.
    Fit(cs.sideView ? Vector3::right() : n + (fr.player.lastMoveForward - n) * Mathf::Clamp01(cs.moveForwardBlend5),
        deltaTime);
}

void FollowCamera::UpdateMode10(float deltaTime, bool sideOnGoal, float proximityColliderRadius,
                                float proximityAvoidance, bool colliderSwitchEnabled, float collisionAngleOffset,
                                float nearCollisionAngleOffset) {
    const Settings& cs = settings;
    if (!colliderSwitchEnabled)
        rig->SetColliderSwitchingThreshold(PhysicCameraController::kNoSwitching, -PhysicCameraController::kNoSwitching);
    // A radius of 0 leaves the rig's avoidance setting untouched.
    if (proximityColliderRadius > 0) rig->SetProximityAvoidance(proximityColliderRadius, proximityAvoidance);

    const Frame fr = BeginFrame(deltaTime, true, cs.sideView ? cs.viewRadiusSideMultiplier : 1);
    AddBoxAndCentreHeight(fr.s, fr.c, fr, fr.r);
    if (fr.player.goaled) points.push_back(fr.s + fr.f * cs.forwardDistanceOnGoal10);

    const float tilt = TiltOnContact(fr.player.alive, collisionAngleOffset, nearCollisionAngleOffset);
    // Without ground below h is infinite and the full largest tilt applies.
    const float h = fr.c.y - cs.angleXOffsetCenterHeight5 - GroundYBelow(fr.c);
    const float angle = level->CameraAngleXOffset() + tilt + HeightTilt(cs, h);

    Vector3 target;
    // Choosing by the smoothed direction spares the camera a swing through the road direction to
    // the far side. The angles have opposite signs because the two views are mirrored; a positive
    // angle looks down in both.
    if (sideOnGoal && fr.player.goaled) {
        // A side view across the road, from the side the camera already faces.
        target = Vector3::Dot(fr.rt, smoothedCameraForward) > 0 ? Quaternion::AngleAxis(-angle, fr.f) * fr.rt
                                                                : Quaternion::AngleAxis(angle, fr.f) * -fr.rt;
    } else {
        const Quaternion tiltRotation = Quaternion::AngleAxis(angle, fr.rt);
        // The rotation is applied twice, so an angle of 20 tilts the view by 40 degrees; the side
        // view above and mode 28 apply it once.
        const Vector3 n = tiltRotation * (tiltRotation * fr.f);
        target = n + (fr.player.lastMoveForward - n) * Mathf::Clamp01(cs.moveForwardBlend5);
    }
    Fit(target, deltaTime);
}

void FollowCamera::UpdateMode28(float deltaTime, float proximityColliderRadius, float proximityAvoidance) {
    const Settings& cs = settings;
    rig->SetColliderSwitchingThreshold(PhysicCameraController::kNoSwitching, -PhysicCameraController::kNoSwitching);
    if (proximityColliderRadius > 0) rig->SetProximityAvoidance(proximityColliderRadius, proximityAvoidance);

    const Frame fr = BeginFrame(deltaTime, true, 1);
    // The lift is along the world's vertical, not the road's up, and also enters the height that
    // sets the tilt.
    const Vector3 lift(0, fr.player.viewCenterOffsetY, 0);
    const Vector3 q = fr.s + lift;
    const Vector3 q2 = fr.c + lift;

    // The faster the character, the more of the road around it is kept in view.
    const float r0 =
        fr.r * (cs.velocityRadiusFactorBase28 + fr.player.centerVelocity.magnitude() * cs.velocityRadiusFactor28);
    // Zero means not yet set: the first step takes the full radius instead of growing from
    // nothing.
    if (viewRadiusSmoothed == 0) viewRadiusSmoothed = r0;
    viewRadiusSmoothed += (r0 - viewRadiusSmoothed) * Mathf::Clamp01(cs.radiusSmoothing28 * deltaTime);
    const float scale = level->CameraDistanceScale();
    // Scaling after the smoothing lets a new scale act at once and keeps it out of
    // ViewRadiusSmoothed. A scale of 0 or less counts as none.
    const float r = scale > 0 ? viewRadiusSmoothed * scale : viewRadiusSmoothed;
    AddBoxAndCentreHeight(q, q2, fr, r);

    // Contact with colliders does not change the tilt in this mode.
    const float a0 = fr.player.alive ? cs.cameraAngleX : cs.deathCameraAngleX;
    const float h = q2.y - cs.angleXOffsetCenterHeight5 - GroundYBelow(q2);
    const float angle = level->CameraAngleXOffset() + a0 + HeightTilt(cs, h);
    const Vector3 n = Quaternion::AngleAxis(angle, fr.rt) * fr.f;
    Fit(n + (fr.player.lastMoveForward - n) * Mathf::Clamp01(cs.moveForwardBlend5), deltaTime);
}
