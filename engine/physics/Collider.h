// Base of the collision shapes. A collider belongs to the nearest Rigidbody or ArticulationBody on its
// object or above it; without one it is static. Triggers report overlaps and push nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/physics/PhysicMaterial.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody;
class ArticulationBody;
struct ColliderSlot;

// What the physics back end needs to build a collider's shape, in the collider's own (unscaled) frame.
struct ShapeDesc {
    enum class Kind { Sphere, Box, Capsule, ConvexMesh, TriangleMesh } kind = Kind::Sphere;
    float radius = 0.5f;
    Vector3 size{1, 1, 1};
    float height = 2;
    int direction = 1; // capsule axis: 0 x, 1 y, 2 z
    const Mesh* mesh = nullptr;
    uint64_t meshVersion = 0;
};

class Collider : public Component {
public:
    ~Collider() override;
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool t);
    const Vector3& center() const { return center_; }
    void setCenter(const Vector3& c);
    const PhysicMaterial& material() const { return material_; }
    void setMaterial(const PhysicMaterial& m);

    Rigidbody* attachedRigidbody() const;
    ArticulationBody* attachedArticulationBody() const;

    // The point of this collider nearest to `position` (the position itself when inside). Mesh colliders
    // built as triangle meshes have no inside: they give `position` back.
    Vector3 ClosestPoint(const Vector3& position) const;
    // False for a triangle-mesh collider, whose closest point cannot be asked.
    bool SupportsClosestPoint() const;

    // The shape to build now (a static mesh collider is a triangle mesh, on a body a convex hull).
    virtual ShapeDesc Describe() const = 0;
    // Bumps whenever a field of the shape changes (mesh edits are seen through ShapeDesc::meshVersion).
    uint64_t shapeVersion() const { return shapeVersion_; }
    // Bumps whenever any collider's shape version does.
    static uint64_t anyShapeVersion() { return anyShapeVersion_.load(std::memory_order_relaxed); }
    // The mesh the shape is built from, if any: what Describe().mesh gives, without finding the owner.
    virtual const Mesh* shapeMesh() const { return nullptr; }

    ColliderSlot* slot() const { return slot_; }
    void setSlot(ColliderSlot* s) { slot_ = s; }
    // Registration order in its physics scene; reports are ordered by it.
    uint64_t physicsId() const { return physicsId_; }
    void setPhysicsId(uint64_t id) { physicsId_ = id; }

protected:
    void ShapeChanged() {
        ++shapeVersion_;
        anyShapeVersion_.fetch_add(1, std::memory_order_relaxed);
    }

private:
    Vector3 center_;
    bool isTrigger_ = false;
    PhysicMaterial material_;
    uint64_t shapeVersion_ = 1;
    ColliderSlot* slot_ = nullptr;
    uint64_t physicsId_ = 0;
    static inline std::atomic<uint64_t> anyShapeVersion_{1};
};

} // namespace engine
