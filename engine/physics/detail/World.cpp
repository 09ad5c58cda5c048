// The Bullet world of a scene: registration, synchronisation with the scene's transforms, the step.
#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyConstraintSolver.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/HullCollision.h"
#include "engine/physics/detail/World.h"
#include "engine/scene/GameObject.h"

namespace engine {

// Mirrors a scene into a Bullet world and carries the results back. Add and Remove keep the lists
// of colliders and bodies and mark the grouping stale; Sync then works out which body owns which
// collider, rebuilds shapes that changed and pushes poses that moved. Step syncs, applies drag,
// runs Bullet, writes the poses back to the transforms and dispatches the reports last. Version
// counters tell a pose moved by the scene from one a step wrote, so results are not fed back as
// teleports.
PhysicsWorld::PhysicsWorld(Scene& s) :
    scene(s), gravity(Physics::gravity()), collisionMatrixVersion(Physics::CollisionMatrixVersion()) {
    btDefaultCollisionConstructionInfo info;
    // Bullet takes collision algorithms from a pool of fixed-size elements, so it must know the
    // size of the hull-mesh one before the configuration is built.
    info.m_customCollisionAlgorithmMaxElementSize = HullMeshCollision::AlgorithmSize();
    config = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    hullMesh = std::make_unique<HullMeshCollision>();
    hullMesh->Register(*dispatcher);
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btMultiBodyConstraintSolver>();
    // The world keeps plain pointers to these parts. The members own them, and World.h declares
    // the world after them so that it is destroyed first.
    world = std::make_unique<btMultiBodyDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(bt::V(gravity));
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& a : articulations) Destroy(*a);
    articulations.clear();
    // The objects must leave the world here: colliderSlots is declared after world and so is
    // destroyed before it, while Bullet's world still walks its object list on destruction.
    for (auto& [c, slot] : colliderSlots)
        if (slot->inWorld) world->removeCollisionObject(slot->object.get());
    for (Rigidbody* b : rigidbodies)
        if (RigidbodySlot* s = b->slot()) {
            world->removeRigidBody(s->rb.get());
            // EnsureBody allocates the slot with new and the body holds it as a plain pointer, so
            // it is freed by hand, here and in Remove.
            delete s;
            b->setSlot(nullptr);
        }
}

void PhysicsWorld::Add(Collider* c) {
    MarkGroupsDirty();
    // Ids only grow, so walking the colliders map by id is walking it in registration order.
    c->setPhysicsId(nextId++);
    colliders[c->physicsId()] = c;
    // The slot starts without a collision object; SyncColliderObject makes one if the collider
    // turns out to be its own object.
    auto slot = std::make_unique<ColliderSlot>();
    slot->collider = c;
    c->setSlot(slot.get());
    colliderSlots[c] = std::move(slot);
}

void PhysicsWorld::Remove(Collider* c) {
    MarkGroupsDirty();
    colliders.erase(c->physicsId());
    auto it = colliderSlots.find(c);
    if (it == colliderSlots.end()) return;
    // The slot owns the collision object, so the world has to let go of it before the erase.
    if (it->second->inWorld) world->removeCollisionObject(it->second->object.get());
    colliderSlots.erase(it);
    c->setSlot(nullptr);
}

void PhysicsWorld::Add(Rigidbody* b) {
    MarkGroupsDirty();
    // Adding a body twice leaves one entry. Its Bullet body is made by EnsureBody, at the latest
    // in the next sync.
    if (std::find(rigidbodies.begin(), rigidbodies.end(), b) == rigidbodies.end()) rigidbodies.push_back(b);
}

void PhysicsWorld::Remove(Rigidbody* b) {
    MarkGroupsDirty();
    rigidbodies.erase(std::remove(rigidbodies.begin(), rigidbodies.end(), b), rigidbodies.end());
    if (RigidbodySlot* s = b->slot()) {
        world->removeRigidBody(s->rb.get());
        delete s;
        b->setSlot(nullptr);
    }
}

namespace {

// Bullet keeps one friction and one restitution per object: the first collider's material gives them.
void ApplyMaterial(btCollisionObject* o, const ShapeSet& shapes) {
    // Without colliders the object keeps the friction and restitution it has.
    if (shapes.colliders.empty()) return;
    const PhysicMaterial& m = shapes.colliders.front()->material();
    o->setFriction(m.dynamicFriction);
    o->setRestitution(m.bounciness);
}

} // namespace

RigidbodySlot* PhysicsWorld::EnsureBody(Rigidbody* b) {
    if (b->slot()) return b->slot();
    auto* s = new RigidbodySlot();
    s->body = b;
    // A Bullet body needs a shape from the start, so an empty compound stands in until
    // SyncRigidbodies builds the real one.
    auto placeholder = std::make_unique<btCompoundShape>();
    s->shapes.root = placeholder.get();
    s->shapes.shapes.push_back(std::move(placeholder));
    btRigidBody::btRigidBodyConstructionInfo info(b->mass(), nullptr, s->shapes.root, btVector3(1, 1, 1));
    // Step applies drag itself; damping in Bullet as well would slow the body twice.
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    s->rb = std::make_unique<btRigidBody>(info);
    s->rb->setWorldTransform(bt::T(b->transform()->position(), b->transform()->rotation()));
    s->tag.rigidbody = b;
    s->tag.shapes = &s->shapes;
    s->rb->setUserPointer(&s->tag);
    s->layer = b->gameObject()->layer();
    world->addRigidBody(s->rb.get(), LayerMask::Bit(s->layer), Physics::CollisionMask(s->layer));
    s->poseVersion = b->transform()->worldVersion();
    b->setSlot(s);
    return s;
}

void PhysicsWorld::RefreshGroups() {
    if (!groups.dirty && groups.structureVersion == StructureVersion::Current()) return;
    groups.dirty = false;
    groups.structureVersion = StructureVersion::Current();
    ++groups.generation;
    groups.leaversPending = true;
    groups.rigid.clear();
    groups.links.clear();
    groups.own.clear();
    for (auto& [id, c] : colliders) {
        Rigidbody* rb;
        ArticulationBody* ab;
        FindOwner(c, rb, ab);
        c->slot()->ownerRigidbody = rb;
        c->slot()->ownerArticulation = ab;
        // A trigger under a body goes here and not into the body's list, so it never becomes part
        // of the body's shape; its recorded owner makes it a moving object.
        if (c->isTrigger() || (!rb && !ab)) groups.own.push_back(c);
        if (c->isTrigger()) continue;
        if (rb) groups.rigid[rb].push_back(c);
        if (ab) groups.links[ab].push_back(c);
    }
}

void PhysicsWorld::Sync() {
    // Grouping comes first, since the steps below read its lists and the owners it leaves in the
    // slots.
    RefreshGroups();
    SyncArticulations();
    // While nothing a shape is made of has changed since the last sync, every body keeps its shapes and
    // no collider needs a look (a new body or collider regroups, and every built articulation has its own).
    const ShapeStamp stamp = CurrentShapeStamp();
    shapesSettled = stamp == keyStamp;
    if (!shapesSettled)
        for (auto& a : articulations) SyncArticulationShapes(*a);
    SyncRigidbodies();
    SyncColliderObjects();
    if (collisionMatrixVersion != Physics::CollisionMatrixVersion()) RefilterColliders();
    // The stamp from before the shape work is stored, so a counter that moves during this sync
    // makes the next one check the keys again.
    keyStamp = stamp;
}

void PhysicsWorld::SyncRigidbodies() {
    for (Rigidbody* b : rigidbodies) {
        static const std::vector<Collider*> none;
        RigidbodySlot* s = EnsureBody(b);
        btRigidBody* rb = s->rb.get();
        Transform* t = b->transform();
        // A settled, keyed body skips the lookup. Its list is then empty, but shapeChanged is
        // false and nothing reads it.
        auto found = shapesSettled && s->keyed ? groups.rigid.end() : groups.rigid.find(b);
        const std::vector<Collider*>& list = found == groups.rigid.end() ? none : found->second;
        int layer = b->gameObject()->layer();
        bool shapeChanged = !(shapesSettled && s->keyed) && !KeyMatches(s->key, list, t);
        if (shapeChanged || layer != s->layer) {
            // The layer's group and mask are given to Bullet on adding, and the old shapes are
            // freed below, so the body leaves the world for the exchange.
            world->removeRigidBody(rb);
            if (shapeChanged) {
                s->shapes = list.empty() ? ShapeSet() : BuildShapes(list, t, true);
                if (!s->shapes.root) {
                    auto empty = std::make_unique<btCompoundShape>();
                    s->shapes.root = empty.get();
                    s->shapes.shapes.push_back(std::move(empty));
                }
                rb->setCollisionShape(s->shapes.root);
                s->key = KeyFor(list, t);
                s->keyed = true;
                ApplyMaterial(rb, s->shapes);
            }
            s->layer = layer;
            world->addRigidBody(rb, LayerMask::Bit(layer), Physics::CollisionMask(layer));
            b->setMass(b->mass()); // refresh mass, inertia and flags for the new shape
        }
        // A version other than the recorded one means the transform has moved since it was last
        // read or written here. A sleeping body must also wake, or it would hang where it was put.
        if (t->worldVersion() != s->poseVersion) {
            rb->setWorldTransform(bt::T(t->position(), t->rotation()));
            rb->setInterpolationWorldTransform(rb->getWorldTransform());
            if (!b->isKinematic()) rb->activate(true);
            s->poseVersion = t->worldVersion();
        }
    }
}

void PhysicsWorld::SyncColliderObjects() {
    if (!groups.leaversPending) {
        for (Collider* c : groups.own) SyncColliderObject(c);
        return;
    }
    // After a regrouping every collider is looked at, in registration order: those that have become
    // parts of a body leave the world among the others' rebuilds, in the order they always did.
    groups.leaversPending = false;
    for (auto& [id, c] : colliders) {
        ColliderSlot& s = *c->slot();
        if (c->isTrigger() || (!s.ownerRigidbody && !s.ownerArticulation)) {
            SyncColliderObject(c);
        } else if (s.inWorld) {
            world->removeCollisionObject(s.object.get());
            s.inWorld = false;
            // An empty key forces a rebuild should the collider become its own object again.
            s.key.clear();
        }
    }
}

void PhysicsWorld::SyncColliderObject(Collider* c) {
    ColliderSlot& s = *c->slot();
    Rigidbody* rb = s.ownerRigidbody;
    ArticulationBody* ab = s.ownerArticulation;
    Transform* t = c->transform();
    bool moving = rb || ab;
    // A changed owner also rebuilds: static and moving mesh shapes differ. While the shapes are settled,
    // no layer has changed either.
    if (s.key.size() != 1 || !s.inWorld || s.tag.rigidbody != rb || s.tag.articulation != ab ||
        !(shapesSettled || (KeyMatches(s.key[0], c, t) && c->gameObject()->layer() == s.layer))) {
        const int layer = c->gameObject()->layer();
        // The world must drop the old object before its shapes and the object itself are replaced.
        if (s.inWorld) world->removeCollisionObject(s.object.get());
        std::vector<Collider*> one{c};
        s.shapes = BuildShapes(one, t, moving);
        s.object = std::make_unique<btCollisionObject>();
        s.object->setCollisionShape(s.shapes.root);
        s.tag = {&s.shapes, rb, ab};
        s.object->setUserPointer(&s.tag);
        int flags = c->isTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        flags |= moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        s.object->setCollisionFlags(flags);
        ApplyMaterial(s.object.get(), s.shapes);
        s.object->setWorldTransform(bt::T(t->position(), t->rotation()));
        world->addCollisionObject(s.object.get(), LayerMask::Bit(layer), Physics::CollisionMask(layer));
        // Static objects sleep so that static pairs are never tested; moving triggers stay awake.
        s.object->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        s.key = KeyFor(one, t);
        s.layer = layer;
        s.inWorld = true;
        s.poseVersion = t->worldVersion();
    } else if (t->worldVersion() != s.poseVersion) {
        s.object->setWorldTransform(bt::T(t->position(), t->rotation()));
        s.poseVersion = t->worldVersion();
        // Refreshes the broadphase box at once, so that a query before the next step finds the
        // collider in its new place.
        world->updateSingleAabb(s.object.get());
    }
}

void PhysicsWorld::RefilterColliders() {
    collisionMatrixVersion = Physics::CollisionMatrixVersion();
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btBroadphaseProxy* proxy = objects[i]->getBroadphaseHandle();
        // Every object's group is the one bit of its layer.
        if (!proxy || proxy->m_collisionFilterGroup == 0) continue;
        // The index of the set bit is the layer: group 8 gives 3. The cast is needed because
        // countr_zero takes only unsigned types, and the bit of layer 31 makes the int negative.
        const int layer = std::countr_zero(static_cast<uint32_t>(proxy->m_collisionFilterGroup));
        const int mask = Physics::CollisionMask(layer);
        if (proxy->m_collisionFilterMask == mask) continue;
        proxy->m_collisionFilterMask = mask;
        // A new proxy with the same group and mask: the pairs the new mask forbids go with the old one,
        // and those it allows are found as the new one enters the broadphase.
        world->refreshBroadphaseProxy(objects[i]);
        objects[i]->activate(); // a body at rest on what it may now pass through wakes up (static ones stay)
    }
}

void PhysicsWorld::WriteBackRigidbodies() {
    for (Rigidbody* b : rigidbodies) {
        RigidbodySlot* s = b->slot();
        // A kinematic body follows its transform, so there is nothing to copy back.
        if (!s || b->isKinematic()) continue;
        const btTransform& x = s->rb->getWorldTransform();
        b->transform()->SetBodyPose(bt::V(x.getOrigin()), bt::Q(x.getRotation()));
        // Recorded after the write, so that the next sync does not take the step's own result for
        // a move from outside.
        s->poseVersion = b->transform()->worldVersion();
    }
}

void PhysicsWorld::Step(float dt) {
    lastDt = dt;
    Sync();
    for (Rigidbody* b : rigidbodies) {
        // Sync has just given each listed body a slot, so no null check is needed.
        btRigidBody* rb = b->slot()->rb.get();
        if (b->isKinematic() || !rb->isActive()) continue;
        // Drag as the game's designers tuned it: v ← v / (1 + drag·dt), then the spin limit.
        rb->setLinearVelocity(rb->getLinearVelocity() / (1 + b->drag() * dt));
        // With angular drag 0.5 and dt 0.02 the spin is divided by 1.01. For drag of zero or more,
        // dividing can slow a body but not reverse it, however large the drag.
        btVector3 w = rb->getAngularVelocity() / (1 + b->angularDrag() * dt);
        float limit = b->maxAngularVelocity();
        // Shortens the vector and keeps its axis: a spin of 14 with a limit of 7 is halved.
        if (w.length() > limit) w *= limit / w.length();
        rb->setAngularVelocity(w);
    }
    for (auto& a : articulations) ApplyArticulationForces(*a, dt);
    // Both branches take the same step; this one adds its duration to the sum. With zero substeps
    // allowed, Bullet advances by dt in a single step and carries no remainder into the next call.
    if (bulletSeconds) {
        auto start = std::chrono::steady_clock::now();
        world->stepSimulation(dt, 0, dt);
        *bulletSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } else {
        world->stepSimulation(dt, 0, dt);
    }
    WriteBackRigidbodies();
    for (auto& a : articulations) RefreshLinkCache(*a);
    // Runs last, so that whatever the reports reach sees poses and link caches from after the
    // step.
    DispatchReports();
}

} // namespace engine
