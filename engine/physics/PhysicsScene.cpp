/*
 * Runs one scene's physics on a Bullet world and answers casts against it. Simulate checks the
 * step length and leaves the step to PhysicsWorld. A cast clears the hit list, rejects unusable
 * input, syncs pending changes, bounds its length, and then lets Bullet call RayHits or SweepHits
 * for what it meets. Both filter through Accepts and store through a HitTable, which keeps one
 * entry per collider and is sorted at the end.
 */
#include "engine/physics/PhysicsScene.h"

#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

GameObject* Collision::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* Collision::transform() const { return collider ? collider->transform() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
ArticulationBody* RaycastHit::articulationBody() const {
    return collider ? collider->attachedArticulationBody() : nullptr;
}
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

PhysicsScene::PhysicsScene(Scene& scene) : world_(std::make_unique<PhysicsWorld>(scene)) {}
PhysicsScene::~PhysicsScene() = default;

PhysicsScene& PhysicsScene::Of(Scene* scene) {
    if (!scene) throw std::invalid_argument("PhysicsScene::Of: no scene");
    return scene->Extension<PhysicsScene>();
}
PhysicsScene* PhysicsScene::Find(Scene* scene) { return scene ? scene->FindExtension<PhysicsScene>() : nullptr; }

Vector3 PhysicsScene::gravity() const { return world_->gravity; }

void PhysicsScene::setGravity(const Vector3& g) {
    world_->gravity = g;
    world_->world->setGravity(bt::V(g));
    // Bullet's setGravity writes the vector into active bodies and passes over sleeping ones, so
    // each body's own useGravity setting is applied again afterwards.
    for (Rigidbody* b : world_->rigidbodies) b->setUseGravity(b->useGravity());
}

void PhysicsScene::Simulate(float dt) {
    // Written as !(dt > 0) so that NaN is rejected along with zero and negative steps.
    if (!(dt > 0) || !std::isfinite(dt))
        throw std::invalid_argument("PhysicsScene::Simulate: step length must be positive, got " + std::to_string(dt));
    world_->Step(dt);
}

namespace {

bool Accepts(const btCollisionObject* o, int32_t layerMask, bool hitTriggers) {
    const btBroadphaseProxy* p = o->getBroadphaseHandle();
    // An object outside the broadphase has no proxy to test. The group must share a bit with
    // layerMask: group 8 passes mask 12 but not mask 4.
    if (!p || !(p->m_collisionFilterGroup & layerMask)) return false;
    return hitTriggers || !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// Nearest hit per collider: a cast meets few colliders, so a flat list searched in turn is enough.
struct HitTable {
    std::vector<RaycastHit>& hits;
    void Add(const btCollisionObject* o, int child, float distance, const Vector3& point, const Vector3& normal) {
        auto* tag = static_cast<const ObjectTag*>(o->getUserPointer());
        if (!tag) return;
        Collider* c = tag->shapes->ColliderAt(child);
        if (!c) return;
        // A collider met at 4.0 and again at 2.5 has its whole entry replaced; a later hit at 3.0
        // is dropped.
        auto it = std::find_if(hits.begin(), hits.end(), [c](const RaycastHit& h) { return h.collider == c; });
        if (it == hits.end())
            hits.push_back({c, point, normal, distance});
        else if (distance < it->distance)
            *it = {c, point, normal, distance};
    }
    // Nearest first; colliders at the same distance in registration order.
    void Sort() {
        std::sort(hits.begin(), hits.end(), [](const RaycastHit& x, const RaycastHit& y) {
            // std::sort does not keep equal elements in order, so the registration id settles ties
            // whatever order Bullet reports in.
            if (x.distance != y.distance) return x.distance < y.distance;
            return x.collider->physicsId() < y.collider->physicsId();
        });
    }
};

struct RayHits : btCollisionWorld::RayResultCallback {
    explicit RayHits(std::vector<RaycastHit>& hits) : table{hits} {}
    // These have no defaults and must be set before the test. dir must have unit length, or
    // fraction times length is not a distance.
    int32_t mask;
    bool triggers;
    Vector3 from, dir;
    float length;
    HitTable table;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // On a compound shape Bullet puts the child index in m_triangleIndex; without shape info,
        // child 0 is taken.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        // Fraction 0.25 of a ray 40 long gives distance 10.
        float d = r.m_hitFraction * length;
        table.Add(r.m_collisionObject, child, d, from + dir * d, bt::V(n).normalized());
        return m_closestHitFraction; // keep 1: every object is wanted
    }
};

struct SweepHits : btCollisionWorld::ConvexResultCallback {
    explicit SweepHits(std::vector<RaycastHit>& hits) : table{hits} {}
    int32_t mask;
    bool triggers;
    float length;
    HitTable table;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        // The distance is how far the sphere's centre has travelled, not how far the contact point
        // lies from the origin.
        table.Add(r.m_hitCollisionObject, child, r.m_hitFraction * length, bt::V(r.m_hitPointLocal),
                  bt::V(n).normalized());
        // Nothing here lowers this from its initial 1. A smaller value would make Bullet skip
        // colliders beyond that hit.
        return m_closestHitFraction;
    }
};

// A cast length that reaches past everything in the world; long casts lose float precision.
float CastLength(PhysicsWorld& w, const Vector3& origin, float maxDistance) {
    btVector3 lo, hi;
    w.broadphase->getBroadphaseAabb(lo, hi);
    Vector3 a = bt::V(lo), b = bt::V(hi);
    float reach = 1;
    // The bits of i pick a corner: 5 is binary 101, giving (b.x, a.y, b.z). From the centre of a
    // cube reaching 10 each way the corners are 17.3 away, so an infinite cast becomes 18.3 long,
    // while a maxDistance of 5 stays 5.
    for (int i = 0; i < 8; ++i) {
        Vector3 corner((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z);
        if (corner.IsFinite()) reach = std::fmax(reach, Vector3::Distance(origin, corner) + 1);
    }
    return std::isfinite(maxDistance) ? std::fmin(maxDistance, reach) : reach;
}

} // namespace

std::vector<RaycastHit> PhysicsScene::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 int32_t layerMask, bool hitTriggers) {
    std::vector<RaycastHit> hits;
    RaycastAll(origin, direction, hits, maxDistance, layerMask, hitTriggers);
    return hits;
}

void PhysicsScene::RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
                              float maxDistance, int32_t layerMask, bool hitTriggers) {
    hits.clear();
    Vector3 dir = direction.normalized();
    // hits is already cleared, so rejected input yields an empty list. The negated test also turns
    // away a NaN maxDistance.
    if (dir == Vector3() || !origin.IsFinite() || !(maxDistance > 0)) return;
    // Comes before CastLength, so that the bounds measured there include pending changes.
    world_->Sync();
    RayHits cb(hits);
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    cb.from = origin;
    cb.dir = dir;
    cb.length = CastLength(*world_, origin, maxDistance);
    world_->world->rayTest(bt::V(origin), bt::V(origin + dir * cb.length), cb);
    cb.table.Sort();
}

bool PhysicsScene::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           int32_t layerMask, bool hitTriggers) {
    std::vector<RaycastHit>& all = world_->castHits;
    RaycastAll(origin, direction, all, maxDistance, layerMask, hitTriggers);
    if (all.empty()) return false;
    // Copied out because the next Raycast reuses the world's list. On a miss, hit keeps its old
    // value.
    hit = all.front();
    return true;
}

std::vector<RaycastHit> PhysicsScene::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                    float maxDistance, int32_t layerMask, bool hitTriggers) {
    std::vector<RaycastHit> hits;
    SphereCastAll(origin, radius, direction, hits, maxDistance, layerMask, hitTriggers);
    return hits;
}

void PhysicsScene::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                 std::vector<RaycastHit>& hits, float maxDistance, int32_t layerMask,
                                 bool hitTriggers) {
    hits.clear();
    Vector3 dir = direction.normalized();
    // Radius 0 is accepted; negative and NaN radii are not.
    if (dir == Vector3() || !origin.IsFinite() || !(radius >= 0) || !(maxDistance > 0)) return;
    world_->Sync();
    SweepHits cb(hits);
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    cb.length = CastLength(*world_, origin, maxDistance);
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), bt::V(origin));
    btTransform to(btQuaternion::getIdentity(), bt::V(origin + dir * cb.length));
    world_->world->convexSweepTest(&sphere, from, to, cb, 0);
    cb.table.Sort();
}

} // namespace engine
