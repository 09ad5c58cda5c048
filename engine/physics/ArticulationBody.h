// A link of an articulation: a tree of bodies in reduced coordinates. The root is the articulation body
// with none above it; it floats freely unless `immovable`. Every other body is joined to the nearest
// articulation body above it by its joint. Adding, removing, re-parenting or (de)activating bodies
// rebuilds the articulation before the next step or query, keeping every body's world pose and velocity.
//
// Joint frames: the joint sits at `anchorPosition`/`anchorRotation` in this body's frame and at
// `parentAnchorPosition`/`parentAnchorRotation` in the parent's; at joint position 0 the two frames
// coincide. Revolute joints turn about the anchor's x axis, prismatic joints slide along it (xDrive).
// Spherical joints turn about this body's own x (twist, xDrive), y and z (swing, yDrive, zDrive) axes;
// their limits are symmetric, the larger of |lower| and |upper| per axis, on the rotation vector.
// Limits act through Bullet's collision islands: an articulation needs a collider. Joint friction is a
// torque (a force on prismatic joints) of up to `jointFriction` against each dof's motion, applied with
// the drives, and never more than would stop the dof within the step.
//
// Reduced space (the lists of the root): 6 root entries first — position then rotation vector of the
// root for positions, linear then angular velocity for velocities, force then torque for forces (an
// immovable root reads zeros and ignores writes) — then each body's dofs at its start index.
// A spherical joint's positions are the rotation vector (radians) of its turn, its velocities the
// angular velocity of this body relative to the parent in this body's frame.
#pragma once

#include <vector>

#include "engine/physics/ArticulationDrive.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace engine {

struct ArticulationSlot;
struct PhysicsWorld;

class ArticulationBody final : public Component {
    HP_COMPONENT(ArticulationBody)
public:
    ~ArticulationBody() override;
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Author-set joint and body description; changing any of these rebuilds the articulation.
    ArticulationJointType jointType = ArticulationJointType::Fixed;
    Vector3 anchorPosition;
    Quaternion anchorRotation;
    Vector3 parentAnchorPosition;
    Quaternion parentAnchorRotation;
    ArticulationDofLock twistLock = ArticulationDofLock::Limited; // x
    ArticulationDofLock swingYLock = ArticulationDofLock::Limited;
    ArticulationDofLock swingZLock = ArticulationDofLock::Limited;
    ArticulationDofLock linearLockX = ArticulationDofLock::Limited;
    ArticulationDrive xDrive, yDrive, zDrive;
    float jointFriction = 0.05f;
    bool immovable = false;
    bool useGravity = true;
    // Collisions between links of one articulation (read from the root; parent and child never collide).
    bool selfCollision = false;
    // Damping of the whole articulation, read from the root.
    float linearDamping = 0.05f;
    float angularDamping = 0.05f;
    // Call after changing the fields above at run time.
    void MarkChanged();

    float mass() const { return mass_; }
    void setMass(float m);
    // Principal moments of inertia in the body frame; zero means a solid ball of radius 0.5 of this mass.
    Vector3 inertiaTensor() const;
    void setInertiaTensor(const Vector3& i);
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float w);
    float sleepThreshold() const { return sleepThreshold_; }
    void setSleepThreshold(float t);

    bool isRoot() const;
    ArticulationBody* root() const;
    // Index in the articulation (root 0, the others depth first) and number of joint dofs (0 for the
    // root and fixed joints, 1 revolute/prismatic, 3 spherical). -1 / 0 outside the simulation.
    int index() const;
    int dofCount() const;

    Vector3 worldCenterOfMass() const;
    Vector3 velocity() const;
    Vector3 angularVelocity() const;
    // On the root these set the root's own motion, joints untouched. On another link they change the
    // motion of the whole articulation rigidly, about this link's centre of mass, so that this link gets
    // the asked velocity while every joint velocity stays as it was. Ignored (with an error) on an
    // immovable articulation's links.
    void setVelocity(const Vector3& v);
    void setAngularVelocity(const Vector3& w);

    ArticulationReducedSpace jointPosition() const;
    void setJointPosition(const ArticulationReducedSpace& q);
    ArticulationReducedSpace jointVelocity() const;
    void setJointVelocity(const ArticulationReducedSpace& qd);
    // The joint force applied in the last step (drive and friction excluded); setting adds it to the
    // next step.
    ArticulationReducedSpace jointForce() const;
    void setJointForce(const ArticulationReducedSpace& f);

    // Whole-articulation reduced space, on the root (see the header comment). Return the list length.
    int GetJointPositions(std::vector<float>& out) const;
    int GetJointVelocities(std::vector<float>& out) const;
    int GetJointForces(std::vector<float>& out) const;
    void SetJointPositions(const std::vector<float>& values);
    void SetJointVelocities(const std::vector<float>& values);
    void SetJointForces(const std::vector<float>& values);
    // Start index of each body's dofs, by body index.
    int GetDofStartIndices(std::vector<int>& out) const;

    // Moves the root (and with it the whole articulation) to a new pose, joints and velocities untouched.
    void TeleportRoot(const Vector3& position, const Quaternion& rotation);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // Back-end state, kept while the body is in an articulation.
    ArticulationSlot* slot() const { return slot_; }
    void setSlot(ArticulationSlot* s) { slot_ = s; }
    // Motion remembered across rebuilds and while out of the simulation.
    Vector3 cachedVelocity, cachedAngularVelocity;
    // Forces gathered until the next step (force and torque at the centre of mass, world frame).
    Vector3 pendingForce, pendingTorque, pendingImpulse, pendingAngularImpulse;
    float pendingJointForce[3] = {0, 0, 0};
    float appliedJointForce[3] = {0, 0, 0};

private:
    // The back-end state, rebuilding a changed articulation first; nullptr outside the simulation.
    ArticulationSlot* Live() const;
    bool CheckFinite(const Vector3& v, const char* what) const;

    float mass_ = 1;
    Vector3 inertia_;
    float maxAngularVelocity_ = 50;
    float sleepThreshold_ = -1;
    ArticulationSlot* slot_ = nullptr;
    PhysicsWorld* world_ = nullptr; // the world this body is registered with while enabled
};

} // namespace engine
