/*
 * Drives one limb of a jointed body simulated as a Bullet btMultiBody that all limbs of the
 * articulation share. The physics world builds that multibody and ties each body to it by a slot,
 * whose link number is negative for the base. Methods that need the simulated state go through
 * Live(), which first brings the build up to date; without a slot they fall back to cached values
 * or do nothing. Direct changes of state end in Refresh so that poses and caches follow, while
 * forces only pile up in pending fields.
 */
#include "engine/physics/ArticulationBody.h"

#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace engine {
HP_REGISTER_COMPONENT(ArticulationBody);

ArticulationBody::~ArticulationBody() = default;

// The keys are the names in the stored data, so renaming one loses that value in existing data.
// Members are filled directly, without the setters, so reading never touches a built articulation.
void ArticulationBody::Fields(FieldVisitor& v) {
    Field(v, "jointType", jointType);
    Field(v, "anchorPosition", anchorPosition);
    Field(v, "anchorRotation", anchorRotation);
    Field(v, "parentAnchorPosition", parentAnchorPosition);
    Field(v, "parentAnchorRotation", parentAnchorRotation);
    Field(v, "twistLock", twistLock);
    Field(v, "swingYLock", swingYLock);
    Field(v, "swingZLock", swingZLock);
    Field(v, "linearLockX", linearLockX);
    Field(v, "xDrive", xDrive);
    Field(v, "yDrive", yDrive);
    Field(v, "zDrive", zDrive);
    Field(v, "jointFriction", jointFriction);
    Field(v, "immovable", immovable);
    Field(v, "useGravity", useGravity);
    Field(v, "selfCollision", selfCollision);
    Field(v, "linearDamping", linearDamping);
    Field(v, "angularDamping", angularDamping);
    Field(v, "mass", mass_);
    Field(v, "inertiaTensor", inertia_);
    Field(v, "maxAngularVelocity", maxAngularVelocity_);
    // Motion travels with the fields, so a copy of a moving limb keeps moving as the original did.
    Field(v, "velocity", cachedVelocity);
    Field(v, "angularVelocity", cachedAngularVelocity);
    // Stored rotations may be slightly off unit length, and the joint frames need pure rotations.
    if (v.IsReading()) {
        anchorRotation.Normalize();
        parentAnchorRotation.Normalize();
    }
}

void ArticulationBody::OnEnable() {
    world_ = &PhysicsScene::Of(gameObject()->scene()).world();
    world_->Add(this);
}

void ArticulationBody::OnDisable() {
    // Looks the scene up again with Find, which may give null, instead of going through world_, so
    // removal is skipped when the scene has no physics scene.
    if (PhysicsScene* ps = PhysicsScene::Find(gameObject()->scene())) ps->world().Remove(this);
    world_ = nullptr;
}

// For changes that cannot be patched into the running multibody. Only marks the work: the rebuild
// waits for the next SyncArticulations, so several changes in a row cost one build. A body without
// a slot has nothing built to forget.
void ArticulationBody::MarkChanged() {
    if (PhysicsScene* ps = PhysicsScene::Find(gameObject()->scene())) {
        // Forget the built articulation so that the next sync builds it from the new description.
        if (slot_) {
            PhysicsWorld& w = ps->world();
            for (auto& a : w.articulations)
                if (a.get() == slot_->articulation) a->links.clear();
            w.articulationsDirty = true;
        }
    }
}

// The sync may rebuild articulations and replace slot_, so slot_ is read only after it. Fetch the
// slot anew in each method rather than keeping it across calls, and test for null, which is the
// answer for a disabled body.
ArticulationSlot* ArticulationBody::Live() const {
    if (!world_) return nullptr; // set exactly while enabled and active
    world_->SyncArticulations();
    return slot_;
}

// Logs and returns false when a component is NaN or infinite, as one such value would spread
// through the whole multibody. Scalars are passed in x with zeros beside them.
bool ArticulationBody::CheckFinite(const Vector3& v, const char* what) const {
    if (v.IsFinite()) return true;
    Log::Error(fmt::format("ArticulationBody {}: rejected non-finite {} ({}, {}, {})", gameObject()->name(), what, v.x,
                           v.y, v.z));
    return false;
}

// A rejected mass leaves the old one in place. An accepted one is also written into the running
// multibody, without a rebuild.
void ArticulationBody::setMass(float m) {
    if (!CheckFinite(Vector3(m, 0, 0), "mass")) return;
    if (!(m > 0)) {
        Log::Error(fmt::format("ArticulationBody {}: mass must be positive, got {}", gameObject()->name(), m));
        return;
    }
    mass_ = m;
    if (ArticulationSlot* s = Live()) {
        btMultiBody& mb = *s->articulation->mb;
        // The base keeps its mass apart from the links, hence two paths. Inertia is pushed along
        // with the mass because the default tensor is derived from it.
        if (s->link < 0) {
            mb.setBaseMass(m);
            mb.setBaseInertia(bt::V(inertiaTensor()));
        } else {
            mb.getLink(s->link).m_mass = m;
            mb.getLink(s->link).m_inertiaLocal = bt::V(inertiaTensor());
        }
    }
}

// An all-zero tensor means none was authored. The ball gives 2/5 · m · 0.5² = 0.1 · m per axis, so
// a mass of 2 yields 0.2.
Vector3 ArticulationBody::inertiaTensor() const {
    // Without an authored tensor the body counts as a solid ball of radius 0.5.
    return inertia_ == Vector3() ? Vector3::one() * (0.1f * mass_) : inertia_;
}

void ArticulationBody::setInertiaTensor(const Vector3& i) {
    if (!CheckFinite(i, "inertia tensor")) return;
    inertia_ = i;
    // Setting the same mass again is what carries the new tensor into the running multibody.
    setMass(mass_);
}

void ArticulationBody::setMaxAngularVelocity(float w) {
    if (CheckFinite(Vector3(w, 0, 0), "max angular velocity")) maxAngularVelocity_ = std::fmax(w, 0.0f);
}

// Unlike the other setters this drops NaN without a log and accepts infinity; negative values
// become 0.
void ArticulationBody::setSleepThreshold(float t) {
    if (!std::isnan(t)) sleepThreshold_ = std::fmax(t, 0.0f);
}

bool ArticulationBody::isRoot() const { return root() == this; }

// Climbs to the top of the hierarchy and keeps the last match, so the highest active body wins
// even when objects without an articulation body lie between. Gives this body itself when no
// ancestor qualifies.
ArticulationBody* ArticulationBody::root() const {
    ArticulationBody* r = const_cast<ArticulationBody*>(this);
    for (Transform* t = transform()->parent(); t; t = t->parent())
        for (auto& c : t->gameObject()->components())
            if (auto* a = dynamic_cast<ArticulationBody*>(c.get()); a && a->isActiveAndEnabled()) r = a;
    return r;
}

// Bullet numbers the base -1 and the links from 0, so the base reads as 0 and the first link as 1;
// -1 means not simulated.
int ArticulationBody::index() const {
    ArticulationSlot* s = Live();
    return s ? s->link + 1 : -1;
}

// The base has no joint of its own and so reports 0, as does a body that is not simulated.
int ArticulationBody::dofCount() const {
    ArticulationSlot* s = Live();
    return s && s->link >= 0 ? s->articulation->mb->getLink(s->link).m_dofCount : 0;
}

// The centre of mass is taken to sit at the transform's origin, and the torque and turning
// arithmetic below relies on that.
Vector3 ArticulationBody::worldCenterOfMass() const { return transform()->position(); }

// Live() is called for its side effect: a pending rebuild happens before the cache is read.
Vector3 ArticulationBody::velocity() const {
    Live();
    return cachedVelocity;
}
Vector3 ArticulationBody::angularVelocity() const {
    Live();
    return cachedAngularVelocity;
}

namespace {

// After a change of state: poses, collider transforms and the velocity caches follow.
void Refresh(ArticulationSlot* s) {
    Articulation& a = *s->articulation;
    // Scratch buffers that Bullet fills while it walks the links; their contents are not used
    // afterwards.
    btAlignedObjectArray<btQuaternion> q;
    btAlignedObjectArray<btVector3> m;
    a.mb->updateCollisionObjectWorldTransforms(q, m); // the link cache below takes its poses from these
    PhysicsWorld& w = PhysicsScene::Of(s->body->gameObject()->scene()).world();
    w.RefreshLinkCache(a);
    a.mb->wakeUp();
}

} // namespace

// Shifts the base by the difference, so the whole articulation moves along and the joints keep
// their own velocities. If this link moves at 1 along x and 3 is asked for, the base gains 2.
// While not simulated, the value is just cached.
void ArticulationBody::setVelocity(const Vector3& v) {
    if (!CheckFinite(v, "velocity")) return;
    ArticulationSlot* s = Live();
    if (!s) {
        cachedVelocity = v;
        return;
    }
    btMultiBody& mb = *s->articulation->mb;
    if (mb.hasFixedBase()) {
        // Setting the velocity it already has is harmless on a fixed base and stays quiet; only a
        // real change is logged.
        if (v != cachedVelocity)
            Log::Error(fmt::format("ArticulationBody {}: the articulation is immovable", gameObject()->name()));
        return;
    }
    mb.setBaseVel(mb.getBaseVel() + bt::V(v - cachedVelocity));
    Refresh(s);
}

void ArticulationBody::setAngularVelocity(const Vector3& w) {
    if (!CheckFinite(w, "angular velocity")) return;
    ArticulationSlot* s = Live();
    if (!s) {
        cachedAngularVelocity = w;
        return;
    }
    btMultiBody& mb = *s->articulation->mb;
    if (mb.hasFixedBase()) {
        if (w != cachedAngularVelocity)
            Log::Error(fmt::format("ArticulationBody {}: the articulation is immovable", gameObject()->name()));
        return;
    }
    // A rigid turn of the whole articulation about this link's centre of mass.
    btVector3 dw = bt::V(w - cachedAngularVelocity);
    // Turning about this link also moves the base along an arc. With a change of 1 rad/s about z
    // and the base 2 units along x from the link, the base gains a velocity of 2 along y.
    btVector3 fromLink = mb.getBasePos() - bt::V(transform()->position());
    mb.setBaseOmega(mb.getBaseOmega() + dw);
    mb.setBaseVel(mb.getBaseVel() + dw.cross(fromLink));
    Refresh(s);
}

namespace {

// Spherical joint positions are kept as a quaternion; the reduced space shows its rotation vector.
btVector3 RotationVector(const btQuaternion& q0) {
    btQuaternion q = q0.w() < 0 ? -q0 : q0;
    btScalar angle = q.getAngle();
    return angle > 1e-9f ? q.getAxis() * angle : btVector3(0, 0, 0);
}
// Inverse of RotationVector. The threshold avoids dividing by a zero length.
btQuaternion FromRotationVector(const btVector3& v) {
    btScalar angle = v.length();
    return angle > 1e-9f ? btQuaternion(v / angle, angle) : btQuaternion::getIdentity();
}

enum class Part { Position, Velocity };

// A missing slot or the base gives the default value, so callers can pass Live() unchecked.
ArticulationReducedSpace Read(const ArticulationSlot* s, Part part) {
    ArticulationReducedSpace r;
    if (!s || s->link < 0) return r;
    btMultiBody& mb = *s->articulation->mb;
    const btMultibodyLink& link = mb.getLink(s->link);
    r.dofCount = link.m_dofCount;
    const btScalar* v = part == Part::Position ? mb.getJointPosMultiDof(s->link) : mb.getJointVelMultiDof(s->link);
    // Only a spherical joint's position needs converting: Bullet stores four quaternion numbers
    // for three degrees of freedom. Its velocity already has three.
    if (part == Part::Position && link.m_jointType == btMultibodyLink::eSpherical) {
        btVector3 rv = RotationVector(btQuaternion(v[0], v[1], v[2], v[3]));
        for (int i = 0; i < 3; ++i) r[i] = rv[i];
    } else {
        for (int i = 0; i < r.dofCount; ++i) r[i] = v[i];
    }
    return r;
}

// Needs a slot with a link of 0 or more, and values holding one number per degree of freedom. It
// neither checks input nor refreshes, so callers do both around it.
void Write(ArticulationSlot* s, Part part, const float* values) {
    btMultiBody& mb = *s->articulation->mb;
    const btMultibodyLink& link = mb.getLink(s->link);
    if (part == Part::Position && link.m_jointType == btMultibodyLink::eSpherical) {
        btQuaternion q = FromRotationVector(btVector3(values[0], values[1], values[2]));
        // Bullet reads the joint quaternion in the order x, y, z, w.
        float qv[4] = {q.x(), q.y(), q.z(), q.w()};
        mb.setJointPosMultiDof(s->link, qv);
    } else if (part == Part::Position) {
        mb.setJointPosMultiDof(s->link, values);
    } else {
        mb.setJointVelMultiDof(s->link, values);
    }
}

} // namespace

ArticulationReducedSpace ArticulationBody::jointPosition() const { return Read(Live(), Part::Position); }
ArticulationReducedSpace ArticulationBody::jointVelocity() const { return Read(Live(), Part::Velocity); }

// Ignored without a log for the base, a body not simulated or a count that differs from the
// joint's. All values are checked before the first write, so a bad one changes nothing.
void ArticulationBody::setJointPosition(const ArticulationReducedSpace& q) {
    ArticulationSlot* s = Live();
    if (!s || s->link < 0 || q.dofCount != dofCount()) return;
    for (int i = 0; i < q.dofCount; ++i)
        if (!std::isfinite(q[i])) return (void)CheckFinite(Vector3(q[i], 0, 0), "joint position");
    Write(s, Part::Position, q.values);
    Refresh(s);
}

void ArticulationBody::setJointVelocity(const ArticulationReducedSpace& qd) {
    ArticulationSlot* s = Live();
    if (!s || s->link < 0 || qd.dofCount != dofCount()) return;
    for (int i = 0; i < qd.dofCount; ++i)
        if (!std::isfinite(qd[i])) return (void)CheckFinite(Vector3(qd[i], 0, 0), "joint velocity");
    Write(s, Part::Velocity, qd.values);
    Refresh(s);
}

// Reports the applied force, not the pending one, so a value just given to setJointForce does not
// show here yet.
ArticulationReducedSpace ArticulationBody::jointForce() const {
    ArticulationReducedSpace r;
    r.dofCount = dofCount();
    for (int i = 0; i < r.dofCount; ++i) r[i] = appliedJointForce[i];
    return r;
}

// Replaces the pending force instead of adding to it, and needs no live slot because it only
// stores.
void ArticulationBody::setJointForce(const ArticulationReducedSpace& f) {
    for (int i = 0; i < f.dofCount && i < 3; ++i) {
        if (!std::isfinite(f[i])) return (void)CheckFinite(Vector3(f[i], 0, 0), "joint force");
        pendingJointForce[i] = f[i];
    }
}

namespace {

using Slots = std::vector<std::unique_ptr<ArticulationSlot>>;

// The root's 6 entries and every body's dofs, in the order of the start indices.
int Gather(const ArticulationSlot* rootSlot, int which, std::vector<float>& out) {
    out.clear();
    if (!rootSlot) return 0;
    const Articulation& a = *rootSlot->articulation;
    const btMultiBody& mb = *a.mb;
    out.assign(static_cast<size_t>(a.dofTotal), 0.0f);
    if (!mb.hasFixedBase()) {
        btVector3 lin, ang;
        if (which == 0) {
            lin = mb.getBasePos();
            // Bullet keeps the world-to-base rotation, so it is inverted to get the base's
            // orientation in the world. SetJointPositions inverts it back.
            ang = RotationVector(mb.getWorldToBaseRot().inverse());
        } else if (which == 1) {
            lin = mb.getBaseVel();
            ang = mb.getBaseOmega();
        }
        for (int i = 0; i < 3 && which < 2; ++i) {
            out[static_cast<size_t>(i)] = lin[i];
            out[static_cast<size_t>(3 + i)] = ang[i];
        }
    }
    for (auto& s : a.slots) {
        if (s->link < 0) continue;
        ArticulationReducedSpace r;
        if (which == 2) {
            r.dofCount = mb.getLink(s->link).m_dofCount;
            for (int i = 0; i < r.dofCount; ++i) r[i] = s->body->appliedJointForce[i];
        } else {
            r = Read(s.get(), which == 0 ? Part::Position : Part::Velocity);
        }
        for (int i = 0; i < r.dofCount; ++i) out[static_cast<size_t>(s->dofStart + i)] = r[i];
    }
    return static_cast<int>(out.size());
}

} // namespace

// These go through the root, so a call on any limb gives the lists of the whole articulation.
int ArticulationBody::GetJointPositions(std::vector<float>& out) const { return Gather(root()->Live(), 0, out); }
int ArticulationBody::GetJointVelocities(std::vector<float>& out) const { return Gather(root()->Live(), 1, out); }
int ArticulationBody::GetJointForces(std::vector<float>& out) const { return Gather(root()->Live(), 2, out); }

// One entry per slot, in slot order; use them to find a body's part in the lists above.
int ArticulationBody::GetDofStartIndices(std::vector<int>& out) const {
    out.clear();
    ArticulationSlot* s = root()->Live();
    if (!s) return 0;
    for (auto& slot : s->articulation->slots) out.push_back(slot->dofStart);
    return static_cast<int>(out.size());
}

namespace {

// Guards the list setters, which index the list and use the slot right after it. A missing slot
// fails silently, while a wrong length or a non-finite entry is logged under the name of the body
// that was called. The whole list is checked first, so a bad one is never half applied.
bool CheckList(const ArticulationBody* b, const ArticulationSlot* s, const std::vector<float>& v, const char* what) {
    if (!s) return false;
    if (static_cast<int>(v.size()) != s->articulation->dofTotal) {
        Log::Error(fmt::format("ArticulationBody {}: {} list has {} entries, the articulation has {}",
                               b->gameObject()->name(), what, v.size(), s->articulation->dofTotal));
        return false;
    }
    for (float x : v)
        if (!std::isfinite(x)) {
            Log::Error(fmt::format("ArticulationBody {}: rejected non-finite {}", b->gameObject()->name(), what));
            return false;
        }
    return true;
}

} // namespace

void ArticulationBody::SetJointPositions(const std::vector<float>& v) {
    ArticulationSlot* rs = root()->Live();
    if (!CheckList(this, rs, v, "joint position")) return;
    btMultiBody& mb = *rs->articulation->mb;
    // A fixed base keeps its pose; only the joints are then written.
    if (!mb.hasFixedBase()) {
        mb.setBasePos(btVector3(v[0], v[1], v[2]));
        mb.setWorldToBaseRot(FromRotationVector(btVector3(v[3], v[4], v[5])).inverse());
    }
    for (auto& s : rs->articulation->slots)
        if (s->link >= 0) Write(s.get(), Part::Position, v.data() + s->dofStart);
    // A single refresh after all the writes, so poses are worked out once from the complete new
    // state.
    Refresh(rs);
}

void ArticulationBody::SetJointVelocities(const std::vector<float>& v) {
    ArticulationSlot* rs = root()->Live();
    if (!CheckList(this, rs, v, "joint velocity")) return;
    btMultiBody& mb = *rs->articulation->mb;
    if (!mb.hasFixedBase()) {
        mb.setBaseVel(btVector3(v[0], v[1], v[2]));
        mb.setBaseOmega(btVector3(v[3], v[4], v[5]));
    }
    for (auto& s : rs->articulation->slots)
        if (s->link >= 0) Write(s.get(), Part::Velocity, v.data() + s->dofStart);
    Refresh(rs);
}

void ArticulationBody::SetJointForces(const std::vector<float>& v) {
    ArticulationSlot* rs = root()->Live();
    if (!CheckList(this, rs, v, "joint force")) return;
    ArticulationBody* r = rs->body;
    // The root's part adds to forces already pending, while the joint parts below replace theirs.
    r->pendingForce += Vector3(v[0], v[1], v[2]);
    r->pendingTorque += Vector3(v[3], v[4], v[5]);
    for (auto& s : rs->articulation->slots)
        if (s->link >= 0)
            for (int i = 0; i < s->articulation->mb->getLink(s->link).m_dofCount; ++i)
                s->body->pendingJointForce[i] = v[static_cast<size_t>(s->dofStart + i)];
}

// Moves the whole articulation whichever limb it is called on. Joint coordinates stay as they are,
// so the limbs follow the base rigidly. When nothing is simulated, the root's transform is set
// instead.
void ArticulationBody::TeleportRoot(const Vector3& position, const Quaternion& rotation) {
    if (!CheckFinite(position, "position") || !rotation.IsFinite()) return;
    ArticulationSlot* rs = root()->Live();
    if (!rs) {
        root()->transform()->SetPositionAndRotation(position, rotation.normalized());
        return;
    }
    rs->articulation->mb->setBaseWorldTransform(bt::T(position, rotation.normalized()));
    Refresh(rs);
}

// Only accumulates; nothing reaches the multibody here. Acceleration and VelocityChange are
// multiplied by the mass, so an acceleration of 3 on a mass of 2 is stored as a force of 6.
void ArticulationBody::AddForce(const Vector3& f, ForceMode mode) {
    if (!CheckFinite(f, "force")) return;
    switch (mode) {
    case ForceMode::Force:
        pendingForce += f;
        break;
    case ForceMode::Acceleration:
        pendingForce += f * mass_;
        break;
    case ForceMode::Impulse:
        pendingImpulse += f;
        break;
    case ForceMode::VelocityChange:
        pendingImpulse += f * mass_;
        break;
    }
}

void ArticulationBody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
    if (!CheckFinite(f, "force") || !CheckFinite(p, "force position")) return;
    AddForce(f, mode);
    // The offset from the centre adds a torque: a force of 10 along y, applied 2 units out along
    // x, gives 20 about z. AddForce scales only its own copy of f, so the mass is applied to the
    // torque separately.
    Vector3 t = Vector3::Cross(p - worldCenterOfMass(), f);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) t = t * mass_;
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange)
        pendingAngularImpulse += t;
    else
        pendingTorque += t;
}

void ArticulationBody::AddTorque(const Vector3& t, ForceMode mode) {
    if (!CheckFinite(t, "torque")) return;
    // Mass-independent modes scale by the principal inertia in the body frame.
    Quaternion r = transform()->rotation();
    // The tensor is given along the body's axes, so the vector is turned into the body frame,
    // scaled per axis and turned back.
    Vector3 scaled = r * Vector3::Scale(inertiaTensor(), Quaternion::Inverse(r) * t);
    switch (mode) {
    case ForceMode::Force:
        pendingTorque += t;
        break;
    case ForceMode::Acceleration:
        pendingTorque += scaled;
        break;
    case ForceMode::Impulse:
        pendingAngularImpulse += t;
        break;
    case ForceMode::VelocityChange:
        pendingAngularImpulse += scaled;
        break;
    }
}

// Sleep belongs to the shared multibody, so this and the two calls below concern all limbs at
// once. A body that is not simulated counts as awake.
bool ArticulationBody::IsSleeping() const {
    ArticulationSlot* s = Live();
    return s && !s->articulation->mb->isAwake();
}
void ArticulationBody::Sleep() {
    if (ArticulationSlot* s = Live()) s->articulation->mb->goToSleep();
}
void ArticulationBody::WakeUp() {
    if (ArticulationSlot* s = Live()) s->articulation->mb->wakeUp();
}

} // namespace engine
