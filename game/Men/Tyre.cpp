/*
 * Keeps a wheel's spin as a plain number and trades it with the leg through friction.
 * ManualFixedUpdate advances spin and angle; Drive changes the same spin at a contact, which the
 * angle picks up at the next step.
 */
#include "game/Men/Tyre.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "framework/math/MathUtility.h"
#include "framework/mesh/MeshGenerator.h"

HP_REGISTER_COMPONENT(Tyre);

using engine::Field;
using engine::Vector3;

void Tyre::Fields(engine::FieldVisitor& v) {
    Field(v, "division", division);
    Field(v, "thickness", thickness);
    Field(v, "radius", radius);
    Field(v, "angularDrag", angularDrag);
    Field(v, "mass", mass);
    Field(v, "friction", friction);
    Field(v, "rotationRoot", rotationRoot);
    Field(v, "collider", collider);
    Field(v, "debugRenderer", debugRenderer);
    Field(v, "debugMeshFilter", debugMeshFilter);
}

void Tyre::ManualStart() {
    engine::MeshPtr mesh = Pelmo::MeshGenerator::GenerateCylinder("Tyre", radius, {0, 1, 0}, division, thickness);
    if (collider) collider->setSharedMesh(mesh);
    if (debugMeshFilter) debugMeshFilter->setSharedMesh(mesh);
}

void Tyre::ManualFixedUpdate(float deltaTime, float angularAccel) {
    // The clamp keeps strong drag or a long step from reversing the spin. Under constant
    // acceleration the spin settles at angularAccel / angularDrag, so 10 with drag 1 gives 10
    // rad/s.
    angularVelocity_ =
        deltaTime * angularAccel + angularVelocity_ * (1 - engine::Mathf::Clamp01(angularDrag * deltaTime));
    angle_ = Pelmo::MathUtility::NormalizeRadian(angle_ + angularVelocity_ * deltaTime);
    if (rotationRoot)
        rotationRoot->setLocalRotation(engine::Quaternion::AngleAxis(angle_ * engine::Mathf::Rad2Deg, Vector3::up()));
}

void Tyre::Drive(engine::ArticulationBody& parentBody, const Vector3& contactPoint) {
    const Vector3 centre = rotationRoot ? rotationRoot->position() : transform()->position();
    const Vector3 r = (contactPoint - centre).normalized() * radius;
    const Vector3 p = transform()->position() + r;
    const Vector3 v =
        parentBody.velocity() + Vector3::Cross(parentBody.angularVelocity(), p - parentBody.worldCenterOfMass());
    const float inertia = mass * radius * radius;
    const Vector3 up = transform()->up();
    // Leg velocity at the rim plus the rim's own: zero means rolling. In the tyre's axes, r =
    // (0.4, 0, 0), v = (0, 0, 1) and no spin slide at 1; the reaction raises the spin until 1 -
    // 0.4 * 2.5 = 0.
    const Vector3 sliding = v + Vector3::Cross(up, r) * angularVelocity_;
    const Vector3 force = sliding * (-friction * inertia);
    parentBody.AddForceAtPosition(force, p);
    // The ground pushes back on the rim: the reaction spins the wheel towards rolling.
    const Vector3 torque = transform()->InverseTransformDirection(Vector3::Cross(r, force));
    // The test avoids dividing by zero when mass or radius is 0.
    if (inertia > 0) angularVelocity_ += torque.y / inertia * engine::Time::fixedDeltaTime();
}
