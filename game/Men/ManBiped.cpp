/*
 * Runs the mechanics that walking characters share: it checks and measures the limbs at start,
 * then applies assist, arm and pin forces to the articulation in each step. CheckLimbs has to come
 * first, since BuildControllers, MeasureLegs and StartLimbs dereference limbs without a test, and
 * ResetControllers needs the controllers that BuildControllers makes. Assist and arm forces are
 * scaled by forceFactor_, which is only read here; the pin force is not, so it holds at zero
 * muscle force too.
 */
#include "game/Men/ManBiped.h"

#include <stdexcept>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/scene/GameObject.h"
#include "framework/physics/ArticulationBodyUtility.h"

using engine::ArticulationBody;
using engine::Field;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// When the record is absent, `pid` keeps the gains it already had; the error is raised only while
// reading. EndRecord is reached only after a successful BeginRecord, which keeps the two paired.
void ManBiped::PidField(engine::FieldVisitor& v, const char* name, Pelmo::PidSettings& pid, bool required) {
    if (!v.BeginRecord(name)) {
        if (required && v.IsReading()) throw engine::JsonError(std::string("settings.") + name + ": missing PID gains");
        return;
    }
    Field(v, "kp", pid.kp);
    Field(v, "ki", pid.ki);
    Field(v, "kd", pid.kd);
    v.EndRecord();
}

void ManBiped::Fields(engine::FieldVisitor& v) {
    Man::Fields(v);
    Field(v, "hips", hips);
    Field(v, "head", head);
    Field(v, "thighL", thighL);
    Field(v, "thighR", thighR);
    Field(v, "lowerLegL", lowerLegL);
    Field(v, "lowerLegR", lowerLegR);
    Field(v, "upperArmL", upperArmL);
    Field(v, "upperArmR", upperArmR);
    Field(v, "forearmL", forearmL);
    Field(v, "forearmR", forearmR);
    Field(v, "footL", footL);
    Field(v, "footR", footR);
}

std::array<const engine::ComponentRef<ManPart>*, 10> ManBiped::Limbs() const {
    return {&hips, &head, &thighL, &thighR, &lowerLegL, &lowerLegR, &upperArmL, &upperArmR, &forearmL, &forearmR};
}

Vector3 ManBiped::CenterPosition() const { return hips ? hips->transform()->position() : Vector3(); }

Vector3 ManBiped::CenterVelocity() const { return hips && hips->Body() ? hips->Body()->velocity() : Vector3(); }

// A limb without a body is skipped, so an index in `out` matches the one in Limbs() only when
// every limb has a body.
void ManBiped::EnumerateBodies(std::vector<ArticulationBody*>& out) const {
    out.clear();
    for (const engine::ComponentRef<ManPart>* part : Limbs())
        if (*part && (*part)->Body()) out.push_back((*part)->Body());
}

void ManBiped::CheckLimbs() const {
    const std::string who = std::string(TypeName()) + " '" + gameObject()->name() + "'";
    for (const engine::ComponentRef<ManPart>* part : Limbs())
        if (!*part || !(*part)->Body()) throw std::runtime_error(who + ": a limb or its body is missing");
    if (!footL || !footR) throw std::runtime_error(who + ": a foot is missing");
}

void ManBiped::BuildControllers(Pelmo::PidSettings& hipsGains, Pelmo::PidSettings& thighGains,
                                Pelmo::PidSettings& shinGains, Pelmo::PidSettings& headGains,
                                Pelmo::PidSettings& forearmGains) {
    // Taking the root's rotation out leaves the limb's own: with the root turned 90° about the
    // vertical and the hips 100°, the hips' natural frame is 10°.
    const Quaternion toRoot = Quaternion::Inverse(transform()->rotation());
    hipsPid_ = std::make_unique<Pelmo::PidControllerRotation>(hipsGains, toRoot * hips->transform()->rotation());
    headPid_ = std::make_unique<Pelmo::PidControllerRotation>(headGains, toRoot * head->transform()->rotation());
    thighLPid_ = std::make_unique<Pelmo::PidController1>(thighGains);
    thighRPid_ = std::make_unique<Pelmo::PidController1>(thighGains);
    shinLPid_ = std::make_unique<Pelmo::PidController1>(shinGains);
    shinRPid_ = std::make_unique<Pelmo::PidController1>(shinGains);
    forearmLPid_ = std::make_unique<Pelmo::PidController3>(forearmGains);
    forearmRPid_ = std::make_unique<Pelmo::PidController3>(forearmGains);
}

void ManBiped::ResetControllers() {
    for (Pelmo::PidControllerRotation* c : {hipsPid_.get(), headPid_.get()}) c->Reset();
    for (Pelmo::PidController1* c : {thighLPid_.get(), thighRPid_.get(), shinLPid_.get(), shinRPid_.get()}) c->Reset();
    for (Pelmo::PidController3* c : {forearmLPid_.get(), forearmRPid_.get()}) c->Reset();
}

// Joint-to-joint distances do not depend on how far the knee is bent at start, provided the foot
// marker moves with the lower leg.
void ManBiped::MeasureLegs() {
    thighLength_ = Vector3::Distance(AnchorPosition(*thighL->Body()), AnchorPosition(*lowerLegL->Body()));
    shinLength_ = Vector3::Distance(AnchorPosition(*lowerLegL->Body()), footL->position());
}

void ManBiped::StartLimbs() {
    for (const engine::ComponentRef<ManPart>* part : Limbs()) (*part)->ManualStart(this);
    UpdateMassCenter();
}

// Without a hips body no pin is set. Calling it again replaces the controller and moves the pin to
// the present centre of mass, the same point that HoldPin measures.
void ManBiped::Fix(Pelmo::PidSettings& pid) {
    if (!hips || !hips->Body()) return;
    fixPid_ = std::make_unique<Pelmo::PidController3>(pid);
    fixPoint_ = hips->Body()->worldCenterOfMass();
}

void ManBiped::HoldPin(float deltaTime) {
    if (fixPid_ && hips && hips->Body())
        hips->Body()->AddForce(fixPid_->Update(hips->Body()->worldCenterOfMass(), fixPoint_, deltaTime));
}

ManBiped::AssistPush ManBiped::PushAssist(Pelmo::PidController3& pid, Vector3& targetVelocity, const Vector3& m,
                                          bool pressed, float targetSpeed, float adaptation, float deltaTime) {
    // Decay and growth balance at `targetSpeed`: with adaptation 10, a step of 0.02 s and a target
    // speed of 5, `a` is 0.2 and the factor 0.96, so a velocity of 5 along `m` becomes 4.8 + 0.2 =
    // 5. The clamp stops a long step from reversing the velocity. `targetSpeed` must not be zero.
    const float a = adaptation * deltaTime;
    targetVelocity = targetVelocity * engine::Mathf::Clamp01(1 - a / targetSpeed);
    if (pressed) targetVelocity += m * a;
    AssistPush push;
    if (!hips) return push;
    push.speed = Vector3::Dot(m, hips->Body()->velocity());
    const Vector3 thrust = pid.Update(m * push.speed, targetVelocity, deltaTime) * forceFactor_;
    // The controller has already been updated by now, so its state keeps following the hips even
    // when this test drops the thrust.
    if (Vector3::Dot(thrust, m) > 0 && !Pinned()) {
        hips->Body()->AddForce(thrust);
        push.thrust = thrust;
    }
    return push;
}

void ManBiped::FixedUpdateLimbs(float deltaTime) {
    for (const engine::ComponentRef<ManPart>* part : Limbs())
        if (*part && (*part)->Body()) (*part)->ManualFixedUpdate(deltaTime);
}

void ManBiped::GuardEnergy(float threshold) {
    const float e = CalcEnergy();
    // Only a rise counts: going from 200 to 1300 with a threshold of 1000 stops the joints, while
    // a fall of any size does not.
    if (e - energy_ >= threshold && CenterBody()) {
        Pelmo::ArticulationBodyUtility::ResetVelocityBranch(CenterBody());
        // The limbs take their velocities again after the stop, so that what they remember is not
        // the speed from before it.
        for (const engine::ComponentRef<ManPart>* part : Limbs())
            if (*part) (*part)->RememberVelocity();
        engine::Log::Info("RESET: " + std::to_string(e - energy_));
    }
    energy_ = e;
}

Vector3 ManBiped::LegForward() const {
    return hips ? Vector3::Cross(hips->transform()->right(), Vector3::up()).normalized() : Vector3();
}

void ManBiped::PullArms(const Vector3& side, const Vector3& up, const Vector3& forward, const Vector3& offset,
                        float deltaTime) {
    if (!hips) return;
    const Vector3 hipsCenter = hips->Body()->worldCenterOfMass();
    struct Arm {
        ManPart* forearm;
        Pelmo::PidController3* pid;
        float side;
    };
    for (const Arm& arm : {Arm{forearmL.get(), forearmLPid_.get(), -1}, Arm{forearmR.get(), forearmRPid_.get(), 1}}) {
        if (!arm.forearm || !arm.forearm->Body()) continue;
        // The arm's sign mirrors only the x offset: 0.3 puts the left goal 0.3 against `side` and
        // the right one 0.3 along it.
        const Vector3 goal = hipsCenter + side * (arm.side * offset.x) + up * offset.y + forward * offset.z;
        const Vector3 force = arm.pid->Update(arm.forearm->Body()->worldCenterOfMass(), goal, deltaTime) * forceFactor_;
        arm.forearm->Body()->AddForce(force);
        // The opposite force on the hips keeps the pull internal, so it adds no net push to the
        // figure.
        hips->Body()->AddForce(-force);
    }
}

void ManBiped::OnHitGround(ManPart* part, const Vector3& dv, const Vector3& contactPoint,
                           const Vector3& contactNormal) {
    // Lower legs leave before Damage is called, so a landing cannot cut them here.
    if (!part || part == lowerLegL.get() || part == lowerLegR.get()) return;
    if (!part->Damage(dv, contactPoint, contactNormal)) return;
    if (part == hips.get() || part == thighL.get() || part == thighR.get())
        Die(CauseOfDeath::Crash);
    else
        PlaySe(Se::Break, contactPoint, LevelVibration::None);
}

void ManBiped::ManualUpdate(float deltaTime, Transform* cameraTransform) {
    for (const engine::ComponentRef<ManPart>* part : Limbs())
        if (*part && (*part)->Body()) (*part)->ManualUpdate(deltaTime, cameraTransform, false);
}
