/*
 * Walks a figure from pointer input: the input sets a posture goal for the hips, while the feet
 * are led around a capsule-shaped loop below the hip joints. ManualStart has to run first, as it
 * builds the controllers and measures the legs. In a fixed step, ManualFixedUpdate sets the muscle
 * force and calls UpdateLegs, which turns each foot's position into a phase, advances it and
 * drives the leg towards the matching point. OnLand feeds collisions in: its landed flags last
 * until the next UpdateLegs, its landing factors fade.
 */
#include "game/Men/ManDefault.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "framework/math/MathUtility.h"
#include "framework/physics/ArticulationBodyUtility.h"

HP_REGISTER_COMPONENT(ManDefault);

using engine::ArticulationBody;
using engine::Field;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
namespace Mathf = engine::Mathf;

namespace {

// Stride-loop measures for the current lean.
struct StrideLoop {
    float radius, centerY, length, perimeter, groundHalfPhase;
};

Vector3 VelocityAt(const ArticulationBody& body, const Vector3& p) {
    return body.velocity() + Vector3::Cross(body.angularVelocity(), p - body.worldCenterOfMass());
}

} // namespace

void ManDefault::Settings::Fields(engine::FieldVisitor& v) {
    PidField(v, "hipsPid", hipsPid);
    PidField(v, "thighPid", thighPid);
    PidField(v, "shinPid", shinPid);
    PidField(v, "headPid", headPid);
    PidField(v, "assistThrustPid", assistThrustPid);
    PidField(v, "forearmPid", forearmPid);
    Field(v, "effortDistance", effortDistance);
    Field(v, "tiltX", tiltX);
    Field(v, "baseTiltXAngle", baseTiltXAngle);
    Field(v, "tiltZ", tiltZ);
    Field(v, "strideRadiusRatioMin", strideRadiusRatioMin);
    Field(v, "strideRadiusRatioMax", strideRadiusRatioMax);
    Field(v, "effectiveLegLengthRatio", effectiveLegLengthRatio);
    Field(v, "tiltCycleSpeedFactor", tiltCycleSpeedFactor);
    Field(v, "baseCycleSpeed", baseCycleSpeed);
    Field(v, "cycleDelay", cycleDelay);
    Field(v, "landFactorDecay", landFactorDecay);
    Field(v, "relaxSpeed", relaxSpeed);
    Field(v, "tenseSpeed", tenseSpeed);
    Field(v, "driveFactor", driveFactor);
    Field(v, "cycleSpeedUpdate", cycleSpeedUpdate);
    Field(v, "assistThrustTargetSpeed", assistThrustTargetSpeed);
    Field(v, "assistThrustAdaptation", assistThrustAdaptation);
    Field(v, "forearmOffset", forearmOffset);
    Field(v, "cruiseDrag", cruiseDrag);
}

void ManDefault::Fields(engine::FieldVisitor& v) {
    ManBiped::Fields(v);
    Field(v, "settings", settings);
}

void ManDefault::ManualStart(IManLevel* level, const std::vector<engine::MaterialPtr>* materials,
                             std::optional<Vector3> rgb) {
    // Comes first because the calls below dereference limbs, bodies and feet without a test.
    CheckLimbs();
    StartCharacter(level, materials, rgb);

    BuildControllers(settings.hipsPid, settings.thighPid, settings.shinPid, settings.headPid, settings.forearmPid);
    assistThrustPid_ = std::make_unique<Pelmo::PidController3>(settings.assistThrustPid);

    forceFactor_ = landFactorL_ = landFactorR_ = 0;
    energy_ = CalcEnergy();
    MeasureLegs();

    // The stride loop must fit below the hip for every lean, upright and at 90°.
    const float legLength = thighLength_ + shinLength_, e = settings.effectiveLegLengthRatio;
    // Testing the two extreme ratios covers the leans between them: in room² - centerY² the
    // squared ratio cancels, which leaves a term linear in it. For a leg of 1, e = 0.9 and ratio
    // 0.2, centerY is 0.7 and room 0.75, which fits; e = 1.1 gives 0.9 and 0.85, which throws.
    for (float ratio : {settings.strideRadiusRatioMin, settings.strideRadiusRatioMax}) {
        const float radius = legLength * ratio, centerY = legLength * e - radius;
        const float room = legLength * (e + 1) / 2 - radius;
        if (!(legLength > 0) || room * room < centerY * centerY)
            throw std::runtime_error("ManDefault '" + gameObject()->name() +
                                     "': the stride loop does not fit below the hip (strideRadiusRatio " +
                                     std::to_string(ratio) + ", effectiveLegLengthRatio " + std::to_string(e) + ")");
    }

    StartLimbs();
}

void ManDefault::ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                                   const Quaternion& roadPose, const Vector3& roadCenter,
                                   float goalHeightForDeathCheck) {
    UpdateMassCenter();
    const bool alive = Alive();
    FixedUpdateLimbs(deltaTime);
    landFactorL_ = Mathf::Clamp01(landFactorL_ - settings.landFactorDecay * deltaTime);
    landFactorR_ = Mathf::Clamp01(landFactorR_ - settings.landFactorDecay * deltaTime);

    GuardEnergy(1000);

    const bool pressed = alive && pointerDown;
    float bank = 0, lean = settings.baseTiltXAngle;
    if (pressed) {
        // The force builds up instead of switching on: with tenseSpeed 4 and a step of 0.02 s it
        // gains 0.08 a step and is full after 13. At 0 the posture torques, assist thrust and arm
        // pulls vanish.
        forceFactor_ = Mathf::Clamp01(forceFactor_ + settings.tenseSpeed * deltaTime);
        if (!prevPointerDown_) {
            // A fresh press starts the controllers anew, because they kept updating while the
            // pointer was up.
            ResetControllers();
            assistThrustPid_->Reset();
        }
        bank = -settings.tiltZ * deltaRight;
        lean = settings.baseTiltXAngle + settings.tiltX * deltaUp;
    } else {
        forceFactor_ = Mathf::Clamp01(forceFactor_ - settings.relaxSpeed * deltaTime);
    }
    prevPointerDown_ = pressed;

    Vector3 f = roadPose * Vector3::forward(), r = roadPose * Vector3::right();
    const Vector3 u = roadPose * Vector3::up();
    Vector3 m = f;
    if (hips) {
        f = f.normalized();
        r = r.normalized();
        const Quaternion base = Quaternion::LookRotation(f, Vector3::up());
        // The factors apply from right to left: face along the road, lean about its right axis,
        // then bank. The bank axis is about one third forward and two thirds down, so on a level
        // road sideways input turns the figure more than it rolls it.
        const Quaternion goal =
            Quaternion::AngleAxis(bank, f + (Vector3::down() - f) * 0.666f) * Quaternion::AngleAxis(lean, r) * base;
        hips->Body()->AddTorque(hipsPid_->Update(hips->transform()->rotation(), goal, deltaTime, 1) * forceFactor_);
        m = Vector3::ProjectOnPlane(goal * Vector3::forward(), u).normalized();
    }
    if (head)
        head->Body()->AddTorque(headPid_->Update(head->transform()->rotation(), Quaternion::identity(), deltaTime, 1) *
                                forceFactor_);

    const Vector3 hipsY = Vector3::down();
    Vector3 hipsZ;
    float tiltAngleX = 0;
    if (hips) {
        const Vector3 hipsForward = hips->transform()->forward();
        hipsZ = LegForward();
        // LegForward is zero when the hips' right axis is vertical; the test below then leaves the
        // angle at 0 instead of dividing by zero.
        const float lengths = hipsZ.magnitude() * hipsForward.magnitude();
        if (lengths >= 1e-15f)
            tiltAngleX =
                std::acos(Mathf::Clamp(Vector3::Dot(hipsZ, hipsForward) / lengths, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // Leaning speeds the cycle up: with a base of 2, a factor of 1 and a tilt of 30° the speed is
    // (0.5 + 1) * 2 = 3 cycles per second.
    if (hips && thighL && thighR && lowerLegL && lowerLegR)
        UpdateLegs(deltaTime, hipsY, hipsZ,
                   (std::sin(tiltAngleX * Mathf::Deg2Rad) * settings.tiltCycleSpeedFactor + 1) *
                       settings.baseCycleSpeed,
                   tiltAngleX);

    HoldPin(deltaTime);
    PushAssist(*assistThrustPid_, assistTargetVelocity_, m, pressed, settings.assistThrustTargetSpeed,
               settings.assistThrustAdaptation, deltaTime);
    if (hips) {
        const float h = hips->transform()->position().y;
        // With the road at height 0, hips at -15 mean death only if the goal height is above that;
        // below -40 they mean it regardless.
        if (h < roadCenter.y - 40 || (h < roadCenter.y - 10 && h < goalHeightForDeathCheck)) Die(CauseOfDeath::Fall);
    }
    PullArms(r, u, f, settings.forearmOffset, deltaTime);
    lastMoveForward_ = m;
}

void ManDefault::UpdateLegs(float deltaTime, const Vector3& hipsY, const Vector3& hipsZ, float speed,
                            float tiltAngleX) {
    const float l0 = thighLength_, l1 = shinLength_, legLength = l0 + l1, e = settings.effectiveLegLengthRatio;
    const float k = std::min(std::fabs(tiltAngleX) / 90, 1.0f);
    StrideLoop loop{};
    loop.radius = legLength *
                  (settings.strideRadiusRatioMin + (settings.strideRadiusRatioMax - settings.strideRadiusRatioMin) * k);
    // The loop's lowest point stays legLength * e below the hip whatever the radius, so a lean
    // changes the stride but not that depth.
    loop.centerY = legLength * e - loop.radius;
    loop.length = Pelmo::MathUtility::CalcCapsuleLengthInCircle(legLength * (e + 1) / 2, loop.radius, loop.centerY);
    const float straight = loop.length - 2 * loop.radius;
    loop.perimeter = 2 * Mathf::PI * loop.radius + 2 * straight;
    // Phase 0 is the middle of the lower straight, so a foot is over the ground segment while its
    // phase is within this value on either side.
    loop.groundHalfPhase = straight / 2 / loop.perimeter;

    const float phaseL = CalcCycle(*thighL->Body(), *footL.get(), hipsY, hipsZ, loop.radius, loop.length, loop.centerY);
    const float phaseR = CalcCycle(*thighR->Body(), *footR.get(), hipsY, hipsZ, loop.radius, loop.length, loop.centerY);

    const float w = Mathf::Clamp01(settings.cycleSpeedUpdate * deltaTime);
    // prevCycleL_ holds the goal set last step, not the phase measured then, so this smoothed rate
    // tells how far the foot ran past that goal or fell short of it. `deltaTime` must not be zero.
    cycleSpeedL_ += (NormalizeCycle(phaseL - prevCycleL_) / deltaTime - cycleSpeedL_) * w;
    cycleSpeedR_ += (NormalizeCycle(phaseR - prevCycleR_) / deltaTime - cycleSpeedR_) * w;

    // The leg that trails by less than cycleDelay is held and the other hurried; a leg in the air is
    // hurried to the ground; with no foot down the cycle stops once a phase reaches the ground segment.
    const float d = NormalizeCycle(phaseR - phaseL), c = settings.cycleDelay, kk = 1 / c - 1;
    const float q = loop.groundHalfPhase;
    const float g = (std::fabs(phaseL) <= q || std::fabs(phaseR) <= q) ? 0.0f : 1.0f;
    const bool rightLeads = 0 < d && d < c, leftLeads = -c < d && d < 0;
    float fL = 1, fR = 1;
    if (landedL_ && landedR_) {
        if (rightLeads)
            fL = -kk, fR = kk;
        else if (leftLeads)
            fL = kk, fR = -kk;
    } else if (landedL_) {
        fL = 1;
        fR = leftLeads ? -kk : kk;
    } else if (landedR_) {
        fL = rightLeads ? -kk : kk;
        fR = 1;
    } else {
        if (rightLeads)
            fL = -kk, fR = g;
        else if (leftLeads)
            fL = g, fR = -kk;
        else
            fL = fR = g;
    }
    // The max keeps a goal from falling behind the measured phase, so a negative factor usually
    // holds the leg where it is instead of swinging it back.
    float goalL = phaseL + std::max(fL * speed - cycleSpeedL_, 0.0f) * deltaTime;
    float goalR = phaseR + std::max(fR * speed - cycleSpeedR_, 0.0f) * deltaTime;
    goalL -= std::floor(goalL + 0.5f);
    goalR -= std::floor(goalR + 0.5f);

    struct Leg {
        ManPart* thigh;
        ManPart* lowerLeg;
        Pelmo::PidController1* thighPid;
        Pelmo::PidController1* shinPid;
        float goal;
    };
    for (const Leg& leg : {Leg{thighL.get(), lowerLegL.get(), thighLPid_.get(), shinLPid_.get(), goalL},
                           Leg{thighR.get(), lowerLegR.get(), thighRPid_.get(), shinRPid_.get(), goalR}}) {
        float y = 0, z = 0;
        CalcPointOnCapsule(y, z, leg.goal, loop.radius, loop.length, loop.centerY);
        DriveLeg(y, z, legLength, l0, l1, *leg.lowerLeg->Body(), *leg.thigh->Body(), leg.thigh->transform()->right(),
                 hips->transform()->right(), hipsY, hipsZ, settings.effortDistance, *leg.shinPid, *leg.thighPid,
                 deltaTime, forceFactor_);
    }
    if (lowerLegL && footL) Drive(*lowerLegL->Body(), footL->position(), groundNormalL_, landFactorL_);
    if (lowerLegR && footR) Drive(*lowerLegR->Body(), footR->position(), groundNormalR_, landFactorR_);
    // The flags count for one step: OnLand has to set them again for a foot that stays down.
    landedL_ = landedR_ = false;
    prevCycleL_ = goalL;
    prevCycleR_ = goalR;
}

// A growing phase carries the foot backwards along the bottom and forwards over the top: 0 is the
// bottom middle, 0.25 the rear tip, 0.5 the top middle and -0.25 the front tip.
void ManDefault::CalcPointOnCapsule(float& y, float& z, float cycle, float radius, float height, float yCenter) {
    // Only the rear lower quarter is worked out; the rest is mirrored from it. A phase of -0.1
    // becomes c = 0.4, is solved as 0.1, flipped to the top because c is at least 0.25, then
    // reflected through the centre, which puts it at the bottom in front.
    const float c = cycle < 0 ? cycle + 0.5f : cycle;
    const float straight = height - 2 * radius;
    const float a = (c < 0.25f ? c : 0.5f - c) * (2 * Mathf::PI * radius + 2 * straight);
    const float h = straight / 2;
    if (a < h) {
        y = yCenter + radius;
        z = -a;
    } else {
        const float phi = (a - h) / radius;
        y = yCenter + radius * std::cos(phi);
        z = -h - radius * std::sin(phi);
    }
    if (c >= 0.25f) y = 2 * yCenter - y;
    if (cycle < 0) {
        y = 2 * yCenter - y;
        z = -z;
    }
}

float ManDefault::CalcCycle(const ArticulationBody& thigh, const Transform& foot, const Vector3& hipsY,
                            const Vector3& hipsZ, float radius, float zLength, float centerY) {
    return CalcCycle(AnchorPosition(thigh), foot.position(), hipsY, hipsZ, radius, zLength, centerY);
}

// The inverse of CalcPointOnCapsule, which also accepts a foot off the curve: along the straights
// only z counts, and at a round end the angle about that end's centre.
float ManDefault::CalcCycle(const Vector3& hipAnchor, const Vector3& foot, const Vector3& hipsY, const Vector3& hipsZ,
                            float radius, float zLength, float centerY) {
    const Vector3 d = foot - (hipAnchor + hipsY * centerY);
    float y = Vector3::Dot(hipsY, d), z = Vector3::Dot(hipsZ, d);
    const bool upper = y < 0;
    // Reflecting an upper point through the centre moves it half a cycle, which the 0.5 below puts
    // back. A foot above and ahead turns into one below and behind, say at 0.1; adding 0.5 gives
    // 0.6, which wraps to -0.4.
    if (upper) y = -y, z = -z;
    const bool ahead = z > 0;
    if (ahead) z = -z;
    const float straight = zLength - 2 * radius;
    const float h = straight / 2;
    float a = std::fabs(z);
    if (a >= h) a = h + std::atan2(a - h, y) * radius;
    float phase = a / (2 * Mathf::PI * radius + 2 * straight);
    if (ahead) phase = -phase;
    if (upper) phase += 0.5f;
    return NormalizeCycle(phase);
}

// One wrap is enough for the difference of two phases within ±0.5: from 0.45 to -0.45 is -0.9,
// which becomes 0.1.
float ManDefault::NormalizeCycle(float cycle) { return cycle < -0.5f ? cycle + 1 : (cycle > 0.5f ? cycle - 1 : cycle); }

// Pushes against the foot's sliding along the ground. The velocity along the normal is taken out
// first, so the force neither lifts the foot nor presses it down, and it fades with `landFactor`.
void ManDefault::Drive(ArticulationBody& body, const Vector3& p, const Vector3& normal, float landFactor) {
    const Vector3 v = VelocityAt(body, p);
    const Vector3 sliding = v - normal * Vector3::Dot(normal, v);
    body.AddForceAtPosition(sliding * (-settings.driveFactor * landFactor), p);
}

void ManDefault::OnLand(ArticulationBody* body, const engine::Collision& collision, bool entering,
                        bool /*isFootCollider*/) {
    // A collision without contacts counts as level ground.
    const Vector3 normal = collision.contacts.empty() ? Vector3::up() : collision.contacts.front().normal;
    if (lowerLegL && body == lowerLegL->Body()) {
        landedL_ = true;
        groundNormalL_ = normal;
        landFactorL_ = 1;
    } else if (lowerLegR && body == lowerLegR->Body()) {
        landedR_ = true;
        groundNormalR_ = normal;
        landFactorR_ = 1;
    } else {
        return;
    }
    onceLanded_ = true;
    // Only a new contact makes a sound, while a lasting one still renews the flag, the normal and
    // the landing factor.
    if (entering) PlayFootSound(collision.relativeVelocity.magnitude());
}
