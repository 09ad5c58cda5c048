/*
 * Each step turns press and drag into a smoothed posture, drives the body to it, chooses a pivot
 * leg and aims both feet, then spins the wheels in proportion to the lean. OnLand supplies the
 * ground normals and landing time that decide whether the pivot acts as a spring or reaches for
 * the ground, and passes wheel contacts on to the wheel. The press boost is set at the start of a
 * step and decays at its end, so the first pressed step gets it in full. Foot goals are computed
 * afresh each step; the stored copies are only for reading.
 */
#include "game/Men/ManDefaultCtrl25.h"

#include <cmath>

#include "engine/physics/ArticulationBody.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/Level/Blade.h"
#include "game/Level/Owner.h"

HP_REGISTER_COMPONENT(ManDefaultCtrl25);

using engine::ArticulationBody;
using engine::Field;
using engine::Quaternion;
using engine::Vector3;
namespace Mathf = engine::Mathf;

namespace {

Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0, v.z).normalized(); }

// Velocity of a point fixed to a rotating body. The offset is taken from the centre of mass:
// turning at 2 about x, a point 0.5 below it moves at -1 along z on top of the body's own
// velocity.
Vector3 VelocityAt(const ArticulationBody& body, const Vector3& p) {
    return body.velocity() + Vector3::Cross(body.angularVelocity(), p - body.worldCenterOfMass());
}

} // namespace

// These members are inherited from CommonSettings, so this man's defaults are assigned in the
// body; the fields declared in his own Settings get theirs in the header.
ManDefaultCtrl25::Settings::Settings() {
    hipsPid = {800, 80, 40};
    thighPid = {2000, 0, 5};
    shinPid = {2000, 0, 5};
    headPid = {10, 1, 0.5f};
    forearmPid = {100, 10, 5};
    inputSensitivityY = 25;
    baseTiltXAngle = 18;
    tiltXAngleMax = 45;
    minLegLengthRatio = 0.4f;
    forearmOffset = {0.5f, -0.1f, 0.2f};
    forearmOffsetYDrag = {0.4f, 0.7f, 0.1f};
}

void ManDefaultCtrl25::Settings::Fields(engine::FieldVisitor& v) {
    CommonSettings::Fields(v, false);
    Field(v, "sitOnRelease", sitOnRelease);
    Field(v, "kneeAsAncle", kneeAsAncle);
    Field(v, "tiltZSmoothing", tiltZSmoothing);
    Field(v, "kick", kick);
    Field(v, "downhillAdjust", downhillAdjust);
    Field(v, "suspension", suspension);
    Field(v, "suspensionVelocityDecay", suspensionVelocityDecay);
    Field(v, "suspensionVelocityFactor", suspensionVelocityFactor);
    Field(v, "pivotScoreVelocityFactor", pivotScoreVelocityFactor);
    Field(v, "liftZ", liftZ);
    Field(v, "emergencyHipsAngle", emergencyHipsAngle);
    Field(v, "timeRaiseFactor", timeRaiseFactor);
    Field(v, "tiltZAxisBlend", tiltZAxisBlend);
    Field(v, "landAngleBlend", landAngleBlend);
    Field(v, "switchScoreThreshold", switchScoreThreshold);
    Field(v, "footCenterEstimation", footCenterEstimation);
    Field(v, "justDownYOffset", justDownYOffset);
    Field(v, "justDownPidBoost", justDownPidBoost);
    Field(v, "justDownFactorDecay", justDownFactorDecay);
    Field(v, "tyreAccel", tyreAccel);
}

void ManDefaultCtrl25::Fields(engine::FieldVisitor& v) {
    ManPivotFoot::Fields(v);
    Field(v, "settings", settings);
    Field(v, "tyreL", tyreL);
    Field(v, "tyreR", tyreR);
}

void ManDefaultCtrl25::ManualStart(IManLevel* level, const std::vector<engine::MaterialPtr>* materials,
                                   std::optional<Vector3> rgb) {
    StartPivotFoot(level, materials, rgb);
    if (tyreL) tyreL->ManualStart();
    if (tyreR) tyreR->ManualStart();
}

void ManDefaultCtrl25::ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                                         const Quaternion& roadPose, const Vector3& roadCenter,
                                         float goalHeightForDeathCheck) {
    BeginStep(deltaTime);
    // Only the change from up to down sets the boost, so holding lets it decay and releasing ends
    // it at once. prevPointerDown_ must be updated after this test.
    if (!pointerDown)
        justDownFactor_ = 0;
    else if (!prevPointerDown_)
        justDownFactor_ = 1;
    const bool pressed = (pointerDown || settings.sitOnRelease) && Alive();
    UpdateTension(pressed, deltaTime);
    float lean = settings.baseTiltXAngle, turn = 0;
    if (pressed) {
        lean = settings.baseTiltXAngle + settings.inputSensitivityY * deltaUp;
        turn = -settings.inputSensitivityX * deltaRight;
    }
    prevPointerDown_ = pointerDown;
    lean = settings.tiltXAngleMin + (lean - settings.tiltXAngleMin) * Mathf::Clamp01(tiltMultiplier_);
    lean = Mathf::Clamp(lean, settings.tiltXAngleMin, settings.tiltXAngleMax);
    // The default smoothing is so large that the clamp gives 1 and the turn follows at once; a
    // value of 10 with a step of 0.02 would close a fifth of the gap.
    tiltZSmoothed_ += (turn - tiltZSmoothed_) * Mathf::Clamp01(settings.tiltZSmoothing * deltaTime);

    const Vector3 f = Flat(roadPose * Vector3::forward()), r = Flat(roadPose * Vector3::right());
    const Vector3 u = roadPose * Vector3::up();
    // The turn axis leans from the course forward towards down, so a turn also banks into the curve.
    const Vector3 turnAxis = f + (Vector3::down() - f) * Mathf::Clamp01(settings.tiltZAxisBlend);
    const Quaternion goal = PostureGoal(tiltZSmoothed_, turnAxis, lean, r, f);
    const Vector3 m = Vector3::ProjectOnPlane(goal * Vector3::forward(), u).normalized();

    DriveHipsAndHead(goal, m, deltaTime);
    // The legs get the raw pointer state, not `pressed`, which stays true after release with
    // sitOnRelease; that difference is what lets him squat while still tensed.
    if (HasLegs()) UpdateLegs(forceFactor_, deltaTime, m, lean * Mathf::Deg2Rad, pointerDown);
    CheckFall(roadCenter, goalHeightForDeathCheck);
    DriveArms(lean, m, deltaTime);
    HoldPin(deltaTime);

    // Zero at the minimum lean and full at the maximum: with limits of 0 and 45, a lean of 27
    // gives 0.6 of tyreAccel, scaled by the current tension.
    const float a = forceFactor_ * settings.tyreAccel * (lean - settings.tiltXAngleMin) /
                    (settings.tiltXAngleMax - settings.tiltXAngleMin);
    if (tyreL) tyreL->ManualFixedUpdate(deltaTime, -a); // mirrored: its up axis points left
    if (tyreR) tyreR->ManualFixedUpdate(deltaTime, a);

    DecayLandNormals(deltaTime);
    // Advances at twice real time, so the default timeRaiseFactor of 0.1 deepens a grounded
    // pivot's goal by 0.2 for each second since the last landing.
    timeSinceLastLand_ += 2 * deltaTime;
    lastMoveForward_ = m;
    justDownFactor_ *= Mathf::Clamp01(1 - settings.justDownFactorDecay * deltaTime);
}

float ManDefaultCtrl25::PivotScore(const Vector3& foot, float footY, const Vector3& footVelocity,
                                   const Vector3& hipsVelocity, const Vector3& hipsZ) const {
    const Vector3 mc = MassCenter();
    float distance = 0;
    if (!settings.footCenterEstimation) {
        // Adds the squared horizontal offset from the mass centre to the squared shortfall of the
        // foot's depth from full leg length, so a bent leg scores worse than a straight one.
        const float dx = foot.x - mc.x, dz = foot.z - mc.z, dy = LegLength() - footY;
        distance = dx * dx + dz * dz + dy * dy;
    } else {
        // The support centre: below or above the mass centre on the plane through the lower foot.
        const Vector3 n = (landNormalL_ + landNormalR_ + Vector3(0, 0.01f, 0)).normalized();
        const float t = std::min(Vector3::Dot(n, footL->position()), Vector3::Dot(n, footR->position()));
        // Moves vertically from the mass centre until the point lies on the plane. On level ground
        // with the mass centre at height 1 and the lower foot at 0.1, c is at 0.1; a vertical
        // plane has no such point, so the mass centre's height is kept.
        const Vector3 c(mc.x, n.y != 0 ? mc.y - (Vector3::Dot(n, mc) - t) / n.y : mc.y, mc.z);
        distance = (foot - c).sqrMagnitude();
    }
    // A foot moving backwards relative to the hips lowers its score and is favoured as pivot: at
    // 0.5 backwards and a factor of 1, the score drops by 0.5.
    return distance + settings.pivotScoreVelocityFactor * Vector3::Dot(hipsZ, footVelocity - hipsVelocity);
}

void ManDefaultCtrl25::UpdateLegs(float /*forceFactor*/, float deltaTime, const Vector3& /*moveForward*/,
                                  float hipsAngleGoal, bool pointerDown) {
    // The press boost can stiffen the legs even when he is upright. A lean of 20 degrees with a
    // maximum of 45 gives 0.48; a full boost of 0.3 raises it to 0.78, and the sum stops at 1.
    const float g =
        Mathf::Clamp01(justDownFactor_ * settings.justDownPidBoost +
                       std::fabs(std::sin(hipsAngleGoal) / std::sin(settings.tiltXAngleMax * Mathf::Deg2Rad)));
    ScaleLegGains(g);

    const Vector3 hipsY = Vector3::down();
    const Vector3 hipsZ = Flat(hips->transform()->forward());
    float yL = 0, zL = 0, yR = 0, zR = 0;
    CalcFootYz(yL, zL, *thighL->Body(), *footL.get(), hipsY, hipsZ);
    CalcFootYz(yR, zR, *thighR->Body(), *footR.get(), hipsY, hipsZ);
    const float legLength = LegLength();
    const float cL = MassCenterLead(*thighL.get(), hipsZ), cR = MassCenterLead(*thighR.get(), hipsZ);
    const Vector3 hipsVelocity = hips->Body()->velocity();
    const Vector3 footVelocityL = VelocityAt(*lowerLegL->Body(), footL->position());
    const Vector3 footVelocityR = VelocityAt(*lowerLegR->Body(), footR->position());

    const float scoreL = PivotScore(footL->position(), yL, footVelocityL, hipsVelocity, hipsZ);
    const float scoreR = PivotScore(footR->position(), yR, footVelocityR, hipsVelocity, hipsZ);
    // The current pivot keeps its role on a tie and until the other foot is better by more than
    // the threshold.
    if (pivotIsL_ && scoreL > scoreR + settings.switchScoreThreshold)
        pivotIsL_ = false;
    else if (!pivotIsL_ && scoreR > scoreL + settings.switchScoreThreshold)
        pivotIsL_ = true;

    // Running fast, the suspension gives.
    const float e = std::exp(-settings.suspensionVelocityDecay * std::max(Vector3::Dot(hipsZ, hipsVelocity), 0.0f));
    const float stance = legLength * settings.effectiveLegLengthRatio;
    const float minDepth = legLength * settings.minLegLengthRatio;

    const float pivotF = pivotIsL_ ? yL : yR, pivotZF = pivotIsL_ ? zL : zR, pivotLead = pivotIsL_ ? cL : cR;
    const float liftLead = pivotIsL_ ? cR : cL;
    float liftY = stance * settings.liftRatio, liftZ = liftLead + g * settings.liftZ;
    float pivotY = 0, pivotZ = 0;
    const Vector3& pivotNormal = pivotIsL_ ? landNormalL_ : landNormalR_;
    if (pivotNormal.magnitude() >= settings.landFactorThreshold) {
        const ManPart& thigh = pivotIsL_ ? *thighL.get() : *thighR.get();
        const Vector3 hipVelocity = VelocityAt(*hips->Body(), AnchorPosition(*thigh.Body()));
        // The spring term grows with the square of the compression: at stance 1, depth 0.8,
        // suspension 1 and standing still, the goal is 0.84; at a forward speed of 2 the default
        // decay cuts the added 0.04 to about 0.015. With the negative default factor, the velocity
        // term shortens the leg when the hip moves away from the ground and is zero when it sinks,
        // which damps the rebound.
        pivotY =
            pivotF + (stance - pivotF) * (stance - pivotF) * settings.suspension * e / stance +
            std::min(settings.suspensionVelocityFactor * Vector3::Dot(hipVelocity, pivotNormal) * deltaTime, 0.0f) +
            settings.timeRaiseFactor * timeSinceLastLand_;
        // The kick, not the lean, is what drives him: held back by the governor, he kicks that much softer.
        const float push = settings.kick * Mathf::Clamp01(tiltMultiplier_) * deltaTime;
        if (!settings.downhillAdjust) {
            pivotZ = pivotZF - push;
        } else {
            // Downhill, the push follows the slope: with s falling 0.6 and advancing 0.8 along
            // hipsZ, a push of 0.5 goes 0.3 deeper and 0.4 back. Uphill it stays fully horizontal.
            const Vector3 s = Vector3::ProjectOnPlane(hips->transform()->forward(), pivotNormal).normalized();
            pivotY += push * std::max(-s.y, 0.0f);
            pivotZ = pivotZF - push * (s.y <= 0 ? Vector3::Dot(hipsZ, s) : 1.0f);
        }
        lastCase_ = pivotIsL_ ? 10 : 20;
    } else {
        // A blend of 0 reaches straight down below the mass centre; a blend of 1 slants the leg
        // back by the whole lean, so 30 degrees at stance 1 gives depth 0.87 and 0.5 behind.
        const float beta = Mathf::Clamp01(settings.landAngleBlend) * hipsAngleGoal;
        pivotY = stance * std::cos(beta);
        pivotZ = pivotLead - stance * std::sin(beta);
        lastCase_ = pivotIsL_ ? 11 : 21;
    }

    if (pointerDown || !settings.sitOnRelease) {
        pivotY += justDownFactor_ * settings.justDownYOffset;
        liftY += justDownFactor_ * settings.justDownYOffset;
    } else { // released with sitOnRelease: squat
        // Replaces the goals worked out above for both legs, whether the pivot is grounded or not.
        pivotY = liftY = minDepth;
        const float back = std::sin(hipsAngleGoal) * stance * settings.liftRatio;
        pivotZ = pivotLead - back;
        liftZ = liftLead - back;
    }

    engine::Vector2 left(pivotIsL_ ? pivotY : liftY, pivotIsL_ ? pivotZ : liftZ);
    engine::Vector2 right(pivotIsL_ ? liftY : pivotY, pivotIsL_ ? liftZ : pivotZ);
    for (engine::Vector2* goal : {&left, &right}) {
        // x is the depth and y the forward offset. The depth is raised first because the spring's
        // velocity term can pull it far up, even above the hip; the length clamp then works on the
        // corrected pair.
        goal->x = std::max(goal->x, minDepth);
        ClampGoalLength(goal->x, goal->y);
    }
    goalL_ = left;
    goalR_ = right;
    const float emergency = settings.emergencyHipsAngle * Mathf::Deg2Rad;
    DriveLeg(true, left.x, left.y, hipsY, hipsZ, hipsAngleGoal, emergency, settings.kneeAsAncle, deltaTime);
    DriveLeg(false, right.x, right.y, hipsY, hipsZ, hipsAngleGoal, emergency, settings.kneeAsAncle, deltaTime);
}

void ManDefaultCtrl25::OnLand(ArticulationBody* body, const engine::Collision& collision, bool entering,
                              bool /*isFootCollider*/) {
    onceLanded_ = true;
    const bool left = lowerLegL && body == lowerLegL->Body();
    const bool right = lowerLegR && body == lowerLegR->Body();
    if (!left && !right) return;
    // Any collider of a lower leg counts as a landing, wheels included, and only the first contact
    // is used. Without contacts the ground is taken as level and no wheel is involved.
    const engine::ContactPoint* contact = collision.contacts.empty() ? nullptr : &collision.contacts.front();
    (left ? landNormalL_ : landNormalR_) = contact ? contact->normal : Vector3::up();
    Tyre* tyre = contact ? GetOwner<Tyre>(contact->thisCollider) : nullptr;
    if (entering) {
        timeSinceLastLand_ = 0;
        if (tyre)
            PlayTyreSound(collision.relativeVelocity.magnitude());
        else
            PlayFootSound(collision.relativeVelocity.magnitude());
    }
    // Runs for continuing contacts as well as new ones, so the wheel keeps acting while it rolls,
    // but only for the wheel assigned to this leg.
    if (tyre && tyre == (left ? tyreL : tyreR).get()) tyre->Drive(*body, contact->point);
}

void ManDefaultCtrl25::OnHitBladeTrigger(ManPart* part, Blade* blade) {
    if (!part || !blade || !part->Body()) return;
    // The plane contains both the blade's edge and the part's direction of travel, so the cut runs
    // the way the part moves across the edge.
    const Vector3 n = Vector3::Cross(blade->EdgeVector(), part->Body()->velocity()).normalized();
    if (!part->Cut(engine::Plane(n, blade->EdgeCenter()), true)) return;
    // Losing the hips or a thigh kills him; a cut through another part only plays the break sound.
    if (part == hips.get() || part == thighL.get() || part == thighR.get())
        Die(CauseOfDeath::OtherBlade);
    else
        PlaySe(Se::Break, part->Body()->worldCenterOfMass(), LevelVibration::None);
}
