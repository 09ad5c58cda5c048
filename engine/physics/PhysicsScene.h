// The physics world of one scene (the game scene and the overlay scene each have their own). It moves
// only when told: Simulate(dt) runs exactly one step of dt, then delivers the collision and trigger
// reports of that step, ordered by the colliders' registration order.
#pragma once

#include <memory>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Scene;
struct PhysicsWorld;

class PhysicsScene {
public:
    explicit PhysicsScene(Scene& scene);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    // The physics scene of `scene`, made on first use.
    static PhysicsScene& Of(Scene* scene);
    // nullptr when `scene` has none yet.
    static PhysicsScene* Find(Scene* scene);

    Vector3 gravity() const;
    void setGravity(const Vector3& g);

    // One step of exactly dt seconds (dt > 0), then the reports.
    void Simulate(float dt);

    // Queries see the world as it is now (pending changes are applied first). A distance beyond the
    // world's extent (Mathf::Infinity, MaxValue) reaches everything. Triggers are hit unless hitTriggers is false.
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                 int32_t layerMask = LayerMask::kAll, bool hitTriggers = true);
    // Every collider the ray passes through, once each (its nearest hit), nearest first.
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                       float maxDistance = Mathf::Infinity, int32_t layerMask = LayerMask::kAll,
                                       bool hitTriggers = true);
    // Every collider a sphere swept along the ray touches, once each, nearest first. Colliders that the
    // sphere already overlaps where it starts are not reported.
    std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                          float maxDistance = Mathf::Infinity, int32_t layerMask = LayerMask::kAll,
                                          bool hitTriggers = true);
    // The same casts into `hits`, cleared first: a caller that keeps its vector from step to step casts
    // without allocating.
    void RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
                    float maxDistance = Mathf::Infinity, int32_t layerMask = LayerMask::kAll, bool hitTriggers = true);
    void SphereCastAll(const Vector3& origin, float radius, const Vector3& direction, std::vector<RaycastHit>& hits,
                       float maxDistance = Mathf::Infinity, int32_t layerMask = LayerMask::kAll,
                       bool hitTriggers = true);

    PhysicsWorld& world() { return *world_; }

private:
    std::unique_ptr<PhysicsWorld> world_;
};

} // namespace engine
