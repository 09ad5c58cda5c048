/*
 * Steers a rigid body to a goal pose with PID forces and torques, then copies the body's pose to
 * the view's transform. ManualStart has to run first, because ManualFixedUpdate does nothing until
 * the controllers exist. FitByMove works out the goal, ManualFixedUpdate turns it into force and
 * torque, and ManualUpdate publishes the result. Between steps the collision and trigger callbacks
 * build up two normals that bend the target, and each step lets them fade. The size of the
 * position force also decides whether the solid collider is on.
 */
#include "framework/camera/PhysicCameraController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "framework/math/TextFormat.h"

using namespace engine;

namespace Pelmo {

HP_REGISTER_COMPONENT(PhysicCameraController);

namespace {
// If the visitor does not open the record, the gains keep the values they had.
void PidField(FieldVisitor& v, const char* name, PidSettings& pid) {
    if (!v.BeginRecord(name)) return;
    Field(v, "kp", pid.kp);
    Field(v, "ki", pid.ki);
    Field(v, "kd", pid.kd);
    v.EndRecord();
}

// One NaN component makes the squared length NaN, so a single test covers the whole vector.
bool IsNaN(const Vector3& v) { return std::isnan(v.sqrMagnitude()); }
} // namespace

void PhysicCameraController::Fields(FieldVisitor& v) {
    Field(v, "rigidbody", rigidbody);
    PidField(v, "positionPid", positionPid);
    PidField(v, "rotationPid", rotationPid);
    Field(v, "camera", camera);
    Field(v, "controlTransform", controlTransform);
    Field(v, "upVectorHint", upVectorHint);
    Field(v, "collider", collider);
    Field(v, "proximityCollider", proximityCollider);
    Field(v, "colliderDisableThreshold", colliderDisableThreshold);
    Field(v, "colliderEnableThreshold", colliderEnableThreshold);
    Field(v, "contactNormalDecay", contactNormalDecay);
    Field(v, "proximityNormalDecay", proximityNormalDecay);
    Field(v, "proximityAvoidance", proximityAvoidance);
}

Rigidbody* PhysicCameraController::Rigidbody() const { return rigidbody.get(); }

// The explicit transform wins, then the camera's, then this object's own.
Transform* PhysicCameraController::ControlTransform() const {
    if (controlTransform) return controlTransform.get();
    return camera ? camera->transform() : transform();
}

// The goal starts at the present pose, so the first steps do not pull the body away before a goal
// is set. The controllers keep a pointer to this component's own gains.
void PhysicCameraController::ManualStart() {
    Transform* t = camera ? camera->transform() : transform();
    positionGoal = t->position();
    rotationGoal = t->rotation();
    positionController = std::make_unique<PidController3>(positionPid);
    rotationController = std::make_unique<PidControllerRotation>(rotationPid);
    if (rigidbody) rigidbody->setMaxAngularVelocity(62.831856f);
}

void PhysicCameraController::FitByMove(const Vector3& forward, float topMargin, float bottomMargin, float leftMargin,
                                       float rightMargin, std::span<const Vector3> points) {
    // Without points the previous goal stays in force.
    if (points.empty()) return;
    // The solved depth does not depend on where the view frame sits, only on its orientation.
    const Vector3 origin = (camera ? camera->transform() : transform())->position();
    const Quaternion view = Quaternion::LookRotation(forward, Vector3::up());
    const Quaternion toView = Quaternion::Inverse(view);
    const float fov = camera ? camera->fieldOfView : 60.0f;
    const float aspect = camera ? camera->aspect() : 1.0f;
    // Half the view height at depth 1; the field of view is vertical, so only the horizontal half
    // is scaled by the aspect ratio.
    const float t = std::tan(fov * Mathf::Deg2Rad * 0.5f);
    const float ta = t * aspect;

    Vector3 leftmost, rightmost, bottom, top;
    bool first = true;
    for (const Vector3& world : points) {
        const Vector3 p = toView * (world - origin);
        if (first) {
            leftmost = rightmost = bottom = top = p;
            first = false;
            continue;
        }
        // p.x + ta * p.z measures how far a point lies inside the left edge of the view, so the
        // smallest value marks the leftmost point on screen, whatever its depth. The other three
        // tests mirror it.
        if (p.x + ta * p.z < leftmost.x + ta * leftmost.z) leftmost = p;
        if (p.x - ta * p.z > rightmost.x - ta * rightmost.z) rightmost = p;
        if (p.y + t * p.z < bottom.y + t * bottom.z) bottom = p;
        if (p.y - t * p.z > top.y - t * top.z) top = p;
    }

    // Margins become edge slopes: 0.1 on the left gives -0.8 * ta. Left and right margins must add
    // up to less than 1, and so must top and bottom, or the divisors below reach zero.
    const float L = (2 * leftMargin - 1) * ta;
    const float Rr = (1 - 2 * rightMargin) * ta;
    const float B = (2 * bottomMargin - 1) * t;
    const float T = (1 - 2 * topMargin) * t;
    const float c1 = leftmost.x - L * leftmost.z;
    const float c2 = rightmost.x - Rr * rightmost.z;
    // The camera must lie on x - L * z = c1 and x - Rr * z = c2, which puts both extreme points
    // exactly on their margins; x and e solve that pair. With ta = 1, no margins and points at x =
    // -2 and 2, depth 10, c1 = 8 and c2 = -8, so x = 0 and e = 8: two units in front of the
    // points.
    const float x = (L * c2 - Rr * c1) / (L - Rr);
    const float e = (c2 - c1) / (L - Rr);
    const float c3 = bottom.y - B * bottom.z;
    const float c4 = top.y - T * top.z;
    const float y = (B * c4 - T * c3) / (B - T);
    const float d = (c4 - c3) / (B - T);
    // The axis that needs the larger distance decides; the other one gets extra room.
    const float z = std::min(d, e);

    positionGoal = origin + view * Vector3(x, y, z);
    rotationGoal = Quaternion::LookRotation(forward, upVectorHint);
}

void PhysicCameraController::ManualFixedUpdate(float deltaTime) {
    if (!rigidbody || !positionController) return;
    const Vector3 position = rigidbody->position();
    // A goal behind a surface the camera touches is pulled back onto it; the proximity push is added.
    const Vector3 delta = positionGoal - position;
    // Only movement into the surface is removed. With normal (0, 1, 0) and delta (3, -2, 0), k is
    // -2 and the target offset becomes (3, 0, 0). A normal faded to half length takes away just a
    // quarter of the inward part, so the hold loosens gradually.
    const float k = std::min(0.0f, Vector3::Dot(contactNormal, delta));
    const Vector3 target = position + delta - contactNormal * k + proximityNormal;

    Vector3 force = positionController->Update(position, target, deltaTime);
    // A NaN left in the controller's state would spoil later steps too, so the state is cleared
    // and this step applies no force.
    if (IsNaN(force)) {
        positionController->Reset();
        force = Vector3();
    }
    Vector3 torque = rotationController->Update(rigidbody->rotation(), rotationGoal, deltaTime, 1);
    if (IsNaN(torque)) {
        rotationController->Reset();
        torque = Vector3();
    }
    rigidbody->AddForce(force, ForceMode::Acceleration);
    rigidbody->AddTorque(torque, ForceMode::Acceleration);
    SwitchCollider(force.magnitude());

    // The clamp keeps a large decay or a long step from flipping the normal; a decay of 1 and a
    // step of 0.02 keep 98 percent.
    contactNormal *= Mathf::Clamp01(1 - contactNormalDecay * deltaTime);
    proximityNormal *= Mathf::Clamp01(1 - proximityNormalDecay * deltaTime);
    // Cleared after use, so the flags tell of contacts reported since the last step.
    colliding = false;
    nearCollision = false;
}

// A very large corrective force means the camera is stuck behind something: let it pass through until
// the force has calmed down.
void PhysicCameraController::SwitchCollider(float m) {
    if (!collider) return;
    // The gap between the thresholds prevents flicker. With 500 and 250, a force of 600 disables
    // the collider, 300 leaves it off and 200 brings it back.
    if (collider->enabled() && m > colliderDisableThreshold) {
        Log::Info("Disable collider " + TextFormat::Shortest(m));
        collider->setEnabled(false);
    } else if (!collider->enabled() && m < colliderEnableThreshold) {
        Log::Info("Re-Enabled collider " + TextFormat::Shortest(m));
        collider->setEnabled(true);
    }
}

void PhysicCameraController::ManualUpdate() {
    if (!rigidbody) return;
    ControlTransform()->SetPositionAndRotation(rigidbody->position(), rigidbody->rotation());
}

// Velocities and controller state go as well, otherwise old motion and the stored error would push
// the body off the goal it was just placed on.
void PhysicCameraController::Converge() {
    if (rigidbody) {
        rigidbody->setVelocity(Vector3());
        rigidbody->setAngularVelocity(Vector3());
        rigidbody->transform()->SetPositionAndRotation(positionGoal, rotationGoal);
    }
    if (positionController) positionController->Reset();
    if (rotationController) rotationController->Reset();
    ControlTransform()->SetPositionAndRotation(positionGoal, rotationGoal);
}

// The controllers keep pointers to these objects, so both must outlive their use here. Before
// ManualStart the call has no effect, and ManualStart itself begins with the component's own
// gains.
void PhysicCameraController::OverridePidSettings(PidSettings& position, PidSettings& rotation) {
    if (positionController) positionController->SetSettings(position);
    if (rotationController) rotationController->SetSettings(rotation);
}

void PhysicCameraController::ResetPidSettings() { OverridePidSettings(positionPid, rotationPid); }

void PhysicCameraController::SetProximityAvoidance(float radius, float avoidance) {
    if (proximityCollider) proximityCollider->setRadius(radius);
    proximityAvoidance = avoidance;
}

void PhysicCameraController::SetColliderSwitchingThreshold(float disableThreshold, float enableThreshold) {
    colliderDisableThreshold = disableThreshold;
    colliderEnableThreshold = enableThreshold;
}

void PhysicCameraController::OnContact(const Collision& c) {
    // Blends the first contact's normal into the running one and restores unit length, so fading
    // shows only once contacts stop. (1, 0, 0) followed by (0, 1, 0) gives about (0.71, 0.71, 0).
    if (c.contactCount() > 0) contactNormal = (contactNormal + c.GetContact(0).normal).normalized();
    colliding = true;
    nearCollision = true;
}

void PhysicCameraController::UpdateProximityNormal(Collider* other) {
    // Only solid geometry counts; other trigger volumes (the goal's, say) are not in the way.
    if (!other || other->isTrigger() || !rigidbody) return;
    nearCollision = true;
    const Vector3 position = rigidbody->position();
    // Colliders that cannot give a closest point push straight up, as if their surface were one
    // unit below.
    const Vector3 d = other->SupportsClosestPoint() ? position - other->ClosestPoint(position) : Vector3::up();
    const float d2 = d.sqrMagnitude();
    // The push grows as the distance shrinks: avoidance 2, step 0.02 and distance 0.5 add 0.08. At
    // zero distance there is no direction to push in, and the test avoids dividing by zero.
    if (d2 > 0) proximityNormal += d * (proximityAvoidance * Time::fixedDeltaTime() / d2);
}

} // namespace Pelmo
