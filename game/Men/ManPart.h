// One cuttable limb of a character: ties the limb's articulation body, renderer and mesh collider to a
// half-edge model from which its visible and collision mesh is generated. Reports ground, goal and
// blade contacts to its character, adds up impact damage, and splits itself along a plane: the mesh cut
// runs on the level's worker pool and the split happens at the part's next frame update.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "framework/mesh/Model.h"
#include "framework/threading/AsyncModelProcessor.h"

namespace engine {
class Collider;
class MeshCollider;
class MeshFilter;
class MeshRenderer;
} // namespace engine

class Blade;
class Goal;
class Ground;
class Man;

class ManPart final : public engine::Component {
    HP_COMPONENT(ManPart)
public:
    using Vector3 = engine::Vector3;
    using ModelPtr = std::shared_ptr<const Pelmo::Model>;

    // A cut in flight: the job fills the two models on a worker.
    struct CutState {
        std::shared_ptr<Pelmo::AsyncModelProcessor::Job> cutJob;
        std::shared_ptr<Pelmo::Model> frontModel, backModel;
        engine::Plane worldPlane;
        Vector3 worldPoint;
        bool noSeparatingForce = false;
        Vector3 bodyCenter, bodyAnchor;
    };

    void Fields(engine::FieldVisitor& v) override;
    void OnCollisionEnter(const engine::Collision& c) override;
    void OnCollisionStay(const engine::Collision& c) override;

    Man* Owner() const { return owner_; }
    engine::ArticulationBody* Body() const { return body.get(); }
    const ModelPtr& Model() const { return model_; }
    float InitialSurfaceArea() const { return initialSurfaceArea_; }
    float CurrentSurfaceArea() const { return currentSurfaceArea_; }
    const Vector3& SmoothedVelocity() const { return smoothedVelocity_; }
    bool Culled() const { return culled_; }
    int CutLevel() const { return cutLevel_; }
    bool CutPending() const { return cutState_ != nullptr; }
    // The pieces cut off this part; removed pieces read as none.
    const std::vector<engine::Handle<ManPart>>& CutParts() const { return cutParts_; }

    void ManualStart(Man* owner);
    static void ManualStartRecursive(engine::Transform* root, Man* owner);
    static float SumSurfaceAreaRecursive(engine::Transform* node);
    void ManualStart(ModelPtr model, Man* owner, int cutLevel);
    void ManualStartForCutRoot(ManPart& cutRoot, ModelPtr cutRootModel, Man* owner, float cutRootMass, int cutLevel);
    static void ManualStartRecursiveForCut(engine::Transform* src, engine::Transform* dst, int cutLevel);

    void ManualFixedUpdate(float deltaTime);
    // After the owner zeroed a blown-up velocity: the next ground contact measures its impact from the
    // velocity the body really has now, not from the one the guard threw away.
    void RememberVelocity();
    void ManualUpdate(float deltaTime, engine::Transform* cameraTransform, bool isCutPart);

    // Adds |dv|² of damage; cuts through the contact once the threshold is reached. True when a cut began.
    bool Damage(const Vector3& dv, const Vector3& contactPoint, const Vector3& contactNormal);
    // Orders a cut along a world plane; true when it was started.
    bool Cut(const engine::Plane& worldPlane, bool noSeparatingForce);
    void CutPostProcess(const ModelPtr& frontModel, const ModelPtr& backModel, const engine::Plane& worldPlane,
                        const Vector3& worldPoint, bool noSeparatingForce, const Vector3& bodyCenter,
                        const Vector3& bodyAnchor);
    // Destroys the sub-trees below `part` whose joint anchors lie on the removed side of the plane.
    static void RemoveCutBodies(ManPart& part, const engine::Plane& worldPlane, bool removeBack);
    static void RemoveCutBodiesSub(engine::Transform* node, const engine::Plane& worldPlane, bool removeBack);

    // A collider of this part entered the trigger volume of `blade`.
    void OnHitBladeTrigger(Blade* blade);
    void ReplaceCutFaceMaterial(const std::vector<engine::MaterialPtr>& materials);
    // True when this part's object lies above `node` (a part is not its own ancestor).
    bool IsAncestorOf(const engine::Transform* node) const;
    void ApplyMesh();
    void UpdateCollider();

    // Author-set.
    engine::ComponentRef<engine::Collider> footCollider;
    float onPlaneTorrelance = 0;
    bool useMesh = false;
    int32_t horizontalDivision = 3;
    int32_t roundingDivision = 1;
    float roundingHeightRatio = 0.2f;
    float cutDamageThreshold = 1;
    float velocitySmoothing = 1;
    float separatingForce = 1;
    engine::Vector2 uRange{0, 1};
    engine::Vector2 vRange{0.05f, 0.95f};
    engine::Vector2 cutFaceUv{0.5f, 1};
    float cullZ = -4;
    bool smoothMesh = false;
    engine::ComponentRef<engine::ArticulationBody> body;
    engine::ComponentRef<engine::MeshCollider> collider;
    engine::ComponentRef<engine::MeshFilter> meshFilter;
    engine::ComponentRef<engine::MeshRenderer> meshRenderer;
    engine::ResourceRef<engine::Material> cutFaceMaterial;
    int32_t maxCutCount = 3;
    int32_t maxCutLevel = 3;

    static constexpr float kMaxAngularVelocity = 62.831856f; // ten turns per second

private:
    void ReportCollision(const engine::Collision& c, bool entering);
    // The Ground, Goal and Blade on `other` or above it. A contact reports every step, so the answers for
    // the object last asked about are kept until another is asked about or the scenes' structure changes.
    struct Above {
        Ground* ground = nullptr;
        Goal* goal = nullptr;
        Blade* blade = nullptr;
    };
    const Above& AboveOf(const engine::GameObject* other);
    // This part or an object above it is queued for destruction.
    bool IsBeingDestroyed() const;
    engine::Transform* MeshTransform() const;
    float MeshScaleDeterminant() const;

    float initialSurfaceArea_ = 0, currentSurfaceArea_ = 0;
    Vector3 smoothedVelocity_;
    bool culled_ = false;
    Man* owner_ = nullptr;
    ModelPtr model_;
    engine::MeshPtr dynamicMesh_;
    Vector3 lastVelocity_;
    const engine::GameObject* aboveAsked_ = nullptr;
    uint64_t aboveStructure_ = 0;
    Above above_;
    float damage_ = 0;
    std::vector<engine::MaterialPtr> materialsCopy_;
    int cutLevel_ = 0;
    std::vector<engine::Handle<ManPart>> cutParts_;
    std::unique_ptr<CutState> cutState_;
};
