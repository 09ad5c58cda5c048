/*
 * Steers a legged character with PID torques and leg goals scaled by one tension value, and
 * decides which injuries kill it. StartPivotFoot has to come first, because it creates the
 * controllers, the adjustable leg gains and the leg length that the other methods rely on. In a
 * step, UpdateTension sets forceFactor_, which DriveHipsAndHead and DriveLeg then apply, while
 * ScaleLegGains adjusts the gains of the legs. Ground and blade hits go to the limb's Damage or
 * Cut, and only a cut that really starts has consequences here.
 */
#include "game/Men/ManPivotFoot.h"

#include <cmath>
#include <stdexcept>

#include "engine/physics/ArticulationBody.h"
#include "engine/scene/GameObject.h"
#include "game/Level/Blade.h"
#include "game/Level/Owner.h"
#include "game/Level/Player.h"

using engine::Field;
using engine::Quaternion;
using engine::Vector3;
namespace Mathf = engine::Mathf;

// gainsRequired is passed on for the PID entries alone.
void ManPivotFoot::CommonSettings::Fields(engine::FieldVisitor& v, bool gainsRequired) {
    Field(v, "autoControl", autoControl);
    PidField(v, "hipsPid", hipsPid, gainsRequired);
    PidField(v, "thighPid", thighPid, gainsRequired);
    PidField(v, "shinPid", shinPid, gainsRequired);
    PidField(v, "headPid", headPid, gainsRequired);
    PidField(v, "forearmPid", forearmPid, gainsRequired);
    Field(v, "effortDistance", effortDistance);
    Field(v, "inputSensitivityX", inputSensitivityX);
    Field(v, "inputSensitivityY", inputSensitivityY);
    Field(v, "baseTiltXAngle", baseTiltXAngle);
    Field(v, "tiltXAngleMin", tiltXAngleMin);
    Field(v, "tiltXAngleMax", tiltXAngleMax);
    Field(v, "effectiveLegLengthRatio", effectiveLegLengthRatio);
    Field(v, "maxLegLengthRatio", maxLegLengthRatio);
    Field(v, "minLegLengthRatio", minLegLengthRatio);
    Field(v, "landFactorDecay", landFactorDecay);
    Field(v, "relaxSpeed", relaxSpeed);
    Field(v, "tenseSpeed", tenseSpeed);
    Field(v, "liftRatio", liftRatio);
    Field(v, "landFactorThreshold", landFactorThreshold);
    Field(v, "forearmOffset", forearmOffset);
    Field(v, "forearmOffsetYDrag", forearmOffsetYDrag);
}

void ManPivotFoot::StartPivotFoot(IManLevel* level, const std::vector<engine::MaterialPtr>* materials,
                                  std::optional<Vector3> rgb) {
    CheckLimbs();
    CommonSettings& s = Common();
    // Written as a negated comparison so that a NaN limit is rejected as well.
    if (!(s.tiltXAngleMax > s.tiltXAngleMin))
        throw std::runtime_error(gameObject()->name() + ": tiltXAngleMax must exceed tiltXAngleMin");
    StartCharacter(level, materials, rgb);

    // Own copies: their kp and ki are rewritten every step from the configured ones.
    thighPidSettings_ = std::make_unique<Pelmo::PidSettings>(s.thighPid);
    shinPidSettings_ = std::make_unique<Pelmo::PidSettings>(s.shinPid);
    // Thighs and shins get the private copies, while hips, head and forearms use the configured
    // settings directly.
    BuildControllers(s.hipsPid, *thighPidSettings_, *shinPidSettings_, s.headPid, s.forearmPid);

    forceFactor_ = 0;
    landNormalL_ = landNormalR_ = Vector3();
    energy_ = CalcEnergy();
    MeasureLegs();
    // Needs MeasureLegs first. A zero length would shrink both limits in ClampGoalLength to zero.
    if (!(LegLength() > 0)) throw std::runtime_error(gameObject()->name() + ": the legs have no length");

    StartLimbs();
}

void ManPivotFoot::BeginStep(float deltaTime) {
    UpdateMassCenter();
    FixedUpdateLimbs(deltaTime);
    GuardEnergy(1e10f); // only a true solver blow-up trips it
}

// Tension ramps between 0 and 1 at separate speeds: a tenseSpeed of 4 at a step of 0.02 adds 0.08,
// so full tension takes 13 steps. The controllers are reset on the first pressed step only, so
// that error stored before it does not cause a jerk.
void ManPivotFoot::UpdateTension(bool pressed, float deltaTime) {
    const CommonSettings& s = Common();
    if (pressed) {
        forceFactor_ = Mathf::Clamp01(forceFactor_ + s.tenseSpeed * deltaTime);
        if (!prevUnderControl_) ResetControllers();
    } else {
        forceFactor_ = Mathf::Clamp01(forceFactor_ - s.relaxSpeed * deltaTime);
    }
    prevUnderControl_ = pressed;
}

// Read from right to left: face along f, then lean about r, then turn about turnAxis.
Quaternion ManPivotFoot::PostureGoal(float turnDeg, const Vector3& turnAxis, float leanDeg, const Vector3& r,
                                     const Vector3& f) {
    return Quaternion::AngleAxis(turnDeg, turnAxis) * Quaternion::AngleAxis(leanDeg, r) *
           Quaternion::LookRotation(f, Vector3::up());
}

// At zero tension the controllers still advance but the torque vanishes, leaving the body limp.
// The head aims along moveForward with world up and so does not share the lean in the hips' goal.
void ManPivotFoot::DriveHipsAndHead(const Quaternion& goal, const Vector3& moveForward, float deltaTime) {
    if (hips)
        hips->Body()->AddTorque(hipsPid_->Update(hips->transform()->rotation(), goal, deltaTime, 1) * forceFactor_);
    if (head)
        head->Body()->AddTorque(headPid_->Update(head->transform()->rotation(),
                                                 Quaternion::LookRotation(moveForward, Vector3::up()), deltaTime, 1) *
                                forceFactor_);
}

void ManPivotFoot::CheckFall(const Vector3& roadCenter, float goalHeightForDeathCheck) {
    if (!hips) return;
    const float h = hips->transform()->position().y;
    // Both limits must be passed, so a goal far below the road does not turn a descent into a
    // fall: with the road at 0 and a goal height of -20, -15 survives and -21 dies.
    if (h < roadCenter.y - 10 && h < goalHeightForDeathCheck) Die(CauseOfDeath::Fall);
}

void ManPivotFoot::DriveArms(float leanDeg, const Vector3& m, float deltaTime) {
    const CommonSettings& s = Common();
    // Blend from the base lean (0) to the maximum (1): base 10, maximum 30 and lean 20 give 0.5.
    // It is not clamped, so leaning back past the base extrapolates. The test avoids a division by
    // zero.
    const float w =
        s.tiltXAngleMax > s.baseTiltXAngle ? (leanDeg - s.baseTiltXAngle) / (s.tiltXAngleMax - s.baseTiltXAngle) : 0.0f;
    const Vector3 o = s.forearmOffset + (s.forearmOffsetYDrag - s.forearmOffset) * w;
    PullArms(Vector3::Cross(Vector3::up(), m), Vector3::up(), m, o, deltaTime);
}

void ManPivotFoot::DecayLandNormals(float deltaTime) {
    // A decay of 5 at a step of 0.02 keeps 0.9 of each normal. Without the clamp a long step would
    // turn the factor negative and flip them.
    const float k = Mathf::Clamp01(1 - Common().landFactorDecay * deltaTime);
    landNormalL_ = landNormalL_ * k;
    landNormalR_ = landNormalR_ * k;
}

// Positive when the mass centre is ahead of the thigh's joint along hipsZ; a distance if hipsZ has
// unit length.
float ManPivotFoot::MassCenterLead(const ManPart& thigh, const Vector3& hipsZ) const {
    return Vector3::Dot(hipsZ, MassCenter() - AnchorPosition(*thigh.Body()));
}

// Starts from the configured gains each time, so factors do not compound over steps. The
// derivative gain is left alone.
void ManPivotFoot::ScaleLegGains(float factor) {
    const CommonSettings& s = Common();
    thighPidSettings_->kp = s.thighPid.kp * factor;
    thighPidSettings_->ki = s.thighPid.ki * factor;
    shinPidSettings_->kp = s.shinPid.kp * factor;
    shinPidSettings_->ki = s.shinPid.ki * factor;
}

void ManPivotFoot::ClampGoalLength(float& y, float& z) const {
    const CommonSettings& s = Common();
    const float length = std::sqrt(y * y + z * z);
    const float lo = LegLength() * s.minLegLengthRatio, hi = LegLength() * s.maxLegLengthRatio;
    // Such a short vector has no usable direction, and dividing by its length would blow up.
    if (length <= 1e-5f) {
        y = lo; // straight down at the shortest reach
        z = 0;
        return;
    }
    // Scales both parts alike to keep the direction: with limits 1 and 1.8, (3, 4) of length 5
    // becomes (1.08, 1.44).
    const float k = Mathf::Clamp(length, lo, hi) / length;
    y *= k;
    z *= k;
}

// Picks the joints and controllers of one side; both legs share the same measured lengths. Hips,
// thighs and lower legs are dereferenced unchecked, so they must exist.
void ManPivotFoot::DriveLeg(bool left, float y, float z, const Vector3& hipsY, const Vector3& hipsZ,
                            float hipsAngleGoal, float emergencyHipsAngle, bool kneeAsAncle, float deltaTime) {
    ManPart& thigh = left ? *thighL.get() : *thighR.get();
    ManPart& lowerLeg = left ? *lowerLegL.get() : *lowerLegR.get();
    UpdateLeg(y, z, LegLength(), thighLength_, shinLength_, *lowerLeg.Body(), *thigh.Body(), *hips->Body(),
              *hips->transform(), forceFactor_, deltaTime, hipsY, hipsZ, left ? *shinLPid_ : *shinRPid_,
              left ? *thighLPid_ : *thighRPid_, hipsAngleGoal, Common().effortDistance, emergencyHipsAngle,
              kneeAsAncle);
}

void ManPivotFoot::OnHitGround(ManPart* part, const Vector3& dv, const Vector3& contactPoint,
                               const Vector3& contactNormal) {
    // Lower legs take no damage from the ground, as they are what the character lands on.
    if (!part || part == lowerLegL.get() || part == lowerLegR.get()) return;
    if (!part->Damage(dv, contactPoint, contactNormal)) return;
    // Damage returned true, so a cut has been ordered, though the split comes later. Losing part
    // of the hips or a thigh is fatal at once; another limb gives a sound, with vibration just for
    // the level's own character.
    if (part == hips.get() || part == thighL.get() || part == thighR.get())
        Die(CauseOfDeath::Crash);
    else
        PlaySe(Se::Break, contactPoint, Level() && Level()->IsMine(this) ? LevelVibration::Weak : LevelVibration::None);
}

void ManPivotFoot::OnHitBlade(ManPart* part, Blade* blade, const Vector3& contactPoint, const Vector3& contactNormal) {
    if (!part || !blade) return;
    // This plane contains both the blade's edge and the contact normal, so the cut goes straight
    // in along the edge. Unlike ground hits, blades cut lower legs too.
    const Vector3 n = Vector3::Cross(blade->EdgeVector(), contactNormal).normalized();
    if (!part->Cut(engine::Plane(n, contactPoint), false)) return;
    // A blade that belongs to a Player counts as MyBlade, any other as OtherBlade.
    if (part == hips.get() || part == thighL.get() || part == thighR.get())
        Die(GetOwner<Player>(blade) ? CauseOfDeath::MyBlade : CauseOfDeath::OtherBlade);
    else
        PlaySe(Se::Break, contactPoint, LevelVibration::None);
}
