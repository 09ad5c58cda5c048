/*
 * Ties a scene component to a Bullet rigid body reached through a slot. Setters store into
 * members; where Bullet holds its own copy, they also call Changed(), which pushes the whole set
 * again. Velocity and force calls go through Live(), which asks the world for a body while the
 * component is active, and give zero or do nothing when there is no slot. OnDisable saves the
 * velocities and OnEnable puts them back, so motion survives a spell out of the simulation.
 * Setters and force calls log NaN input and leave the state as it was.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace engine {
HP_REGISTER_COMPONENT(Rigidbody);

namespace {
bool Finite(const Rigidbody* b, const Vector3& v, const char* what) {
    if (v.IsFinite()) return true;
    Log::Error(
        fmt::format("Rigidbody {}: rejected non-finite {} ({}, {}, {})", b->gameObject()->name(), what, v.x, v.y, v.z));
    return false;
}
// The value goes in x, so the log shows it as, say, (nan, 0, 0).
bool Finite(const Rigidbody* b, float v, const char* what) { return Finite(b, Vector3(v, 0, 0), what); }
} // namespace

Rigidbody::~Rigidbody() = default;

// Visits the members directly: neither the setters' range checks nor Changed() run here, so Bullet
// sees the values at the next push, such as the one in OnEnable.
void Rigidbody::Fields(FieldVisitor& v) {
    Field(v, "mass", mass_);
    Field(v, "drag", drag_);
    Field(v, "angularDrag", angularDrag_);
    Field(v, "useGravity", useGravity_);
    Field(v, "isKinematic", isKinematic_);
    Field(v, "constraints", constraints_);
    Field(v, "maxAngularVelocity", maxAngularVelocity_);
}

void Rigidbody::OnEnable() {
    PhysicsWorld& w = PhysicsScene::Of(gameObject()->scene()).world();
    w.Add(this);
    RigidbodySlot* s = w.EnsureBody(this);
    s->rb->setLinearVelocity(bt::V(keptVelocity_));
    s->rb->setAngularVelocity(bt::V(keptAngularVelocity_));
    Changed();
}

void Rigidbody::OnDisable() {
    // Velocities must be read before Remove. With no slot the earlier kept values stay, where
    // velocity() could return zero and wipe them.
    if (slot_) {
        keptVelocity_ = velocity();
        keptAngularVelocity_ = angularVelocity();
    }
    if (PhysicsScene* ps = PhysicsScene::Find(gameObject()->scene())) ps->world().Remove(this);
}

// Returns an existing slot even for an inactive component, but asks for a new one only while
// active. Callers must handle null. The const_cast lets const getters create the body on first
// use.
RigidbodySlot* Rigidbody::Live() const {
    if (slot_ || !isActiveAndEnabled()) return slot_;
    return PhysicsScene::Of(gameObject()->scene()).world().EnsureBody(const_cast<Rigidbody*>(this));
}

// Pushes mass, inertia, gravity, kinematic state, constraints and sleep thresholds to the back end.
void Rigidbody::Changed() {
    RigidbodySlot* s = slot_;
    if (!s) return;
    btRigidBody& rb = *s->rb;
    btVector3 inertia(0, 0, 0);
    if (!isKinematic_) {
        rb.getCollisionShape()->calculateLocalInertia(mass_, inertia);
        if (!(inertia.length2() > 0)) inertia.setValue(mass_ * 0.1f, mass_ * 0.1f, mass_ * 0.1f);
    }
    rb.setMassProps(isKinematic_ ? 0 : mass_, inertia);
    rb.updateInertiaTensor();
    // Read after setMassProps, which itself sets or clears the static flag depending on whether
    // the mass is zero.
    int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(isKinematic_ ? flags | btCollisionObject::CF_KINEMATIC_OBJECT : flags);
    // A plain setActivationState cannot leave DISABLE_DEACTIVATION, so the state is forced. A
    // dynamic body in another state keeps it: changing a setting does not wake a sleeper.
    if (isKinematic_) {
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else if (rb.getActivationState() == DISABLE_DEACTIVATION) {
        rb.forceActivationState(ACTIVE_TAG);
    }
    PhysicsWorld& w = PhysicsScene::Of(gameObject()->scene()).world();
    // The flag stops the world from giving the body its own gravity again.
    rb.setFlags(useGravity_ ? 0 : BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(useGravity_ ? bt::V(w.gravity) : btVector3(0, 0, 0));
    // A set bit gives factor 0. Constraints 2 + 64 = 66 give linear (0, 1, 1) and angular (1, 1,
    // 0).
    auto bit = [&](int b) { return (constraints_ & b) ? 0.0f : 1.0f; };
    rb.setLinearFactor(btVector3(bit(FreezePositionX), bit(FreezePositionY), bit(FreezePositionZ)));
    rb.setAngularFactor(btVector3(bit(FreezeRotationX), bit(FreezeRotationY), bit(FreezeRotationZ)));
    // The threshold is kinetic energy per unit mass, v²/2, so 0.005 becomes a speed of 0.1, used
    // for both m/s and rad/s.
    float t = sleepThreshold_ < 0 ? Physics::sleepThreshold() : sleepThreshold_;
    float speed = std::sqrt(2 * t);
    rb.setSleepingThresholds(speed, speed);
}

void Rigidbody::setMass(float m) {
    if (!Finite(this, m, "mass")) return;
    // Zero is refused because Bullet takes a body of mass 0 as static.
    if (!(m > 0)) {
        Log::Error(fmt::format("Rigidbody {}: mass must be positive, got {}", gameObject()->name(), m));
        return;
    }
    mass_ = m;
    Changed();
}
void Rigidbody::setDrag(float d) {
    if (Finite(this, d, "drag")) drag_ = std::fmax(d, 0.0f);
}
void Rigidbody::setAngularDrag(float d) {
    if (Finite(this, d, "angular drag")) angularDrag_ = std::fmax(d, 0.0f);
}
void Rigidbody::setUseGravity(bool g) {
    useGravity_ = g;
    Changed();
}
void Rigidbody::setIsKinematic(bool k) {
    isKinematic_ = k;
    Changed();
}
void Rigidbody::setConstraints(int c) {
    constraints_ = c;
    Changed();
}
void Rigidbody::setMaxAngularVelocity(float w) {
    if (Finite(this, w, "max angular velocity")) maxAngularVelocity_ = std::fmax(w, 0.0f);
}
void Rigidbody::setSleepThreshold(float t) {
    // Only NaN is refused, with Finite called for its log; infinity passes. Negative input becomes
    // 0, so the "global default" state cannot be set from here.
    if (std::isnan(t)) return (void)Finite(this, t, "sleep threshold");
    sleepThreshold_ = std::fmax(t, 0.0f);
    Changed();
}

Vector3 Rigidbody::position() const {
    RigidbodySlot* s = Live();
    return s ? bt::V(s->rb->getWorldTransform().getOrigin()) : transform()->position();
}
Quaternion Rigidbody::rotation() const {
    RigidbodySlot* s = Live();
    return s ? bt::Q(s->rb->getWorldTransform().getRotation()) : transform()->rotation();
}
Vector3 Rigidbody::inertiaTensor() const {
    RigidbodySlot* s = Live();
    if (!s) return {};
    btVector3 inv = s->rb->getInvInertiaDiagLocal();
    // A zero inverse, as on a kinematic body, reads back as 0 instead of infinity.
    auto f = [](float x) { return x > 0 ? 1 / x : 0.0f; };
    return {f(inv.x()), f(inv.y()), f(inv.z())};
}

Vector3 Rigidbody::velocity() const {
    RigidbodySlot* s = Live();
    return s ? bt::V(s->rb->getLinearVelocity()) : Vector3();
}
void Rigidbody::setVelocity(const Vector3& v) {
    if (!Finite(this, v, "velocity")) return;
    if (RigidbodySlot* s = Live()) {
        s->rb->setLinearVelocity(bt::V(v));
        // Setting zero leaves a sleeping body asleep.
        if (v != Vector3()) s->rb->activate();
    }
}
Vector3 Rigidbody::angularVelocity() const {
    RigidbodySlot* s = Live();
    return s ? bt::V(s->rb->getAngularVelocity()) : Vector3();
}
void Rigidbody::setAngularVelocity(const Vector3& w) {
    if (!Finite(this, w, "angular velocity")) return;
    if (RigidbodySlot* s = Live()) {
        s->rb->setAngularVelocity(bt::V(Vector3::ClampMagnitude(w, maxAngularVelocity_)));
        if (w != Vector3()) s->rb->activate();
    }
}
Vector3 Rigidbody::GetPointVelocity(const Vector3& p) const {
    RigidbodySlot* s = Live();
    if (!s) return {};
    return bt::V(s->rb->getVelocityInLocalPoint(bt::V(p) - s->rb->getCenterOfMassPosition()));
}

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
    if (!Finite(this, f, "force")) return;
    RigidbodySlot* s = Live();
    // Returning before activate() keeps repeated zero forces from holding a body awake.
    if (!s || isKinematic_ || f == Vector3()) return;
    btRigidBody& rb = *s->rb;
    rb.activate();
    switch (mode) {
    case ForceMode::Force:
        rb.applyCentralForce(bt::V(f));
        break;
    case ForceMode::Acceleration:
        rb.applyCentralForce(bt::V(f * mass_));
        break;
    case ForceMode::Impulse:
        rb.applyCentralImpulse(bt::V(f));
        break;
    case ForceMode::VelocityChange:
        // Bullet divides by the mass again: 3 m/s on mass 2 is an impulse of 6, which gives 3 m/s
        // back.
        rb.applyCentralImpulse(bt::V(f * mass_));
        break;
    }
}

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
    // Both inputs are checked first, so a bad position cannot leave the force applied without its
    // torque.
    if (!Finite(this, f, "force") || !Finite(this, p, "force position")) return;
    AddForce(f, mode);
    // The torque of a mass-scaled force is mass-scaled too.
    bool scaled = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
    // The mass is already in the torque, so it goes on as Force or Impulse; the mass-independent
    // modes would scale it by the inertia as well.
    bool instant = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
    AddTorque(Vector3::Cross(p - position(), f) * (scaled ? mass_ : 1.0f),
              instant ? ForceMode::Impulse : ForceMode::Force);
}

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
    if (!Finite(this, t, "torque")) return;
    RigidbodySlot* s = Live();
    if (!s || isKinematic_ || t == Vector3()) return;
    btRigidBody& rb = *s->rb;
    rb.activate();
    // Mass-independent modes scale by the world inertia, so the result is an angular acceleration.
    btVector3 bt = bt::V(t);
    // Kinematic bodies have returned above; their zero inverse inertia could not be inverted.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange)
        bt = rb.getInvInertiaTensorWorld().inverse() * bt;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        rb.applyTorque(bt);
    else
        rb.applyTorqueImpulse(bt);
}

void Rigidbody::MovePosition(const Vector3& p) {
    if (!Finite(this, p, "position")) return;
    transform()->setPosition(p);
}
void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!q.IsFinite()) {
        Log::Error(fmt::format("Rigidbody {}: rejected non-finite rotation", gameObject()->name()));
        return;
    }
    transform()->setRotation(q.normalized());
}

bool Rigidbody::IsSleeping() const {
    RigidbodySlot* s = Live();
    return s && s->rb->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::Sleep() {
    if (RigidbodySlot* s = Live(); s && !isKinematic_) {
        // Cleared first, so that a later wake-up does not resume the old motion.
        s->rb->setLinearVelocity(btVector3(0, 0, 0));
        s->rb->setAngularVelocity(btVector3(0, 0, 0));
        s->rb->forceActivationState(ISLAND_SLEEPING);
    }
}
void Rigidbody::WakeUp() {
    if (RigidbodySlot* s = Live(); s && !isKinematic_) s->rb->activate(true);
}

} // namespace engine
