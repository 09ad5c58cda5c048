// Back-end state of a physics scene. Included only by the physics .cpp files; Bullet types appear here
// only as forward declarations.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/physics/ArticulationBody.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/StructureVersion.h"
#include "engine/scene/Transform.h"

class btCollisionShape;
class btCollisionObject;
class btRigidBody;
class btMultiBody;
class btMultiBodyLinkCollider;
class btMultiBodyConstraint;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btMultiBodyConstraintSolver;
class btMultiBodyDynamicsWorld;
class btTriangleIndexVertexArray;
class btQuaternion;

namespace engine {

class Scene;
class HullMeshCollision;

// The shape of one collision object: one collider's shape, or a compound of several.
struct ShapeSet {
    ShapeSet();
    ~ShapeSet();
    ShapeSet(ShapeSet&&) noexcept;
    ShapeSet& operator=(ShapeSet&&) noexcept;
    btCollisionShape* root = nullptr;
    std::vector<Collider*> colliders; // by compound child index (one entry when not compound)
    bool compound = false;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btTriangleIndexVertexArray>> meshes;
    std::vector<std::vector<float>> vertexData;
    std::vector<std::vector<int>> indexData;
    Collider* ColliderAt(int childIndex) const;
};

// What a collision object stands for, kept in its user pointer.
struct ObjectTag {
    ShapeSet* shapes = nullptr;
    Rigidbody* rigidbody = nullptr;
    ArticulationBody* articulation = nullptr;
};

// What a body's shape was built from; a different signature rebuilds it.
struct ShapeKey {
    const Collider* collider;
    uint64_t version, meshVersion;
    const Mesh* mesh;
    Vector3 position, scale;
    Quaternion rotation;
    // The local versions from the collider's transform up to the frame, summed (plus one; 0 when not
    // below it): while they and every scale stay, the pose above stays too. Not part of the match, nor is
    // the collider's transform, kept so that the steady check reads no more than the path.
    uint64_t pathVersion = 0;
    const Transform* transform = nullptr;
    bool operator==(const ShapeKey& o) const {
        return collider == o.collider && version == o.version && meshVersion == o.meshVersion && mesh == o.mesh &&
               position == o.position && scale == o.scale && rotation == o.rotation;
    }
};

// A collider that is its own collision object: static colliders and every trigger.
struct ColliderSlot {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionObject> object;
    ShapeSet shapes;
    ObjectTag tag;
    std::vector<ShapeKey> key;
    int layer = -1;
    uint64_t poseVersion = 0;
    bool inWorld = false;
    // The body that moves this collider, as the last grouping found it.
    Rigidbody* ownerRigidbody = nullptr;
    ArticulationBody* ownerArticulation = nullptr;
};

struct RigidbodySlot {
    Rigidbody* body = nullptr;
    std::unique_ptr<btRigidBody> rb;
    ShapeSet shapes;
    ObjectTag tag;
    std::vector<ShapeKey> key;
    bool keyed = false; // the key was taken (a body without colliders has an empty one)
    int layer = -1;
    uint64_t poseVersion = 0; // the transform's version when we last wrote or read it
    bool kinematicInWorld = false;
};

struct Articulation;
struct ArticulationScratch;

struct ArticulationSlot {
    ArticulationBody* body = nullptr;
    Handle<ArticulationBody> handle; // the body may go first, as when its scene is torn down
    Articulation* articulation = nullptr;
    int link = -1; // -1 is the base
    int dofStart = 6;
    Transform* parentTransform = nullptr; // transform parent at build time
    // The body's colliders as the grouping of generation `groupsGeneration` listed them.
    const std::vector<Collider*>* colliders = nullptr;
    uint64_t groupsGeneration = 0;
    float frictionInertia[3] = {0, 0, 0}; // per dof: the inertia joint friction may stop within a step
    std::unique_ptr<btMultiBodyLinkCollider> collider;
    ShapeSet shapes;
    ObjectTag tag;
    std::vector<ShapeKey> key;
};

struct Articulation {
    Articulation();
    ~Articulation();
    std::unique_ptr<btMultiBody> mb;
    std::vector<Handle<ArticulationBody>> links; // index 0 is the root
    std::vector<int> parents;                    // body index of each body's parent (-1 for the root)
    std::vector<std::unique_ptr<ArticulationSlot>> slots;
    std::vector<std::unique_ptr<btMultiBodyConstraint>> constraints;
    int layer = 0;
    Transform* rootTransform = nullptr; // the root body's, followed when moved from outside
    uint64_t rootPoseVersion = 0;
    int dofTotal = 0;
    std::unique_ptr<ArticulationScratch> scratch; // kept from step to step so that a step allocates nothing
};

// The non-trigger colliders each body moves; worked out again only when colliders, bodies or the
// scenes' structure change. Each collider's slot keeps its owner.
struct ColliderGroups {
    std::unordered_map<const Rigidbody*, std::vector<Collider*>> rigid;
    std::unordered_map<const ArticulationBody*, std::vector<Collider*>> links;
    // The colliders that are collision objects of their own (static ones and triggers), by registration id.
    std::vector<Collider*> own;
    bool dirty = true;
    uint64_t structureVersion = 0;
    uint64_t generation = 0; // bumps on every regrouping
    // A regrouping may have made colliders parts of a body: the next sync takes them out of the world.
    bool leaversPending = true;
};

// What every shape key is made of besides each collider's own fields, as counters over the whole
// process: while none of them moves, no key can have changed.
struct ShapeStamp {
    uint64_t colliders = 0, meshes = 0, placements = 0, scales = 0, structure = 0, layers = 0, groups = 0;
    bool operator==(const ShapeStamp&) const = default;
};

// One touching contact point of a step, before the points are grouped into one report per collider pair.
struct ContactRecord {
    uint64_t idA, idB; // the pair's registration ids, idA < idB
    int order;         // Bullet's order, which breaks ties
    const ObjectTag* tagA;
    const ObjectTag* tagB;
    ContactPoint point; // normal towards A
};

// Storage the reports reuse from step to step.
struct ReportScratch {
    std::vector<ContactRecord> contacts;
    std::vector<std::pair<uint64_t, uint64_t>> touching, triggering; // pairs in contact after the last step
    std::vector<std::pair<uint64_t, uint64_t>> previousTouching, previousTriggering;
    std::vector<Component*> receivers;
    Collision onA, onB;
};

struct PhysicsWorld {
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld();

    Scene& scene;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<HullMeshCollision> hullMesh; // the dispatcher's hull-against-mesh pairing
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btMultiBodyConstraintSolver> solver;
    std::unique_ptr<btMultiBodyDynamicsWorld> world;
    Vector3 gravity;
    float lastDt = 1.0f / 60.0f;
    uint64_t nextId = 1;
    // Benchmarks point this at a sum of the seconds spent inside Bullet's own step; the game leaves it null.
    double* bulletSeconds = nullptr;

    std::map<uint64_t, Collider*> colliders; // by registration id
    std::map<const Collider*, std::unique_ptr<ColliderSlot>> colliderSlots;
    std::vector<Rigidbody*> rigidbodies;
    std::vector<ArticulationBody*> articulationBodies;
    std::vector<std::unique_ptr<Articulation>> articulations;
    bool articulationsDirty = true;
    uint64_t articulationStructureVersion = 0; // the scene structure the articulations' parents were last checked in
    mutable uint64_t articulationPoses = 0;    // Transform::poseVersion() when every root was last found in place
    ColliderGroups groups;
    ReportScratch reports;
    std::vector<RaycastHit> castHits; // Raycast's own list, kept so that a cast allocates nothing

    void Add(Collider* c);
    void Remove(Collider* c);
    void Add(Rigidbody* b);
    void Remove(Rigidbody* b);
    void Add(ArticulationBody* b);
    void Remove(ArticulationBody* b);

    // Applies every pending change: articulation rebuilds, shape rebuilds, moved transforms.
    void Sync();
    void Step(float dt);
    RigidbodySlot* EnsureBody(Rigidbody* b);

    // Shapes and filters (Shapes.cpp).
    static ShapeKey KeyOf(const Collider* c, Transform* frame);
    static std::vector<ShapeKey> KeyFor(const std::vector<Collider*>& list, Transform* frame);
    // Whether `key` still describes the colliders of `list` in `frame`, without building a new key.
    bool KeyMatches(std::vector<ShapeKey>& key, const std::vector<Collider*>& list, Transform* frame) const;
    bool KeyMatches(ShapeKey& key, const Collider* c, Transform* frame) const;
    // The stamp when every key was last checked, and whether it still holds in this sync.
    ShapeStamp keyStamp;
    bool shapesSettled = false;
    ShapeStamp CurrentShapeStamp() const;
    ShapeSet BuildShapes(const std::vector<Collider*>& list, Transform* frame, bool onBody) const;
    // The nearest enabled body above a collider (or on its object); none for static colliders.
    static void FindOwner(const Collider* c, Rigidbody*& rb, ArticulationBody*& ab);

    // Colliders, bodies or the hierarchy changed: the groups are worked out again at the next sync.
    void MarkGroupsDirty() { groups.dirty = true; }
    void RefreshGroups();

    // Articulations (Articulation.cpp). SyncArticulations rebuilds changed articulations and follows
    // moved roots; every articulation query calls it, so the check that nothing changed is inline.
    void SyncArticulations() {
        if (!ArticulationsCurrent()) SyncChangedArticulations();
    }
    bool ArticulationsCurrent() const {
        if (articulationsDirty || articulationStructureVersion != StructureVersion::Current()) return false;
        if (articulationPoses == Transform::poseVersion()) return true; // no transform has moved since
        for (const auto& a : articulations)
            if (a->rootTransform->worldVersion() != a->rootPoseVersion) return false;
        articulationPoses = Transform::poseVersion();
        return true;
    }
    void SyncChangedArticulations();
    void Build(const std::vector<ArticulationBody*>& order, const std::vector<int>& parents);
    void Destroy(Articulation& a);
    // The links' poses and velocities after a change of state or a step, written back to their transforms.
    void RefreshLinkCache(Articulation& a);
    // Only the poses (the velocities unchanged).
    void WriteBackArticulation(Articulation& a);
    void ApplyArticulationForces(Articulation& a, float dt);
    void SyncArticulationShapes(Articulation& a);

    // Reports (Reports.cpp).
    void DispatchReports();

private:
    void WriteBack(Articulation& a, const btQuaternion* rotations); // rotations by link + 1, or null
    void SyncColliderObjects();
    void SyncColliderObject(Collider* c);
    // The layer collision matrix changed: every collision object whose mask differs from its layer's
    // new mask gets it, and its pairs are found again.
    void RefilterColliders();
    uint64_t collisionMatrixVersion = 0; // the matrix the objects' masks were last taken from
    void SyncRigidbodies();
    void WriteBackRigidbodies();
};

} // namespace engine
