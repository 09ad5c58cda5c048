/*
 * Each physics step turns the drag into a lean and a turn, drives hips, head and arms to that
 * posture, and then aims both feet in the vertical plane of the hips' heading. Collision reports
 * reach OnLand, which leaves ground normals, the last landing depth and a flag for knee or thigh
 * contact for UpdateLegs to read. ManualFixedUpdate therefore ages or clears this contact state
 * only after the legs have used it. The foot goals persist because each new goal is blended into
 * the previous one.
 */
#include "game/Men/ManDefaultCtrl11.h"

#include <cmath>

#include "engine/physics/ArticulationBody.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

HP_REGISTER_COMPONENT(ManDefaultCtrl11);

using engine::ArticulationBody;
using engine::Field;
using engine::Quaternion;
using engine::Vector3;
namespace Mathf = engine::Mathf;

namespace {

constexpr float kEmergencyHipsAngle = 2.617994f; // 150°

Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0, v.z).normalized(); }

} // namespace

void ManDefaultCtrl11::Settings::Fields(engine::FieldVisitor& v) {
    CommonSettings::Fields(v, true);
    Field(v, "tangentTiltControl", tangentTiltControl);
    Field(v, "footGoalUpdateSpeed", footGoalUpdateSpeed);
    Field(v, "pivotSwitchThreshold", pivotSwitchThreshold);
    Field(v, "kick", kick);
    Field(v, "liftZOffset", liftZOffset);
    Field(v, "maxDyInStride", maxDyInStride);
    Field(v, "maxDyInStrideTimeFactor", maxDyInStrideTimeFactor);
    Field(v, "backMovePrevention", backMovePrevention);
    Field(v, "lampFullScale", lampFullScale);
}

void ManDefaultCtrl11::Fields(engine::FieldVisitor& v) {
    ManPivotFoot::Fields(v);
    Field(v, "settings", settings);
    Field(v, "lampRenderer", lampRenderer);
    Field(v, "lampColor", lampColor);
    Field(v, "lampMaxColor", lampMaxColor);
}

void ManDefaultCtrl11::ManualStart(IManLevel* level, const std::vector<engine::MaterialPtr>* materials,
                                   std::optional<Vector3> rgb) {
    StartPivotFoot(level, materials, rgb);
    // The lamp glows on its own copy, so other lamps of the same material stay dark.
    if (lampRenderer && lampRenderer->sharedMaterial()) {
        lampMaterialInstanced_ = std::make_shared<engine::Material>(*lampRenderer->sharedMaterial());
        lampRenderer->setSharedMaterial(lampMaterialInstanced_);
    }
}

// Shows how far the lean has come through its allowed range: with limits of 0 and 40 degrees, a
// lean of 10 gives 0.25 and, at the default full scale, a height of 0.05. The colour does not fade
// along; it switches only at the upper limit.
void ManDefaultCtrl11::UpdateLamp(float leanDeg, bool pressed) {
    if (!lampMaterialInstanced_ || !lampRenderer) return;
    const float c =
        Mathf::Clamp01((leanDeg - settings.tiltXAngleMin) / (settings.tiltXAngleMax - settings.tiltXAngleMin));
    lampMaterialInstanced_->SetColor("_EmissionColor", c >= 1 ? lampMaxColor : lampColor);
    engine::Transform* lamp = lampRenderer->transform();
    const float height = (pressed ? c : 0) * settings.lampFullScale;
    Vector3 p = lamp->localPosition(), s = lamp->localScale();
    p.y = height;
    s.y = height;
    lamp->setLocalPosition(p);
    lamp->setLocalScale(s);
}

void ManDefaultCtrl11::ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                                         const Quaternion& roadPose, const Vector3& roadCenter,
                                         float goalHeightForDeathCheck) {
    BeginStep(deltaTime);
    const bool pressed = pointerDown && Alive();
    UpdateTension(pressed, deltaTime);
    float lean = settings.baseTiltXAngle, turn = 0;
    if (pressed) {
        if (settings.tangentTiltControl) {
            // Adding in tangent space flattens the response to a long drag and keeps the lean
            // below 90 degrees: a base of 15 and a drag term of 30 give atan(0.268 + 0.524), about
            // 38 degrees, where the linear branch gives 45.
            lean = std::atan(std::tan(settings.baseTiltXAngle * Mathf::Deg2Rad) +
                             settings.inputSensitivityY * deltaUp * Mathf::Deg2Rad) *
                   Mathf::Rad2Deg;
            turn = std::atan(-settings.inputSensitivityX * deltaRight * Mathf::Deg2Rad) * Mathf::Rad2Deg;
        } else {
            lean = settings.baseTiltXAngle + settings.inputSensitivityY * deltaUp;
            turn = -settings.inputSensitivityX * deltaRight;
        }
    }
    // The rival's governor takes back part of the lean while it leads.
    lean = settings.tiltXAngleMin + (lean - settings.tiltXAngleMin) * Mathf::Clamp01(tiltMultiplier_);
    // Called before the correction for running backwards, so the lamp shows the lean from the drag
    // without that extra part.
    UpdateLamp(lean, pressed);

    const Vector3 f = Flat(roadPose * Vector3::forward()), r = Flat(roadPose * Vector3::right());
    const Vector3 u = roadPose * Vector3::up();
    const Vector3 m =
        Vector3::ProjectOnPlane(PostureGoal(turn, Vector3::down(), lean, r, f) * Vector3::forward(), u).normalized();

    // Running backwards, lean further into the run.
    if (hips) {
        const float s = Vector3::Dot(m, hips->Body()->velocity());
        // s is negative here, so subtracting adds lean: a speed of -2, a prevention of 5 and full
        // force add 10 degrees. forceFactor_ fades this out as he goes limp, and the clamp below
        // caps the sum.
        if (s < 0) lean -= s * settings.backMovePrevention * forceFactor_;
    }
    lean = Mathf::Clamp(lean, settings.tiltXAngleMin, settings.tiltXAngleMax);

    DriveHipsAndHead(PostureGoal(turn, Vector3::down(), lean, r, f), m, deltaTime);
    if (HasLegs()) UpdateLegs(forceFactor_, deltaTime, m, lean * Mathf::Deg2Rad);
    CheckFall(roadCenter, goalHeightForDeathCheck);
    DriveArms(lean, m, deltaTime);
    HoldPin(deltaTime);

    DecayLandNormals(deltaTime);
    // Cleared after the legs have read it, so a knee or thigh contact must be reported again to
    // keep the standing-up goal.
    nonFootLanded_ = false;
    timeSinceLastLand_ += deltaTime;
    lastMoveForward_ = m;
}

void ManDefaultCtrl11::UpdateLegs(float /*forceFactor*/, float deltaTime, const Vector3& /*moveForward*/,
                                  float hipsAngleGoal) {
    const Vector3 hipsY = Vector3::down();
    const Vector3 hipsZ = Flat(hips->transform()->forward());
    float yL = 0, zL = 0, yR = 0, zR = 0;
    CalcFootYz(yL, zL, *thighL->Body(), *footL.get(), hipsY, hipsZ);
    CalcFootYz(yR, zR, *thighR->Body(), *footR.get(), hipsY, hipsZ);
    const float legLength = LegLength();
    const float cL = MassCenterLead(*thighL.get(), hipsZ), cR = MassCenterLead(*thighR.get(), hipsZ);

    // Signed share of the full lean, 1 at tiltXAngleMax; a backward lean makes it negative and
    // reverses the kick below.
    const float w = std::sin(hipsAngleGoal) / std::sin(settings.tiltXAngleMax * Mathf::Deg2Rad);
    const float a = std::fabs(w);

    // The foot most nearly below the mass centre becomes the pivot, with some hysteresis.
    auto score = [](float y, float z, float c) {
        // Cosine of the angle between straight down and the line to the foot, taken from hip
        // height above or below the mass centre: 0.8 down and 0.6 off scores 0.8, a foot directly
        // below scores 1.
        const float d = std::sqrt(y * y + (z - c) * (z - c));
        return d > 1e-6f ? y / d : 1.0f;
    };
    const float qL = score(yL, zL, cL), qR = score(yR, zR, cR);
    // At full lean and the default 0.3, scores of 1.0 and 0.8 leave the pivot as it was; at half
    // lean the margin is 0.15 and the better foot takes over.
    if (qL > qR + settings.pivotSwitchThreshold * a)
        pivotIsL_ = true;
    else if (qR > qL + settings.pivotSwitchThreshold * a)
        pivotIsL_ = false;

    // Keeps the pivot from reaching far below its last landing depth. At full lean the defaults
    // allow about 0.1 more; upright, dividing by 0.001 allows about 100, so leg length becomes the
    // limit.
    const float depthLimit = std::min(
        lastLandedY_ + (settings.maxDyInStride + settings.maxDyInStrideTimeFactor * timeSinceLastLand_) / (a + 0.001f),
        legLength * settings.maxLegLengthRatio);
    const float stance = legLength * settings.effectiveLegLengthRatio, t = std::tan(hipsAngleGoal);
    const float liftY = stance * settings.liftRatio, liftZ = settings.liftZOffset - stance * settings.liftRatio * t;
    float pivotY = std::min(stance, depthLimit), pivotZ = -stance * t;
    const Vector3& pivotNormal = pivotIsL_ ? landNormalL_ : landNormalR_;
    if (pivotNormal.magnitude() >= settings.landFactorThreshold) {
        // Starts from the measured foot, not the old goal: at half lean, a kick of 1 and a step of
        // 0.02 aim 0.01 behind it.
        pivotZ = (pivotIsL_ ? zL : zR) - w * settings.kick * deltaTime; // push back in proportion to the lean
        lastCase_ = pivotIsL_ ? 10 : 20;
    } else {
        pivotY = stance;
        lastCase_ = pivotIsL_ ? 11 : 21;
    }

    // Upright, soft legs; leaning, hard ones.
    ScaleLegGains(a);

    float newLy = pivotIsL_ ? pivotY : liftY, newLz = pivotIsL_ ? pivotZ : liftZ;
    float newRy = pivotIsL_ ? liftY : pivotY, newRz = pivotIsL_ ? liftZ : pivotZ;
    if (nonFootLanded_) { // down on a knee or a thigh: stand up under the mass centre
        newLy = newRy = stance;
        newLz = cL;
        newRz = cR;
    }

    const bool first = goalLy_ == 0 && goalLz_ == 0 && goalRy_ == 0 && goalRz_ == 0;
    // Four goals of exactly zero mean none was set yet, so the first is taken whole instead of
    // being approached from the hip. Later, the default 32 with a step of 0.02 closes 64 percent
    // of the gap.
    const float k = first ? 1.0f : Mathf::Clamp01(settings.footGoalUpdateSpeed * deltaTime);
    goalLy_ += (newLy - goalLy_) * k;
    goalLz_ += (newLz - goalLz_) * k;
    goalRy_ += (newRy - goalRy_) * k;
    goalRz_ += (newRz - goalRz_) * k;
    // The stored goals themselves are clamped, so the next blend starts from the limited values.
    ClampGoalLength(goalLy_, goalLz_);
    ClampGoalLength(goalRy_, goalRz_);

    DriveLeg(true, goalLy_, goalLz_, hipsY, hipsZ, hipsAngleGoal, kEmergencyHipsAngle, false, deltaTime);
    DriveLeg(false, goalRy_, goalRz_, hipsY, hipsZ, hipsAngleGoal, kEmergencyHipsAngle, false, deltaTime);
}

void ManDefaultCtrl11::OnLand(ArticulationBody* body, const engine::Collision& collision, bool entering,
                              bool isFootCollider) {
    onceLanded_ = true;
    const bool left = lowerLegL && body == lowerLegL->Body();
    const bool right = lowerLegR && body == lowerLegR->Body();
    if ((left || right) && isFootCollider) {
        // Continuing contacts refresh the normal too, because UpdateLegs treats the foot as
        // grounded only while this vector is long enough. The landing depth, timer and sound below
        // belong to the first touch alone.
        const Vector3 normal = collision.contacts.empty() ? Vector3::up() : collision.contacts.front().normal;
        (left ? landNormalL_ : landNormalR_) = normal;
        if (!entering) return;
        if (hips) {
            float y = 0, z = 0;
            CalcFootYz(y, z, *(left ? thighL : thighR)->Body(), *(left ? footL : footR).get(), Vector3::down(),
                       Flat(hips->transform()->forward()));
            lastLandedY_ = y;
        }
        timeSinceLastLand_ = 0;
        PlayFootSound(collision.relativeVelocity.magnitude());
    } else if (left || right || (thighL && body == thighL->Body()) || (thighR && body == thighR->Body())) {
        nonFootLanded_ = true;
    }
}
