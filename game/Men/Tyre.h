// A wheel on a lower leg. It has no body of its own: its spin is a number that the drive accelerates and
// drag slows, and each ground contact of its collider turns the spin's sliding against the ground into a
// friction force on the leg, whose reaction changes the spin in turn.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"

namespace engine {
class ArticulationBody;
}

class Tyre final : public engine::Component {
    HP_COMPONENT(Tyre)
public:
    void Fields(engine::FieldVisitor& v) override;

    // Builds the wheel's cylinder for its collider and its visible mesh.
    void ManualStart();
    void ManualFixedUpdate(float deltaTime, float angularAccel);
    // Grips the ground at `contactPoint` for the leg `parentBody`.
    void Drive(engine::ArticulationBody& parentBody, const engine::Vector3& contactPoint);

    float AngularVelocity() const { return angularVelocity_; }
    float Angle() const { return angle_; }
    void SetAngularVelocity(float w) { angularVelocity_ = w; }

    // Author-set.
    int32_t division = 16;
    float thickness = 0.1f;
    float radius = 0.4f;
    float angularDrag = 1; // per second
    float mass = 1;
    float friction = 1;
    engine::ComponentRef<engine::Transform> rotationRoot;
    engine::ComponentRef<engine::MeshCollider> collider;
    engine::ComponentRef<engine::MeshRenderer> debugRenderer;
    engine::ComponentRef<engine::MeshFilter> debugMeshFilter;

private:
    float angularVelocity_ = 0; // rad/s about the tyre's up axis
    float angle_ = 0;           // rad, within ±π
};
