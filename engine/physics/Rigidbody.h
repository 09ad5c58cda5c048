// A single rigid body. Its pose is the pose of its object; the colliders on the object and below it
// (down to the next body) make its shape. The centre of mass is the object's origin.
#pragma once

#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace engine {

struct RigidbodySlot;

class Rigidbody final : public Component {
    HP_COMPONENT(Rigidbody)
public:
    // Bits of `constraints`.
    enum Constraint : int {
        FreezePositionX = 2,
        FreezePositionY = 4,
        FreezePositionZ = 8,
        FreezeRotationX = 16,
        FreezeRotationY = 32,
        FreezeRotationZ = 64,
    };

    ~Rigidbody() override;
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    float mass() const { return mass_; }
    void setMass(float m);
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool g);
    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool k);
    int constraints() const { return constraints_; }
    void setConstraints(int c);
    // The angular speed is clamped to this before every step (rad/s).
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float w);
    float sleepThreshold() const { return sleepThreshold_; }
    void setSleepThreshold(float t);

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 worldCenterOfMass() const { return position(); }
    // Principal moments of inertia (diagonal in the body frame).
    Vector3 inertiaTensor() const;

    Vector3 velocity() const;
    void setVelocity(const Vector3& v);
    Vector3 angularVelocity() const;
    void setAngularVelocity(const Vector3& w);
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // Teleports the body (and its object) without touching its velocity.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    RigidbodySlot* slot() const { return slot_; }
    void setSlot(RigidbodySlot* s) { slot_ = s; }

private:
    // The back-end body, made on first use; nullptr while the body is out of the simulation.
    RigidbodySlot* Live() const;
    void Changed();

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int constraints_ = 0;
    float maxAngularVelocity_ = 7;
    float sleepThreshold_ = -1; // negative: the global default at the time the body enters

    RigidbodySlot* slot_ = nullptr;
    // Motion kept while the body is out of the simulation; it comes back with it.
    Vector3 keptVelocity_, keptAngularVelocity_;
};

} // namespace engine
