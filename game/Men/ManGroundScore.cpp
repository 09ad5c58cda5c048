/*
 * Walks a jointed physics figure by choosing, step by step, which foot carries him and where both
 * feet should go. ManualStart checks the settings and builds the controllers, so the settings must
 * be filled in before it runs. OnLand stores contacts as they are reported; the next
 * ManualFixedUpdate uses them to steer hips, head and legs, then fades or clears them at its end.
 * UpdateLegs feeds the measured feet through the stateless helpers for score, plan and gains, and
 * UpdateLeg turns each goal into joint forces. forceFactor_ scales the hip and head torques and
 * the leg forces, so one number makes him tense or limp.
 */
#include "game/Men/ManGroundScore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "framework/physics/ArticulationBodyUtility.h"

HP_REGISTER_COMPONENT(ManDefaultCtrl2);
HP_REGISTER_COMPONENT(ManDefaultCtrl5);
HP_REGISTER_COMPONENT(ManDefaultCtrl7);

using engine::ArticulationBody;
using engine::Field;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
namespace Mathf = engine::Mathf;

namespace {

// A hip target beyond this (150°) means the leg has folded through itself: the body snaps back to rest.
constexpr float kEmergencyHipAngle = 2.617994f;
// A land normal this long means the foot touched ground in the last step.
constexpr float kInContact = 0.999f;

std::string Format2(const Vector3& v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buffer;
}

} // namespace

// A field the variant lacks is never visited, so it keeps its default from the struct. The same
// switches guard the code that reads these fields, so a new variant field needs its condition in
// both places.
void ManGroundScore::Settings::Fields(engine::FieldVisitor& v, const Variant& variant) {
    PidField(v, "hipsPid", hipsPid);
    PidField(v, "thighPid", thighPid);
    PidField(v, "shinPid", shinPid);
    PidField(v, "headPid", headPid);
    PidField(v, "forearmPid", forearmPid);
    if (variant.assistThrust) PidField(v, "assistThrustPid", assistThrustPid);
    Field(v, "effortDistance", effortDistance);
    Field(v, "tiltX", tiltX);
    Field(v, "baseTiltXAngle", baseTiltXAngle);
    Field(v, "tiltZ", tiltZ);
    Field(v, "sprintDrag", sprintDrag);
    Field(v, "effectiveLegLengthRatio", effectiveLegLengthRatio);
    Field(v, "maxLegLengthRatio", maxLegLengthRatio);
    Field(v, "minLegLengthRatio", minLegLengthRatio);
    Field(v, "landFactorDecay", landFactorDecay);
    Field(v, "relaxSpeed", relaxSpeed);
    Field(v, "tenseSpeed", tenseSpeed);
    Field(v, "baseSpeed", baseSpeed);
    Field(v, "speedTiltFactor", speedTiltFactor);
    if (variant.assistThrust) {
        Field(v, "assistThrustTargetSpeed", assistThrustTargetSpeed);
        Field(v, "assistThrustAdaptation", assistThrustAdaptation);
    }
    Field(v, "hoverFootHeightRatio", hoverFootHeightRatio);
    Field(v, "groundScoreVelocityFactor", groundScoreVelocityFactor);
    Field(v, "groundScoreNormalFactor", groundScoreNormalFactor);
    Field(v, "groundScoreUpdateSpeed", groundScoreUpdateSpeed);
    Field(v, "landZOffset", landZOffset);
    Field(v, "airZOffsetRatio", airZOffsetRatio);
    Field(v, "forearmOffset", forearmOffset);
    if (variant.jumpAndCrouch) {
        Field(v, "legLengthRatioRelease", legLengthRatioRelease);
        Field(v, "jumpPidDecay", jumpPidDecay);
        Field(v, "jumpPidMultiplier", jumpPidMultiplier);
        Field(v, "jumpSpeedFactor", jumpSpeedFactor);
        Field(v, "jumpHeadTiltX", jumpHeadTiltX);
        Field(v, "jumpBaseTiltXAngle", jumpBaseTiltXAngle);
    }
}

void ManGroundScore::Fields(engine::FieldVisitor& v) {
    ManBiped::Fields(v);
    // Without a record neither the fields nor EndRecord may run: the settings stay as they are.
    if (!v.BeginRecord("settings")) return;
    settings.Fields(v, variant_);
    v.EndRecord();
}

// Moves the score a fraction of the way to its target, so one noisy step does not swap the legs.
// With the default settings, a grounded foot right under the mass centre has the target 1 + 0.5 =
// 1.5; at 240 steps a second the weight is 32/240 = 0.133, so a score of 0 becomes 0.2. Steps of
// 1/32 s or longer jump straight to the target.
float ManGroundScore::UpdateGroundScore(const Settings& s, float score, float y, float z, float c, float land,
                                        float lift, float deltaTime) {
    // The cosine of the foot's angle from straight below the mass centre's lead: 1 right under it.
    const float reach = std::sqrt(y * y + (z - c) * (z - c));
    // A foot exactly at the reference point has no direction. Dividing 0 by 0 would give NaN,
    // which would then stay in the score for good, as each score is built on the last.
    const float below = reach > 1e-6f ? y / reach : 0;
    // Only motion away from the ground costs score; pressing into it earns nothing extra.
    const float target = below + land * s.groundScoreNormalFactor - s.groundScoreVelocityFactor * std::max(lift, 0.0f);
    return score + (target - score) * Mathf::Clamp01(s.groundScoreUpdateSpeed * deltaTime);
}

ManGroundScore::LegPlan ManGroundScore::PlanLegs(const Settings& s, float scoreL, float scoreR, float zL, float zR,
                                                 float cL, float cR, float landL, float landR, float legLength,
                                                 float stanceRatio, float push, bool thighLanded) {
    LegPlan plan{};
    // Equal scores choose the right leg.
    plan.leftStance = scoreL > scoreR;
    // With a leg length of 1 and the default ratios, stance is 0.9 and hover 0.45. A hover goal
    // straight below is then lengthened to 0.5 by the minimum reach at the end.
    const float stance = legLength * stanceRatio, hover = stance * s.hoverFootHeightRatio;
    // A stance foot on the ground is pushed back by the step's travel (that propels the body); one in the
    // air is set just behind the mass centre. The hover foot stays under the mass centre, a little ahead
    // while the other pushes.
    if (plan.leftStance && landL >= kInContact) {
        plan.legCase = 10;
        // The goal is set from where the foot is now, not from a fixed point, so it keeps running
        // one push behind the foot for as long as contact lasts.
        plan.left = {stance, zL - push};
        plan.right = {hover, cR + push * s.airZOffsetRatio};
    } else if (plan.leftStance) {
        plan.legCase = 11;
        plan.left = {stance, cL + s.landZOffset};
        plan.right = {hover, cR};
    } else if (landR >= kInContact) {
        plan.legCase = 20;
        plan.right = {stance, zR - push};
        plan.left = {hover, cR + push * s.airZOffsetRatio};
    } else {
        plan.legCase = 21;
        plan.right = {stance, cR + s.landZOffset};
        plan.left = {hover, cR};
    }
    // Fallen on a thigh: both feet straight under the mass centre, to stand up on them.
    if (thighLanded) plan.left = plan.right = {stance, cR};
    // Clamping comes last so that the stand-up goals obey the limits too. Both parts shrink
    // together: at leg length 1 the goal (0.9, 0.5) is 1.03 long and becomes about (0.83, 0.46) at
    // the 0.95 limit, keeping its direction.
    plan.left = ClampReach(plan.left, legLength * s.minLegLengthRatio, legLength * s.maxLegLengthRatio);
    plan.right = ClampReach(plan.right, legLength * s.minLegLengthRatio, legLength * s.maxLegLengthRatio);
    return plan;
}

float ManGroundScore::StancePush(const Settings& s, float deltaTime, float speed, bool crouching) {
    return deltaTime * speed * (crouching ? s.jumpSpeedFactor : 1);
}

ManGroundScore::FootGoal ManGroundScore::ClampReach(FootGoal goal, float minLength, float maxLength) {
    const float length = std::sqrt(goal.y * goal.y + goal.z * goal.z);
    if (length < 1e-6f) return {minLength, 0}; // no direction: straight down
    const float scale = Mathf::Clamp(length, minLength, maxLength) / length;
    return {goal.y * scale, goal.z * scale};
}

bool ManGroundScore::BoostGains(const Settings& s, float landFactor, Pelmo::PidSettings& current,
                                const Pelmo::PidSettings& configured) {
    // With the default multiplier of 2, a land factor of 0.5 gives 1.5 times the gains. A land
    // factor of 0, or a multiplier of 1 or less, changes nothing. The product starts from the
    // configured gains, so repeated presses do not pile up.
    const float boost = landFactor * (s.jumpPidMultiplier - 1) + 1;
    if (!(boost > 1)) return false;
    current.kp = configured.kp * boost;
    current.ki = configured.ki * boost;
    return true;
}

void ManGroundScore::RelaxGains(const Settings& s, float deltaTime, Pelmo::PidSettings& current,
                                const Pelmo::PidSettings& configured) {
    // The clamp keeps a long step from overshooting the configured gains. By default a step of
    // 1/240 s removes 1/60 of the excess, which leaves a little over a third of it after a quarter
    // of a second.
    const float w = Mathf::Clamp01(s.jumpPidDecay * deltaTime);
    current.kp += (configured.kp - current.kp) * w;
    current.ki += (configured.ki - current.ki) * w;
}

void ManGroundScore::ManualStart(IManLevel* level, const std::vector<engine::MaterialPtr>* materials,
                                 std::optional<Vector3> rgb) {
    CheckLimbs();
    const Settings& s = settings;
    // Written as a negation so that NaN is rejected as well. ClampReach relies on this order of
    // the limits.
    if (!(s.minLegLengthRatio > 0 && s.minLegLengthRatio <= s.maxLegLengthRatio))
        throw std::runtime_error(std::string(TypeName()) + " '" + gameObject()->name() +
                                 "': minLegLengthRatio must be positive and at most maxLegLengthRatio");
    StartCharacter(level, materials, rgb);

    // The copies start as zeros, so they have to be filled before BuildControllers is given them.
    currentThighPid_ = settings.thighPid;
    currentShinPid_ = settings.shinPid;
    // The jumper's legs run on their own copies of the gains, which a jump boosts for a moment.
    const bool ownGains = variant_.jumpAndCrouch;
    BuildControllers(settings.hipsPid, ownGains ? currentThighPid_ : settings.thighPid,
                     ownGains ? currentShinPid_ : settings.shinPid, settings.headPid, settings.forearmPid);
    // Stays null for variants without the thrust; later steps test the pointer instead of the
    // switch.
    if (variant_.assistThrust) assistThrustPid_ = std::make_unique<Pelmo::PidController3>(settings.assistThrustPid);

    forceFactor_ = 0;
    landNormalL_ = landNormalR_ = Vector3();
    energy_ = CalcEnergy();
    MeasureLegs();
    if (!(thighLength_ + shinLength_ > 0))
        throw std::runtime_error(std::string(TypeName()) + " '" + gameObject()->name() + "': the legs have no length");
    StartLimbs();
}

void ManGroundScore::ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                                       const Quaternion& roadPose, const Vector3& roadCenter,
                                       float goalHeightForDeathCheck) {
    // Comes before the legs, which measure their lead against the mass centre.
    UpdateMassCenter();
    // Read once for the whole step: a fall found further down takes away control only from the
    // next step on.
    const bool alive = Alive();
    FixedUpdateLimbs(deltaTime);
    GuardEnergy(1e10f);

    // The jumper stays tensed as long as he lives; the others while the finger is down.
    const bool pressed = alive && pointerDown;
    const bool underControl = variant_.jumpAndCrouch ? alive : pressed;
    // True for a single step per press, since prevPointerDown_ takes over `pressed` at the end.
    const bool pressStarted = pressed && !prevPointerDown_;
    if (underControl) {
        // At the default speeds he goes from limp to fully tense in half a second and needs a full
        // second to go limp again.
        forceFactor_ = Mathf::Clamp01(forceFactor_ + settings.tenseSpeed * deltaTime);
        // The controllers keep updating while he is limp, so what they gathered then must not act
        // when control returns. For the jumper this happens on his first living step, as he stays
        // under control until he dies.
        if (!prevUnderControl_) {
            ResetControllers();
            if (assistThrustPid_) assistThrustPid_->Reset();
        }
    } else {
        forceFactor_ = Mathf::Clamp01(forceFactor_ - settings.relaxSpeed * deltaTime);
    }
    prevUnderControl_ = underControl;
    float bank = 0, lean = variant_.jumpAndCrouch ? settings.jumpBaseTiltXAngle : settings.baseTiltXAngle;
    const float up = pressed ? deltaUp : 0;
    if (pressed) {
        // With the defaults, a drag of 0.1 to the side turns him 36 degrees, and 0.2 upward leans
        // him 15 + 90 · 0.2 = 33 degrees.
        bank = -settings.tiltZ * deltaRight;
        lean = settings.baseTiltXAngle + settings.tiltX * deltaUp;
    }

    // The course axes, flattened: drag turns the walking direction about world down instead of banking.
    Vector3 f = roadPose * Vector3::forward(), r = roadPose * Vector3::right();
    const Vector3 u = roadPose * Vector3::up();
    f.y = 0;
    r.y = 0;
    f = f.normalized();
    r = r.normalized();
    Vector3 m = f;
    if (hips) {
        // Applied from right to left: face along the course, lean about its right axis, then turn
        // about the vertical. Turning last carries the lean along, so he leans towards where he
        // walks.
        const Quaternion goal = Quaternion::AngleAxis(bank, Vector3::down()) * Quaternion::AngleAxis(lean, r) *
                                Quaternion::LookRotation(f, Vector3::up());
        hips->Body()->AddTorque(hipsPid_->Update(hips->transform()->rotation(), goal, deltaTime, 1) * forceFactor_);
        // Taken from the goal, not from the body, so head, thrust and arms follow a turn before
        // the hips have completed it. The projection removes the lean.
        m = Vector3::ProjectOnPlane(goal * Vector3::forward(), u).normalized();
    }
    if (head) {
        // The head looks where he goes; the jumper in the air looks down at his landing.
        Quaternion look = Quaternion::LookRotation(m, Vector3::up());
        if (variant_.jumpAndCrouch && !pressed)
            look = Quaternion::AngleAxis(settings.jumpHeadTiltX, roadPose * Vector3::right()) * look;
        head->Body()->AddTorque(headPid_->Update(head->transform()->rotation(), look, deltaTime, 1) * forceFactor_);
    }

    // Depth is measured along world down, so a leaning body still plans its feet below itself. At
    // the default factor an upward drag of 0.2 makes the push 1.2 times as fast.
    if (HasLegs() && footL && footR)
        UpdateLegs(Vector3::down(), LegForward(), deltaTime, settings.baseSpeed * (settings.speedTiltFactor * up + 1),
                   pressed, pressStarted);

    const bool armsWork = !variant_.jumpAndCrouch || pressed;
    // A pinned figure (shop, offer) is held whether or not his arms and thrust work this step.
    HoldPin(deltaTime);
    if (assistThrustPid_ && armsWork) UpdateAssistThrust(m, pressed, deltaTime);
    if (hips) {
        const float h = hips->transform()->position().y;
        // Both limits must be passed. With the road centre at 5 and a goal height of -20, hips at
        // -6 are more than 10 below the road but he lives on.
        if (h < roadCenter.y - 10 && h < goalHeightForDeathCheck) Die(CauseOfDeath::Fall);
    }
    if (armsWork) PullArms(Vector3::Cross(Vector3::up(), m), u, m, settings.forearmOffset, deltaTime);

    // Fading after the legs have run lets them see a fresh contact at full length once. By default
    // one step of 1/240 s leaves 0.967, already below kInContact, so a foot counts as grounded
    // only if OnLand reported it since the last step.
    const float fade = Mathf::Clamp01(1 - settings.landFactorDecay * deltaTime);
    landNormalL_ = landNormalL_ * fade;
    landNormalR_ = landNormalR_ * fade;
    // Unlike the foot normals these do not fade: a thigh has to be reported again before each step
    // to keep him standing up.
    thighLLanded_ = thighRLanded_ = false;
    prevPointerDown_ = pressed;
    lastMoveForward_ = m;
}

void ManGroundScore::UpdateAssistThrust(const Vector3& m, bool pressed, float deltaTime) {
    const AssistPush push = PushAssist(*assistThrustPid_, assistTargetVelocity_, m, pressed,
                                       settings.assistThrustTargetSpeed, settings.assistThrustAdaptation, deltaTime);
    // The timer starts at 1, so the first thrust is logged at once. It advances only in steps
    // where the thrust runs.
    sinceAssistLine_ += deltaTime;
    // At most once a second: at 240 steps a second the line would bury the log.
    if (push.thrust && sinceAssistLine_ >= 1) {
        engine::Log::Info("Assist: " + Format2(*push.thrust) + " ps=" + std::to_string(push.speed));
        sinceAssistLine_ = 0;
    }
}

void ManGroundScore::UpdateLegs(const Vector3& hipsY, const Vector3& hipsZ, float deltaTime, float speed,
                                bool pointerDown, bool pressStarted) {
    if (variant_.jumpAndCrouch) {
        // Relaxing goes before boosting, so the step of the press gets the full boost.
        RelaxGains(settings, deltaTime, currentThighPid_, settings.thighPid);
        RelaxGains(settings, deltaTime, currentShinPid_, settings.shinPid);
        if (pressStarted) {
            // A press right after landing kicks the legs straight: a jump.
            const float land = std::max(landNormalL_.magnitude(), landNormalR_.magnitude());
            // The fresher foot decides. A press 0.1 s after the last contact finds a default land
            // factor of about 0.44 and so raises the gains about 1.44 times.
            BoostGains(settings, land, currentThighPid_, settings.thighPid);
            BoostGains(settings, land, currentShinPid_, settings.shinPid);
        }
    }
    const float legLength = thighLength_ + shinLength_;
    struct Foot {
        float y, z, c;
    };
    // Gives a foot's depth and lead from its hip and the mass centre's lead over that hip, and
    // updates the score in place. The lift is taken along the stored normal, so its penalty fades
    // with the contact and is gone for a foot long in the air.
    auto measure = [&](const ManPart& thigh, const ManPart& lowerLeg, const Transform& foot, const Vector3& normal,
                       float& score) {
        const Vector3 anchor = AnchorPosition(*thigh.Body());
        const Vector3 d = foot.position() - anchor;
        Foot out{Vector3::Dot(hipsY, d), Vector3::Dot(hipsZ, d), Vector3::Dot(hipsZ, MassCenter() - anchor)};
        score = UpdateGroundScore(settings, score, out.y, out.z, out.c, normal.magnitude(),
                                  Vector3::Dot(lowerLeg.Body()->velocity(), normal), deltaTime);
        return out;
    };
    // Both feet are scored before planning, as the stance choice compares the two scores of the
    // same step.
    const Foot left = measure(*thighL.get(), *lowerLegL.get(), *footL.get(), landNormalL_, groundScoreL_);
    const Foot right = measure(*thighR.get(), *lowerLegR.get(), *footR.get(), landNormalR_, groundScoreR_);

    const bool crouch = variant_.jumpAndCrouch && !pointerDown;
    const float ratio = crouch ? settings.legLengthRatioRelease : settings.effectiveLegLengthRatio;
    const float push = StancePush(settings, deltaTime, speed, crouch);
    const bool thighDown = variant_.standsUpOnThigh && (thighLLanded_ || thighRLanded_);
    const LegPlan plan =
        PlanLegs(settings, groundScoreL_, groundScoreR_, left.z, right.z, left.c, right.c, landNormalL_.magnitude(),
                 landNormalR_.magnitude(), legLength, ratio, push, thighDown);
    if (plan.leftStance == lastGroundedIsL_)
        timeSinceGroundedChanged_ += deltaTime;
    else
        timeSinceGroundedChanged_ = 0;
    lastGroundedIsL_ = plan.leftStance;
    // Records the stance case even when a landed thigh has replaced both goals; standingUp_ tells
    // the two apart.
    lastCase_ = plan.legCase;
    standingUp_ = thighDown;

    UpdateLeg(plan.left, *thighL.get(), *lowerLegL.get(), hipsY, hipsZ, *shinLPid_, *thighLPid_, deltaTime);
    UpdateLeg(plan.right, *thighR.get(), *lowerLegR.get(), hipsY, hipsZ, *shinRPid_, *thighRPid_, deltaTime);
}

void ManGroundScore::UpdateLeg(const FootGoal& goal, ManPart& thigh, ManPart& lowerLeg, const Vector3& hipsY,
                               const Vector3& hipsZ, Pelmo::PidController1& shinPid, Pelmo::PidController1& thighPid,
                               float deltaTime) {
    const float hip = DriveLeg(goal.y, goal.z, thighLength_ + shinLength_, thighLength_, shinLength_, *lowerLeg.Body(),
                               *thigh.Body(), hips->transform()->right(), thigh.transform()->right(), hipsY, hipsZ,
                               settings.effortDistance, shinPid, thighPid, deltaTime, forceFactor_);
    // This tests the solved target, not the current angle, and the leg forces of this step have
    // already been applied. A NaN goal ends here too: no start of the solver beats its initial
    // error, so it returns -pi, which is beyond the limit.
    if (std::fabs(hip) > kEmergencyHipAngle) {
        engine::Log::Error("Emergency Reset");
        Pelmo::ArticulationBodyUtility::ResetBranch(hips->Body());
    }
}

// The foot's contact is reported on the lower leg, so that body stands for the foot. `entering`
// matters only for the sound; every report renews the normal, which keeps a resting foot in
// contact.
void ManGroundScore::OnLand(ArticulationBody* body, const engine::Collision& collision, bool entering,
                            bool /*isFootCollider*/) {
    // Without contact points, straight up stands in, so the landing still counts with a length of
    // 1.
    const Vector3 normal = collision.contacts.empty() ? Vector3::up() : collision.contacts.front().normal;
    if (lowerLegL && body == lowerLegL->Body()) {
        landNormalL_ = normal;
    } else if (lowerLegR && body == lowerLegR->Body()) {
        landNormalR_ = normal;
    } else {
        // A thigh only raises its flag: it leaves the foot normals and onceLanded_ alone and makes
        // no footstep sound.
        if (variant_.standsUpOnThigh) {
            if (thighL && body == thighL->Body()) thighLLanded_ = true;
            if (thighR && body == thighR->Body()) thighRLanded_ = true;
        }
        return;
    }
    onceLanded_ = true;
    if (entering) PlayFootSound(collision.relativeVelocity.magnitude());
}
