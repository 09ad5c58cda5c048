// The abstract character: a tree of body parts on one articulation, driven each physics step by a
// concrete controller. The base keeps the life flags and death reactions, recolouring and material
// replacement, the physics wake/sleep switch, the mass-centre and energy measures, and the leg
// kinematics that the gait controllers share.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentsInChildrenCache.h"
#include "game/Men/IManLevel.h"

namespace engine {
class ArticulationBody;
class Transform;
struct Collision;
} // namespace engine

namespace Pelmo {
class PidSettings;
class PidController1;
} // namespace Pelmo

class ManPart;
class Blade;

class Man : public engine::Component {
public:
    enum class CauseOfDeath : int32_t { Crash = 0, MyBlade = 1, OtherBlade = 2, Fall = 3 };
    enum class Se : int32_t { Foot = 0, Break = 1, Crash = 2, Fall = 3, Slash = 4 };
    using Vector3 = engine::Vector3;
    using Quaternion = engine::Quaternion;

    virtual ManPart* CenterPart() const = 0;
    virtual engine::ArticulationBody* CenterBody() const = 0;
    virtual Vector3 CenterPosition() const = 0;
    virtual Vector3 CenterVelocity() const = 0;
    // The horizontal direction the controller last steered towards.
    virtual Vector3 LastMoveForward() const = 0;
    virtual bool OnceLanded() const { return false; }
    virtual float ViewCenterOffsetY() const { return 0; }
    // The most upward drag the character's balance takes for long: how far up a player sprints with him.
    virtual float SprintDrag() const { return 1; }
    // How far up a player holds the drag on a straight, keeping the rest of the sprint for a gap: a man whose
    // sprint is far faster than his run is not run flat out everywhere. 1: no less than the sprint.
    virtual float CruiseDrag() const { return 1; }
    // `materials` replaces the character's own materials by name (null: keep them); `rgb` recolours it.
    virtual void ManualStart(IManLevel* level, const std::vector<engine::MaterialPtr>* materials,
                             std::optional<Vector3> rgb) = 0;
    virtual void ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                                   const Quaternion& roadPose, const Vector3& roadCenter,
                                   float goalHeightForDeathCheck) = 0;
    virtual void ManualUpdate(float deltaTime, engine::Transform* cameraTransform) = 0;
    virtual void Fix(Pelmo::PidSettings& pid) {}
    virtual void OnLand(engine::ArticulationBody* body, const engine::Collision& collision, bool entering,
                        bool isFootCollider) = 0;
    // `dv` is the part's velocity change since the last physics step (zero on soft ground).
    virtual void OnHitGround(ManPart* part, const Vector3& dv, const Vector3& contactPoint,
                             const Vector3& contactNormal) = 0;
    virtual void OnHitBlade(ManPart* part, Blade* blade, const Vector3& contactPoint, const Vector3& contactNormal) {}
    virtual void OnHitBladeTrigger(ManPart* part, Blade* blade) {}
    virtual void SetTiltMultiplier(float value) {}
    // The bodies of the live parts, in a fixed order, into `out` (cleared first; its storage is reused, so
    // a caller that keeps the vector asks every step without allocating).
    virtual void EnumerateBodies(std::vector<engine::ArticulationBody*>& out) const = 0;

    // The character template "Men/" + name and its Man, or null when there is no such template.
    // A template that exists but is malformed throws engine::ResourceError naming the file.
    static Man* Load(const std::string& name);

    const Vector3& MassCenter() const { return massCenter_; }
    bool Goaled() const { return goaled_; }
    bool Alive() const { return alive_; }
    bool Crashed() const { return crashed_; }
    // Why the character died; none while it lives.
    std::optional<CauseOfDeath> DeathCause() const { return deathCause_; }
    IManLevel* Level() const { return level_; }

    void Warp(const Vector3& p, const Quaternion& pose);
    // A part below the centre part reached the goal.
    void OnGoal(ManPart* part);
    void Die(CauseOfDeath cause);

    void PlaySe(Se se, const Vector3& position, LevelVibration vibration);
    void PlayFootSound(float relativeSpeed);
    void PlayTyreSound(float relativeSpeed);

    void SetColor(std::optional<Vector3> rgb);
    void ResetColor();
    static void CalcEmissionAndMetalness(engine::Color& albedo, engine::Color& emission, float& metalness,
                                         const Vector3& rgb);
    void ReplaceMaterials(const std::vector<engine::MaterialPtr>* materials);

    void StartPhysics();
    void StopPhysics();
    void UpdateMassCenter();
    void UpdateMassCenter(float& massSum);
    static float CalcEnergy(const Man& man);

    // Leg kinematics in the leg plane: y is the depth below the hip, z the distance ahead, angles in
    // radians from straight down towards ahead; the knee angle is relative to the thigh.
    static float CalcHipsAngleF(float a, float b, float t, float s, float y, float z);
    static void CalcHipsAngleNewton(float& t, float& error, float a, float b, float s, float y, float z, float t0,
                                    float tolerance, int maxIteration);
    static float CalcHipsAngle(float hipsAngle, float kneeAngle, float thighLength, float shinLength, float height,
                               float zOffset);
    // Angle of the child's downward axis from the parent's, towards the parent's forward axis.
    static float CalcCurrentAngle(const engine::Transform& child, const engine::Transform& parent);
    // Turns one joint by a pair of force couples on the child and the parent; returns the parent's force.
    static Vector3 UpdateJoint(const Vector3& axis, engine::ArticulationBody& parentBody,
                               engine::ArticulationBody& body, float currentAngle, float targetAngle,
                               float effortRadius, Pelmo::PidController1& pid, float deltaTime, float forceFactor);
    // The knee's bend measured from the thigh's downward axis towards its forward axis.
    static float CalcCurrentKneeAngle(const engine::Transform& shin, const engine::Transform& thigh);
    // The thigh's angle in the leg plane, from straight down (hipsY) towards ahead (hipsZ).
    static float CalcCurrentHipAngle(const engine::Transform& thigh, const Vector3& hipsY, const Vector3& hipsZ);
    // Turns a limb by a couple on the limb alone, its lever along `direction` through the joint anchor;
    // returns the controller output.
    static float UpdateJoint(const Vector3& axis, const Vector3& direction, engine::ArticulationBody& body,
                             float currentAngle, float targetAngle, float effortRadius, Pelmo::PidController1& pid,
                             float deltaTime, float forceFactor);
    // Bends the knee and swings the hip so that the foot reaches (y, z) in the leg plane (clamped to
    // lSumMax), each by a limb-only couple about its axis; returns the hip's target angle.
    static float DriveLeg(float y, float z, float lSumMax, float l0, float l1, engine::ArticulationBody& lowerLeg,
                          engine::ArticulationBody& thigh, const Vector3& kneeAxis, const Vector3& hipAxis,
                          const Vector3& hipsY, const Vector3& hipsZ, float effortDistance,
                          Pelmo::PidController1& shinPid, Pelmo::PidController1& thighPid, float deltaTime,
                          float forceFactor);
    static void CalcFootYz(float& y, float& z, const engine::ArticulationBody& thigh, const engine::Transform& foot,
                           const Vector3& hipsY, const Vector3& hipsZ);
    static void UpdateLeg(float y, float z, float lSumMax, float l0, float l1, engine::ArticulationBody& lowerLeg,
                          engine::ArticulationBody& thigh, engine::ArticulationBody& hips,
                          const engine::Transform& hipsTransform, float forceFactor, float deltaTime,
                          const Vector3& hipsY, const Vector3& hipsZ, Pelmo::PidController1& shinPid,
                          Pelmo::PidController1& thighPid, float hipsAngleGoal, float effortDistance,
                          float emergencyHipsAngle, bool kneeAsAncle);

    // World position of a body's joint anchor.
    static Vector3 AnchorPosition(const engine::ArticulationBody& body);

protected:
    // The part of ManualStart every controller shares: materials, colour, level, alive.
    void StartCharacter(IManLevel* level, const std::vector<engine::MaterialPtr>* materials,
                        std::optional<Vector3> rgb);

private:
    void SetColorSub(engine::Transform& node, const engine::Color& albedo, const engine::Color& emission,
                     float metalness);
    void ResetColorSub(engine::Transform& node);
    void ReplaceMaterialsSub(engine::Transform& node, const std::vector<engine::MaterialPtr>& materials);

    Vector3 massCenter_;
    std::vector<engine::ArticulationBody*> bodies_; // EnumerateBodies' list, kept for the mass centre
    bool goaled_ = false;
    bool alive_ = false;
    bool crashed_ = false;
    std::optional<CauseOfDeath> deathCause_;
    IManLevel* level_ = nullptr;
    mutable engine::ComponentsInChildrenCache<engine::ArticulationBody> energyBodies_; // asked every step
    // Each recoloured copy and the shared material it was copied from.
    std::optional<std::map<engine::MaterialPtr, engine::MaterialPtr>> colorChangedToOrig_;
};
