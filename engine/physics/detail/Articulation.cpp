// Articulations on btMultiBody: building from the scene's bodies, rebuilding after changes, and the
// per-step forces, drives, joint friction and spin limits (all applied as joint torques before the step).
#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <BulletDynamics/Featherstone/btMultiBodyJointLimitConstraint.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/SphericalLimit.h"
#include "engine/physics/detail/World.h"
#include "engine/scene/GameObject.h"

namespace engine {

// The arrays of the per-step kinematics and velocity refresh, by link + 1.
struct ArticulationScratch {
    // Element 0 is the base and element k + 1 is link k. `rotation` is the inverse of
    // `worldToLocal`: it turns link-frame vectors to world axes.
    btAlignedObjectArray<btQuaternion> worldToLocal, rotation;
    // `localOrigin` holds world positions in spite of its name; `omega` and `velocity` are in each
    // link's own frame.
    btAlignedObjectArray<btVector3> localOrigin, omega, velocity;
};

Articulation::Articulation() : scratch(std::make_unique<ArticulationScratch>()) {}
// Defined here, where ArticulationScratch is complete, as the unique_ptr needs the full type to
// delete it.
Articulation::~Articulation() = default;

// Only registers the body. Building waits for SyncChangedArticulations, so a whole hierarchy
// enabled in one go is built once and not once per body.
void PhysicsWorld::Add(ArticulationBody* b) {
    MarkGroupsDirty();
    articulationBodies.push_back(b);
    articulationsDirty = true;
}

void PhysicsWorld::Remove(ArticulationBody* b) {
    MarkGroupsDirty();
    articulationBodies.erase(std::remove(articulationBodies.begin(), articulationBodies.end(), b),
                             articulationBodies.end());
    articulationsDirty = true;
}

namespace {

// A disabled body counts as absent, so bodies below it hang on the next active one further up.
ArticulationBody* BodyOn(GameObject* go) {
    for (auto& c : go->components())
        if (auto* a = dynamic_cast<ArticulationBody*>(c.get()); a && a->isActiveAndEnabled()) return a;
    return nullptr;
}

// Depth first below `t`, children in order; bodies hang on the nearest body above them.
void Collect(Transform* t, int parent, std::vector<ArticulationBody*>& order, std::vector<int>& parents) {
    for (Transform* c : t->children()) {
        if (!c->gameObject()->activeInHierarchy()) continue;
        int here = parent;
        if (ArticulationBody* b = BodyOn(c->gameObject())) {
            // The parent is recorded before `here` moves on to this body, so a parent's index is
            // always lower than its child's. For a root with children A and C, and B below A, the
            // order is root, A, B, C and the parents are -1, 0, 1, 0.
            order.push_back(b);
            parents.push_back(parent);
            here = static_cast<int>(order.size()) - 1;
        }
        Collect(c, here, order, parents);
    }
}

bool IsRootBody(ArticulationBody* b) {
    for (Transform* t = b->transform()->parent(); t; t = t->parent())
        if (BodyOn(t->gameObject())) return false;
    return true;
}

// Link -1 is the base. Bullet stores the base rotation as world-to-base, hence the inverse. For
// the other links the cached transform is only as fresh as the last kinematics pass.
btQuaternion LinkRotation(const btMultiBody& mb, int link) {
    return link < 0 ? mb.getWorldToBaseRot().inverse() : mb.getLink(link).m_cachedWorldTransform.getRotation();
}

btVector3 LinkOrigin(const btMultiBody& mb, int link) {
    return link < 0 ? mb.getBasePos() : mb.getLink(link).m_cachedWorldTransform.getOrigin();
}

// Multiplies by the object's scale in spite of its name: an anchor at (0.5, 0, 0) on an object
// scaled by 2 lies 1 unit out. The Bullet link frames carry no scale, so lengths must have it
// applied beforehand.
Vector3 Unscaled(const Vector3& v, Transform* t) { return Vector3::Scale(v, t->lossyScale()); }

} // namespace

// First rebuilds the articulations whose set of bodies or parents changed, then moves those whose
// root transform was changed from outside.
void PhysicsWorld::SyncChangedArticulations() {
    // A re-parented body rebuilds its articulation; the parents need a look only after the scenes' structure changed.
    if (!articulationsDirty && articulationStructureVersion != StructureVersion::Current()) {
        for (auto& a : articulations)
            for (auto& s : a->slots)
                if (s->body->transform()->parent() != s->parentTransform) articulationsDirty = true;
    }
    articulationStructureVersion = StructureVersion::Current();
    if (articulationsDirty) {
        articulationsDirty = false;
        // Must come before Build, which ends by looking up each link's colliders in these groups.
        RefreshGroups();
        std::vector<std::unique_ptr<Articulation>> keep;
        std::vector<std::pair<std::vector<ArticulationBody*>, std::vector<int>>> wanted;
        for (ArticulationBody* b : articulationBodies) {
            if (!IsRootBody(b)) continue;
            std::vector<ArticulationBody*> order{b};
            // The root is entry 0 with parent -1, so Collect starts with 0 as the parent index.
            std::vector<int> parents{-1};
            Collect(b->transform(), 0, order, parents);
            wanted.emplace_back(std::move(order), std::move(parents));
        }
        for (auto& a : articulations) {
            // An articulation is kept if it has the same bodies in the same order with the same
            // parent indices. This spares untouched articulations a rebuild when some other body
            // comes or goes.
            auto same = std::find_if(wanted.begin(), wanted.end(), [&](auto& w) {
                if (w.first.size() != a->links.size() || w.second != a->parents) return false;
                for (size_t i = 0; i < w.first.size(); ++i)
                    if (a->links[i].get() != w.first[i]) return false;
                return true;
            });
            if (same != wanted.end()) {
                // What is left in `wanted` after the loop has no match and is built anew.
                wanted.erase(same);
                keep.push_back(std::move(a));
            } else {
                // Old articulations are taken down before any Build, so a body that moves to
                // another one has its old slot cleared first and then receives the new one. The
                // joint state carries over through the poses and cached velocities on the bodies.
                Destroy(*a);
            }
        }
        articulations = std::move(keep);
        for (auto& [order, parents] : wanted) Build(order, parents);
    }
    for (auto& a : articulations) {
        Transform* rootT = a->rootTransform;
        // WriteBack stores the version after its own writes, so a difference means that something
        // else moved the root.
        if (rootT->worldVersion() != a->rootPoseVersion) {
            // The root was moved through its transform: the articulation follows, as TeleportRoot.
            a->mb->setBaseWorldTransform(bt::T(rootT->position(), rootT->rotation()));
            btAlignedObjectArray<btQuaternion> q;
            btAlignedObjectArray<btVector3> m;
            // The joint positions are unchanged, so the limbs follow the new base rigidly. The
            // cached link transforms have to be current before WriteBackArticulation reads them.
            a->mb->forwardKinematics(q, m);
            a->mb->updateCollisionObjectWorldTransforms(q, m);
            WriteBackArticulation(*a);
        }
    }
}

void PhysicsWorld::SyncArticulationShapes(Articulation& a) {
    // Static, so that a slot's pointer to the empty list stays valid between calls.
    static const std::vector<Collider*> none;
    for (auto& s : a.slots) {
        // The list pointer leads into the groups, so it is looked up again whenever their
        // generation changes.
        if (!s->colliders || s->groupsGeneration != groups.generation) {
            auto found = groups.links.find(s->body);
            s->colliders = found == groups.links.end() ? &none : &found->second;
            s->groupsGeneration = groups.generation;
        }
        const std::vector<Collider*>& list = *s->colliders;
        Transform* t = s->body->transform();
        bool same = KeyMatches(s->key, list, t);
        int layer = s->body->gameObject()->layer();
        // The filter group is fixed when a collider is added, so a change of layer needs the
        // collider taken out and added again even if its shapes are the same. A missing broadphase
        // handle means it is not in the world.
        if (same && s->collider && s->collider->getBroadphaseHandle() &&
            s->collider->getBroadphaseHandle()->m_collisionFilterGroup == LayerMask::Bit(layer))
            continue;
        if (same && !s->collider && list.empty()) continue;
        // Has to leave the world before the assignment below replaces the shapes it points to.
        if (s->collider) world->removeCollisionObject(s->collider.get());
        s->key = KeyFor(list, t);
        s->shapes = list.empty() ? ShapeSet() : BuildShapes(list, t, true);
        // A link without shapes stays in the multibody with its mass and joint. Bullet holds a
        // bare pointer to the collider, so that is cleared before the collider is freed.
        if (!s->shapes.root) {
            if (s->link < 0)
                a.mb->setBaseCollider(nullptr);
            else
                a.mb->getLink(s->link).m_collider = nullptr;
            s->collider.reset();
            continue;
        }
        s->collider = std::make_unique<btMultiBodyLinkCollider>(a.mb.get(), s->link);
        s->collider->setCollisionShape(s->shapes.root);
        // Set before the collider is added, because Bullet computes the first broadphase box from
        // this pose.
        s->collider->setWorldTransform(btTransform(LinkRotation(*a.mb, s->link), LinkOrigin(*a.mb, s->link)));
        s->tag = {&s->shapes, nullptr, s->body};
        s->collider->setUserPointer(&s->tag);
        // The first collider's material stands for the whole link.
        const PhysicMaterial& m = list.front()->material();
        s->collider->setFriction(m.dynamicFriction);
        s->collider->setRestitution(m.bounciness);
        world->addCollisionObject(s->collider.get(), LayerMask::Bit(layer), Physics::CollisionMask(layer));
        if (s->link < 0)
            a.mb->setBaseCollider(s->collider.get());
        else
            a.mb->getLink(s->link).m_collider = s->collider.get();
    }
}

// Creates the multibody from `order`, sets its joints to match the scene, then adds limits, slots
// and colliders. Entry 0 becomes the base and entry i becomes link i - 1; parents must come before
// their children.
void PhysicsWorld::Build(const std::vector<ArticulationBody*>& order, const std::vector<int>& parents) {
    auto art = std::make_unique<Articulation>();
    Articulation& a = *art;
    ArticulationBody* root = order[0];
    int n = static_cast<int>(order.size());
    auto inertiaOf = [&](ArticulationBody* b) {
        Vector3 i = b->inertiaTensor();
        return bt::V(i);
    };
    // The base is not counted as a link, hence n - 1. An immovable root makes a fixed base, and
    // the last argument allows sleeping.
    a.mb = std::make_unique<btMultiBody>(n - 1, root->mass(), inertiaOf(root), root->immovable, true);
    a.mb->setBaseWorldTransform(bt::T(root->transform()->position(), root->transform()->rotation()));
    for (int i = 1; i < n; ++i) {
        ArticulationBody* b = order[static_cast<size_t>(i)];
        ArticulationBody* p = order[static_cast<size_t>(parents[static_cast<size_t>(i)])];
        // From index in `order` to Bullet link number: parent 0 gives -1, the base, and parent 3
        // gives link 2.
        int parentLink = parents[static_cast<size_t>(i)] - 1;
        // At joint position 0 the anchor frames coincide: parent→this turns by anchor · parentAnchor⁻¹.
        btQuaternion rotParentToThis = bt::Q(b->anchorRotation * Quaternion::Inverse(b->parentAnchorRotation));
        // `d` runs from the parent's centre of mass to the pivot, in the parent's frame, and `e`
        // from the pivot to this link's centre, in its own frame. The anchor is measured from the
        // centre to the pivot, so it is negated.
        btVector3 d = bt::V(Unscaled(b->parentAnchorPosition, p->transform()));
        btVector3 e = -bt::V(Unscaled(b->anchorPosition, b->transform()));
        // The joint turns about or slides along the x axis of the anchor frame, expressed in the
        // link's frame.
        btVector3 axis = bt::V(b->anchorRotation * Vector3::right());
        switch (b->jointType) {
        case ArticulationJointType::Fixed:
            a.mb->setupFixed(i - 1, b->mass(), inertiaOf(b), parentLink, rotParentToThis, d, e);
            break;
        case ArticulationJointType::Revolute:
            a.mb->setupRevolute(i - 1, b->mass(), inertiaOf(b), parentLink, rotParentToThis, axis, d, e, true);
            break;
        case ArticulationJointType::Prismatic:
            a.mb->setupPrismatic(i - 1, b->mass(), inertiaOf(b), parentLink, rotParentToThis, axis, d, e, true);
            break;
        case ArticulationJointType::Spherical:
            a.mb->setupSpherical(i - 1, b->mass(), inertiaOf(b), parentLink, rotParentToThis, d, e, true);
            break;
        }
    }
    // Assigns the dof offsets and sizes the buffers, so it must follow the last setup call and
    // come before any joint position or velocity is set.
    a.mb->finalizeMultiDof();
    a.mb->setLinearDamping(root->linearDamping);
    a.mb->setAngularDamping(root->angularDamping);
    a.mb->setHasSelfCollision(root->selfCollision);
    a.mb->setMaxCoordinateVelocity(1e4f); // the spin limits are ours, applied before each step
    a.mb->setUseGyroTerm(true);

    // Joint coordinates and rates that reproduce the bodies' current poses and velocities.
    for (int i = 1; i < n; ++i) {
        ArticulationBody* b = order[static_cast<size_t>(i)];
        ArticulationBody* p = order[static_cast<size_t>(parents[static_cast<size_t>(i)])];
        const btMultibodyLink& link = a.mb->getLink(i - 1);
        btQuaternion rc = bt::Q(b->transform()->rotation()), rp = bt::Q(p->transform()->rotation());
        // rc⁻¹ · rp is the present turn from parent to link; taking off the turn at joint position
        // 0 leaves the part made by the joint alone.
        btQuaternion dq = rc.inverse() * rp * link.m_zeroRotParentToThis.inverse();
        // The top axis is the angular part and is zero for a prismatic joint, whose direction is
        // in the bottom one.
        btVector3 axis = link.getAxisTop(0).length2() > 0 ? link.getAxisTop(0) : link.getAxisBottom(0);
        btVector3 wc = bt::V(b->cachedAngularVelocity), wp = bt::V(p->cachedAngularVelocity);
        btVector3 vc = bt::V(b->cachedVelocity), vp = bt::V(p->cachedVelocity);
        btVector3 pc = bt::V(b->transform()->position()), pp = bt::V(p->transform()->position());
        switch (b->jointType) {
        case ArticulationJointType::Fixed:
            break;
        case ArticulationJointType::Revolute: {
            // Bullet builds the joint's rotation with the angle negated, hence the -2. With 0.866
            // for w and -0.5 along the axis, atan2 gives -30° and q is 60°.
            btScalar q = -2 * std::atan2(dq.x() * axis.x() + dq.y() * axis.y() + dq.z() * axis.z(), dq.w());
            // A quaternion and its negative are the same rotation but can give angles a full turn
            // apart. This brings 300° to -60°, so that the joint limits see the near value.
            q = std::remainder(q, btScalar(2 * SIMD_PI));
            btScalar qd = (wc - wp).dot(quatRotate(rc, axis));
            a.mb->setJointPos(i - 1, q);
            a.mb->setJointVel(i - 1, qd);
            break;
        }
        case ArticulationJointType::Prismatic: {
            // Where the link's centre would be at slide 0; its distance from there along the axis
            // is the joint position.
            btVector3 zero = pp + quatRotate(rp, link.m_eVector) + quatRotate(rc, link.m_dVector);
            btVector3 worldAxis = quatRotate(rc, link.getAxisBottom(0));
            a.mb->setJointPos(i - 1, (pc - zero).dot(worldAxis));
            // Takes off the velocity the parent's motion gives this point, vp + wp × r, so only
            // sliding along the axis remains.
            a.mb->setJointVel(i - 1, (vc - vp - wp.cross(pc - pp)).dot(worldAxis));
            break;
        }
        case ArticulationJointType::Spherical: {
            // Bullet negates the fourth component when it turns a spherical joint position into a
            // rotation, so w is stored negated to give dq back.
            btScalar q[4] = {dq.x(), dq.y(), dq.z(), -dq.w()};
            // The rates of a spherical joint are about the link's own axes, so the relative spin
            // is brought from world to link frame.
            btVector3 rel = quatRotate(rc.inverse(), wc - wp);
            btScalar qd[3] = {rel.x(), rel.y(), rel.z()};
            a.mb->setJointPosMultiDof(i - 1, q);
            a.mb->setJointVelMultiDof(i - 1, qd);
            break;
        }
        }
    }
    if (!root->immovable) {
        a.mb->setBaseVel(bt::V(root->cachedVelocity));
        a.mb->setBaseOmega(bt::V(root->cachedAngularVelocity));
    }
    btAlignedObjectArray<btQuaternion> scratchQ;
    btAlignedObjectArray<btVector3> scratchM;
    // Fills the cached world transforms of the links, which the collider poses are read from
    // further down.
    a.mb->forwardKinematics(scratchQ, scratchM);

    a.layer = root->gameObject()->layer();
    a.rootTransform = root->transform();
    world->addMultiBody(a.mb.get(), LayerMask::Bit(a.layer), Physics::CollisionMask(a.layer));
    a.dofTotal = 6 + a.mb->getNumDofs();
    for (int i = 0; i < n; ++i) {
        ArticulationBody* b = order[static_cast<size_t>(i)];
        a.links.emplace_back(b);
        auto slot = std::make_unique<ArticulationSlot>();
        slot->body = b;
        slot->handle = b;
        slot->articulation = &a;
        slot->link = i - 1;
        // The base takes entries 0 to 5, even when fixed. A revolute link followed by a spherical
        // one start at 6 and 7, and the total is 10.
        slot->dofStart = i == 0 ? 0 : 6 + a.mb->getLink(i - 1).m_dofOffset;
        // Kept for the re-parenting check in SyncChangedArticulations.
        slot->parentTransform = b->transform()->parent();
        b->setSlot(slot.get());
        a.slots.push_back(std::move(slot));
        if (i == 0) continue;
        int l = i - 1;
        // Revolute limits are given in degrees and prismatic ones in length units, which pass
        // through unchanged.
        auto deg = [&](float v) { return b->jointType == ArticulationJointType::Revolute ? v * Mathf::Deg2Rad : v; };
        auto limit1 = [&](ArticulationDofLock lock, const ArticulationDrive& drive) {
            // A free dof needs no constraint, and a locked one is a limit from 0 to 0.
            if (lock == ArticulationDofLock::Free) return;
            float lo = lock == ArticulationDofLock::Locked ? 0 : deg(drive.lowerLimit);
            float hi = lock == ArticulationDofLock::Locked ? 0 : deg(drive.upperLimit);
            a.constraints.push_back(std::make_unique<btMultiBodyJointLimitConstraint>(a.mb.get(), l, lo, hi));
        };
        if (b->jointType == ArticulationJointType::Revolute) limit1(b->twistLock, b->xDrive);
        if (b->jointType == ArticulationJointType::Prismatic) limit1(b->linearLockX, b->xDrive);
        if (b->jointType == ArticulationJointType::Spherical) {
            auto range = [](ArticulationDofLock lock, const ArticulationDrive& d) {
                if (lock == ArticulationDofLock::Free) return SIMD_PI;
                if (lock == ArticulationDofLock::Locked) return btScalar(0);
                // The cone is symmetric, so the wider side counts both ways: limits of -20° and
                // 45° give 0.785 rad.
                return std::fmax(std::fabs(d.lowerLimit), std::fabs(d.upperLimit)) * Mathf::Deg2Rad;
            };
            if (b->twistLock != ArticulationDofLock::Free || b->swingYLock != ArticulationDofLock::Free ||
                b->swingZLock != ArticulationDofLock::Free)
                a.constraints.push_back(
                    MakeSphericalLimit(a.mb.get(), l,
                                       {range(b->twistLock, b->xDrive), range(b->swingYLock, b->yDrive),
                                        range(b->swingZLock, b->zDrive)}));
        }
        // Joint friction stops a dof at most: the inertia it may stop within a step is at least half the
        // link's own about the joint (half, as the parent's side turns the other way).
        const btMultibodyLink& link = a.mb->getLink(l);
        for (int d = 0; d < link.m_dofCount; ++d) {
            float& stopInertia = a.slots.back()->frictionInertia[d];
            if (b->jointType == ArticulationJointType::Prismatic) {
                stopInertia = 0.5f * link.m_mass;
                continue;
            }
            const btVector3 axis = link.getAxisTop(d).normalized();
            const btVector3 toCom = link.m_dVector;
            const btVector3 i = link.m_inertiaLocal;
            const float own = i.x() * axis.x() * axis.x() + i.y() * axis.y() * axis.y() + i.z() * axis.z() * axis.z();
            // Parallel axis theorem: the inertia about the centre plus mass times the squared
            // distance from centre to axis. With 0.1 own inertia, mass 2 and the centre 0.5 off
            // the axis, this is 0.5 · (0.1 + 2 · 0.25) = 0.3.
            stopInertia = 0.5f * (own + link.m_mass * (toCom.length2() - toCom.dot(axis) * toCom.dot(axis)));
        }
    }
    a.parents = parents;
    for (auto& c : a.constraints) {
        c->finalizeMultiDof();
        world->addMultiBodyConstraint(c.get());
    }
    a.mb->updateCollisionObjectWorldTransforms(scratchQ, scratchM);
    // `a` still refers to the same object after the move, because the vector holds it by pointer.
    articulations.push_back(std::move(art));
    SyncArticulationShapes(a);
    // Runs last, as it writes the poses back and records the root's version; otherwise the next
    // sync could take the root as moved from outside.
    RefreshLinkCache(a);
}

// Takes everything out of the world before it is freed, as the world holds bare pointers to the
// constraints, the colliders and the multibody.
void PhysicsWorld::Destroy(Articulation& a) {
    for (auto& c : a.constraints) world->removeMultiBodyConstraint(c.get());
    for (auto& s : a.slots) {
        if (s->collider) world->removeCollisionObject(s->collider.get());
        // The handle may be null if the body is gone, and the slot is cleared only if it is still
        // this one.
        if (ArticulationBody* b = s->handle.get(); b && b->slot() == s.get()) b->setSlot(nullptr);
    }
    world->removeMultiBody(a.mb.get());
    a.constraints.clear();
    a.slots.clear();
}

namespace {

// Each link's pose and velocity, parents first, in one pass that reads the links' fields directly:
// btMultiBody::forwardKinematics term for term (without the parent rotation matrices it builds and never
// reads), the link's rotation as its cached transform gives it back, and btMultiBody::compTreeLinkVelocities
// term for term (velocities in the link's own frame).
void LinkKinematics(btMultiBody& mb, ArticulationScratch& x) {
    const int n = mb.getNumLinks();
    x.worldToLocal.resize(n + 1);
    x.localOrigin.resize(n + 1);
    x.rotation.resize(n + 1);
    x.omega.resize(n + 1);
    x.velocity.resize(n + 1);
    const btQuaternion& baseRot = mb.getWorldToBaseRot();
    x.worldToLocal[0] = baseRot;
    x.localOrigin[0] = mb.getBasePos();
    x.rotation[0] = LinkRotation(mb, -1);
    // Bullet keeps the base velocities in world axes; they are turned into the base frame to start
    // the chain.
    x.omega[0] = quatRotate(baseRot, mb.getBaseOmega());
    x.velocity[0] = quatRotate(baseRot, mb.getBaseVel());
    // The first six entries of the velocity vector belong to the base.
    const btScalar* jointVelocities = mb.getVelocityVector() + 6;
    for (int k = 0; k < n; ++k) {
        btMultibodyLink& link = mb.getLink(k);
        const int parent = link.m_parent;
        // Reads the parent's entry, which is already filled because a parent's link number is
        // lower than its child's.
        const btQuaternion& q = x.worldToLocal[k + 1] = link.m_cachedRotParentToThis * x.worldToLocal[parent + 1];
        x.localOrigin[k + 1] = x.localOrigin[parent + 1] + quatRotate(q.inverse(), link.m_cachedRVector);
        btTransform& tr = link.m_cachedWorldTransform;
        tr.setIdentity();
        tr.setOrigin(x.localOrigin[k + 1]);
        // Negating the vector part inverts the unit quaternion, turning world-to-link into
        // link-to-world.
        tr.setRotation(btQuaternion(-q.x(), -q.y(), -q.z(), q.w()));
        // Read back from the matrix instead of using the quaternion above, so the result has the
        // same bits as LinkRotation would return.
        x.rotation[k + 1] = tr.getRotation();
        btVector3& omega = x.omega[k + 1];
        btVector3& velocity = x.velocity[k + 1];
        // Carries the parent's velocity over to this link's origin and frame; the loop below adds
        // the joint's own motion.
        btMultiBody::spatialTransform(btMatrix3x3(link.m_cachedRotParentToThis), link.m_cachedRVector,
                                      x.omega[parent + 1], x.velocity[parent + 1], omega, velocity);
        const btScalar* jointVel = jointVelocities + link.m_dofOffset;
        for (int dof = 0; dof < link.m_dofCount; ++dof) {
            omega += jointVel[dof] * link.getAxisTop(dof);
            velocity += jointVel[dof] * link.getAxisBottom(dof);
        }
    }
}

} // namespace

void PhysicsWorld::RefreshLinkCache(Articulation& a) {
    btMultiBody& mb = *a.mb;
    // Bullet leaves the links' cached world transforms a step behind. It places the link colliders by
    // the same sums, but not to the same last bits, so the poses come from the one kinematics pass here.
    ArticulationScratch& x = *a.scratch;
    LinkKinematics(mb, x);
    for (auto& s : a.slots) {
        if (s->link < 0) {
            s->body->cachedVelocity = bt::V(mb.getBaseVel());
            s->body->cachedAngularVelocity = bt::V(mb.getBaseOmega());
        } else {
            // The pass gives velocities in link frames, while the bodies cache them in world axes.
            const btQuaternion& r = x.rotation[s->link + 1];
            s->body->cachedVelocity = bt::V(quatRotate(r, x.velocity[s->link + 1]));
            s->body->cachedAngularVelocity = bt::V(quatRotate(r, x.omega[s->link + 1]));
        }
    }
    WriteBack(a, &x.rotation[0]);
}

// Takes the rotations from the links' cached transforms, so forward kinematics must have run since
// the last change.
void PhysicsWorld::WriteBackArticulation(Articulation& a) { WriteBack(a, nullptr); }

void PhysicsWorld::WriteBack(Articulation& a, const btQuaternion* rotations) {
    // The root first: it marks every limb below it, so the limbs after it need not mark their own again.
    for (auto& s : a.slots) {
        const Vector3 p = bt::V(LinkOrigin(*a.mb, s->link));
        const Quaternion r = bt::Q(rotations ? rotations[s->link + 1] : LinkRotation(*a.mb, s->link));
        if (s->link < 0)
            s->body->transform()->SetBodyPose(p, r);
        else
            s->body->transform()->SetPositionAndRotationBelowSet(p, r);
    }
    // Read after the writes, so that they do not count as an outside move.
    a.rootPoseVersion = a.rootTransform->worldVersion();
}

// Turns what was queued on the bodies since the last call into forces and joint torques for one
// step, and empties the queues. `dt` must be the length of that step and not zero, since impulses
// and friction are divided by it.
void PhysicsWorld::ApplyArticulationForces(Articulation& a, float dt) {
    btMultiBody& mb = *a.mb;
    mb.clearForcesAndTorques();
    ArticulationBody* root = a.slots[0]->body;
    // Bullet compares a sum of squared speeds, v², while the threshold means v²/2: 0.005 becomes
    // 0.01.
    mb.setSleepThreshold(2 * (root->sleepThreshold() < 0 ? Physics::sleepThreshold() : root->sleepThreshold()));
    const btScalar* jointVelocities = mb.getVelocityVector() + 6;
    // Whether anything pushes matters only to an articulation asleep.
    const bool asleep = !mb.isAwake();
    bool push = false;
    // An impulse of zero adds nothing: the sums below start from zero, so even a zero's sign is lost.
    auto perStep = [dt](const Vector3& v, const Vector3& impulse) {
        // A force held for one step that adds up to the impulse: 3 N·s with dt 0.02 is 150 N.
        return impulse == Vector3() ? v : v + impulse / dt;
    };
    for (auto& s : a.slots) {
        ArticulationBody* b = s->body;
        btVector3 f = bt::V(perStep(b->pendingForce, b->pendingImpulse));
        btVector3 t = bt::V(perStep(b->pendingTorque, b->pendingAngularImpulse));
        // The world applies gravity to the whole multibody, so a body without gravity gets the
        // opposite force: mass 2 under -9.81 is pushed up with 19.62.
        if (!b->useGravity) f -= bt::V(gravity) * b->mass();
        if (asleep)
            push = push || b->pendingForce != Vector3() || b->pendingImpulse != Vector3() ||
                   b->pendingTorque != Vector3() || b->pendingAngularImpulse != Vector3();
        b->pendingForce = b->pendingTorque = b->pendingImpulse = b->pendingAngularImpulse = Vector3();
        if (s->link < 0) {
            mb.addBaseForce(f);
            mb.addBaseTorque(t);
            btVector3 w = mb.getBaseOmega();
            if (w.length() > b->maxAngularVelocity()) mb.setBaseOmega(w * (b->maxAngularVelocity() / w.length()));
            continue;
        }
        // The link's sums directly, as addLinkForce, addLinkTorque and addJointTorqueMultiDof add to them.
        btMultibodyLink& link = mb.getLink(s->link);
        link.m_appliedForce += f;
        link.m_appliedTorque += t;
        const btScalar* q = link.m_jointPos;
        const btScalar* qd = jointVelocities + link.m_dofOffset;
        const ArticulationDrive* drives[3] = {&b->xDrive, &b->yDrive, &b->zDrive};
        bool angular = b->jointType != ArticulationJointType::Prismatic;
        // A spherical joint's rotation vector, taken only for a drive with stiffness.
        const bool spherical = b->jointType == ArticulationJointType::Spherical;
        btVector3 rv(0, 0, 0);
        bool rvKnown = !spherical;
        float speed2 = 0;
        for (int d = 0; d < link.m_dofCount; ++d) {
            const ArticulationDrive& drive = *drives[d];
            float scale = angular ? Mathf::Deg2Rad : 1.0f;
            // Targets of angular drives are in degrees, and a target velocity of 90 becomes 1.571
            // rad/s.
            const float damped = drive.damping * (drive.targetVelocity * scale - qd[d]);
            float tau = damped; // a stiffness of 0 adds a zero, which leaves a damping force that is not one
            if (drive.stiffness != 0 || damped == 0) {
                if (!rvKnown) {
                    btQuaternion jq(q[0], q[1], q[2], q[3]);
                    // Both signs are the same rotation; a w of at least 0 picks the turn of at
                    // most 180°, so the drive pulls the short way round.
                    if (jq.w() < 0) jq = -jq;
                    btScalar angle = jq.getAngle();
                    // Near zero the axis is undefined, so the rotation vector is taken as zero.
                    rv = angle > 1e-9f ? jq.getAxis() * angle : btVector3(0, 0, 0);
                    rvKnown = true;
                }
                const float pos = spherical ? rv[d] : q[0];
                tau = drive.stiffness * (drive.target * scale - pos) + damped;
            }
            // The force limit caps the drive alone; queued joint forces and friction are added
            // after it.
            tau = Mathf::Clamp(tau, -drive.forceLimit, drive.forceLimit);
            // Friction: up to jointFriction against the dof's motion, never more than stops it in this step.
            float friction = 0;
            if (b->jointFriction > 0 && qd[d] != 0) {
                // The torque that would bring the dof to rest within dt. An inertia of 0.3 at 2
                // rad/s and dt 0.02 gives 30, so a joint friction of 5 acts in full, while at 0.2
                // rad/s it is held to 3 and cannot reverse the motion.
                const float stop = s->frictionInertia[d] * std::fabs(qd[d]) / dt;
                friction = -std::copysign(std::fmin(b->jointFriction, stop), qd[d]);
            }
            link.m_jointTorque[d] += tau + b->pendingJointForce[d] + friction;
            // Keeps the value that went into this step readable after the queue is cleared.
            b->appliedJointForce[d] = b->pendingJointForce[d];
            push = push || (asleep && b->pendingJointForce[d] != 0);
            b->pendingJointForce[d] = 0;
            speed2 += qd[d] * qd[d];
        }
        // All rates are scaled by one factor, so the spin axis stays the same: rates (6, 8, 0)
        // with a limit of 5 become (3, 4, 0).
        if (angular && link.m_dofCount > 0 && speed2 > b->maxAngularVelocity() * b->maxAngularVelocity()) {
            float k = b->maxAngularVelocity() / std::sqrt(speed2);
            btScalar* slowed = mb.getJointVelMultiDof(s->link);
            for (int d = 0; d < link.m_dofCount; ++d) slowed[d] *= k;
        }
    }
    // Only queued forces, torques and impulses wake a sleeping articulation; drives, friction and
    // the gravity offset do not.
    if (push) mb.wakeUp();
}

} // namespace engine
