// A physics obstacle that breaks when it meets a blade. Launched balls and placed obstacles alike are
// octahedron spheres generated as half-edge models; a blade's contact splits the model along the plane
// through the blade's edge and the contact normal, there and then inside the collision report. This
// object keeps the piece on the side of its centre of mass, the other piece becomes a copy of it, and
// both share the mass by face count. Hits on the ground are heard, louder the faster they come; an
// obstacle that left the view is marked culled, and its launcher then removes it.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "framework/mesh/Model.h"

namespace engine {
class Camera;
}

class DynamicObstacleGenerator;
class Level;

class DynamicObstacle final : public engine::Component {
    HP_COMPONENT(DynamicObstacle)
public:
    using Vector3 = engine::Vector3;

    // Author-set.
    bool isStaticMesh = false; // keeps its authored mesh and is never cut
    float radius = 0;          // of the generated sphere
    int32_t division = 0;      // subdivision of the generated sphere
    int32_t maxCutCount = 2;   // cuts allowed on this object
    int32_t maxCutLevel = 2;   // generations of pieces allowed (a piece of a piece has level 2)
    float separatingForce = 1; // impulse that pushes two pieces apart
    float cullZ = -8;          // culling margin
    bool newCullingAlgorithm = false;
    engine::ComponentRef<engine::MeshCollider> collider;
    engine::ComponentRef<engine::MeshFilter> meshFilter;
    engine::ComponentRef<engine::MeshRenderer> meshRenderer;
    engine::ResourceRef<engine::Material> cutFaceMaterial;
    engine::ComponentRef<engine::Rigidbody> body;
    float groundSeVolume = -80; // base volume of the ground-hit sound, dB

    void Fields(engine::FieldVisitor& v) override;
    void OnCollisionEnter(const engine::Collision& c) override;

    // generator may be null (placed in the level).
    void ManualStart(DynamicObstacleGenerator* generator, Level* level, const Vector3& initialAngularVelocity,
                     const Vector3& initialLinearVelocity);
    void ManualFixedUpdate(float /*deltaTime*/) {}
    void ManualUpdate(float deltaTime, const engine::Camera* camera);
    // Splits the obstacle along a world plane; returns the piece that came off, or null when none did.
    DynamicObstacle* Cut(const engine::Plane& worldPlane);
    void ManualStartForCut(int cutLevel, std::shared_ptr<Pelmo::Model> model, float mass);
    void ApplyMesh();
    void UpdateCollider();

    // The plane a blade cuts along at a contact: through the contact point, its normal across both the edge
    // and the contact normal. False when the edge runs along the contact normal and there is no such plane.
    static bool BladePlane(const Vector3& edge, const Vector3& contactPoint, const Vector3& contactNormal,
                           engine::Plane& plane);
    // Volume of the ground-hit sound at a relative impact speed.
    static float GroundHitVolume(float baseVolume, float impactSpeed);

    bool Culled() const { return culled_; }
    int CutLevel() const { return cutLevel_; }
    int CutCount() const { return cutCount_; }
    DynamicObstacleGenerator* Generator() const { return generator_; }
    Level* GetLevel() const { return level_; }
    const std::shared_ptr<Pelmo::Model>& Model() const { return model_; }
    const engine::MeshPtr& DynamicMesh() const { return dynamicMesh_; }
    // The world centre of mass, or the object's position without a body.
    Vector3 Center() const;

private:
    engine::Transform* MeshTransform() const;

    bool culled_ = false;
    DynamicObstacleGenerator* generator_ = nullptr;
    std::shared_ptr<Pelmo::Model> model_;
    engine::MeshPtr dynamicMesh_;
    std::vector<engine::MaterialPtr> materialsCopy_;
    int cutLevel_ = 0;
    int cutCount_ = 0;
    Level* level_ = nullptr;
};
