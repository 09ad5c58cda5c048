// The game camera on a rigid body: PID controllers push the body towards a goal pose, so the view glides,
// bumps into the world through its collider and is pushed away from nearby geometry by a proximity sphere.
// The follow camera sets the goal every physics step with FitByMove; after each frame the camera's
// transform takes the body's pose.
#pragma once

#include <limits>
#include <memory>
#include <span>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "framework/control/PidController3.h"
#include "framework/control/PidControllerRotation.h"
#include "framework/control/PidSettings.h"

namespace engine {
class Camera;
class Collider;
class Rigidbody;
class SphereCollider;
} // namespace engine

namespace Pelmo {

class PhysicCameraController final : public engine::Component {
    HP_COMPONENT(PhysicCameraController)
public:
    // Thresholds that never switch the solid collider.
    static constexpr float kNoSwitching = std::numeric_limits<float>::max();

    void Fields(engine::FieldVisitor& v) override;
    void OnCollisionEnter(const engine::Collision& c) override { OnContact(c); }
    void OnCollisionStay(const engine::Collision& c) override { OnContact(c); }
    void OnTriggerEnter(engine::Collider* other) override { UpdateProximityNormal(other); }
    void OnTriggerStay(engine::Collider* other) override { UpdateProximityNormal(other); }

    void ManualStart();
    // Goal pose that frames `points` looking along `forward` with the given screen margins (fractions of
    // the screen from each edge), without turning the view.
    void FitByMove(const engine::Vector3& forward, float topMargin, float bottomMargin, float leftMargin,
                   float rightMargin, std::span<const engine::Vector3> points);
    void ManualFixedUpdate(float deltaTime);
    void ManualUpdate();
    // Snaps body, controllers and transform to the goal (level start: no glide from the last place).
    void Converge();

    void SetUpVectorHint(const engine::Vector3& v) { upVectorHint = v; }
    void OverridePidSettings(PidSettings& position, PidSettings& rotation);
    void ResetPidSettings();
    void SetProximityAvoidance(float radius, float avoidance);
    void SetColliderSwitchingThreshold(float disableThreshold, float enableThreshold);

    const engine::Vector3& PositionGoal() const { return positionGoal; }
    const engine::Quaternion& RotationGoal() const { return rotationGoal; }
    engine::Rigidbody* Rigidbody() const;
    bool Colliding() const { return colliding; }
    bool NearCollision() const { return nearCollision; }
    const engine::Vector3& ContactNormal() const { return contactNormal; }
    const engine::Vector3& ProximityNormal() const { return proximityNormal; }

    // Author-set.
    engine::ComponentRef<engine::Rigidbody> rigidbody;
    PidSettings positionPid{1, 0.1f, 0.05f};
    PidSettings rotationPid{1, 0.1f, 0.05f};
    engine::ComponentRef<engine::Camera> camera;
    engine::ComponentRef<engine::Transform> controlTransform;
    engine::Vector3 upVectorHint = engine::Vector3::up();
    engine::ComponentRef<engine::Collider> collider;
    engine::ComponentRef<engine::SphereCollider> proximityCollider;
    float colliderDisableThreshold = 500;
    float colliderEnableThreshold = 250;
    float contactNormalDecay = 1;
    float proximityNormalDecay = 1;
    float proximityAvoidance = 0;

private:
    engine::Transform* ControlTransform() const;
    void OnContact(const engine::Collision& c);
    void UpdateProximityNormal(engine::Collider* other);
    void SwitchCollider(float forceMagnitude);

    bool colliding = false;
    bool nearCollision = false;
    engine::Vector3 positionGoal;
    engine::Quaternion rotationGoal = engine::Quaternion::identity();
    std::unique_ptr<PidController3> positionController;
    std::unique_ptr<PidControllerRotation> rotationController;
    engine::Vector3 contactNormal;
    engine::Vector3 proximityNormal;
};

} // namespace Pelmo
