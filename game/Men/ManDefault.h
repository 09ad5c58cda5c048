// The walking man: ten limbs on one articulation that walk and run by themselves while a finger is held.
// Every physics step the controller turns goal angles and goal points into forces and torques through
// PID controllers, so the gait comes from the physics of the body: the hips are held at a goal posture
// (leaning forward by the vertical drag, banked by the horizontal drag), each foot follows a stride loop
// below its hip with the two legs' phases kept apart, an assist thrust pushes the hips along, and the
// forearms are pulled to points beside the hips. `forceFactor` scales it all: it rises while the finger
// is down and falls after release, so the man collapses like a rag doll when let go.
#pragma once

#include <memory>

#include "game/Men/ManBiped.h"

class ManDefault final : public ManBiped {
    HP_COMPONENT(ManDefault)
public:
    struct Settings {
        // Gains come from the template; a template without them is rejected.
        Pelmo::PidSettings hipsPid{0, 0, 0}, thighPid{0, 0, 0}, shinPid{0, 0, 0}, headPid{0, 0, 0},
            assistThrustPid{0, 0, 0}, forearmPid{0, 0, 0};
        float effortDistance = 0.1f;
        float tiltX = 1;
        float baseTiltXAngle = 15;
        float tiltZ = 1;
        float strideRadiusRatioMin = 0.1f;
        float strideRadiusRatioMax = 0.4f;
        float effectiveLegLengthRatio = 0.95f;
        float tiltCycleSpeedFactor = 1;
        float baseCycleSpeed = 1;
        float cycleDelay = 0.125f;
        float landFactorDecay = 1;
        float relaxSpeed = 1;
        float tenseSpeed = 4;
        float driveFactor = 1;
        float cycleSpeedUpdate = 1;
        float assistThrustTargetSpeed = 4;
        float assistThrustAdaptation = 2;
        Vector3 forearmOffset{0.4f, 0.4f, 0.4f};
        // The upward drag a player holds on a straight (Man::CruiseDrag); 1 runs him flat out there too.
        float cruiseDrag = 1;

        void Fields(engine::FieldVisitor& v);
    };

    void Fields(engine::FieldVisitor& v) override;
    float CruiseDrag() const override { return settings.cruiseDrag; }

    void ManualStart(IManLevel* level, const std::vector<engine::MaterialPtr>* materials,
                     std::optional<Vector3> rgb) override;
    void ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                           const Quaternion& roadPose, const Vector3& roadCenter,
                           float goalHeightForDeathCheck) override;
    void OnLand(engine::ArticulationBody* body, const engine::Collision& collision, bool entering,
                bool isFootCollider) override;
    void UpdateLegs(float deltaTime, const Vector3& hipsY, const Vector3& hipsZ, float baseCycleSpeed,
                    float tiltAngleX);
    // The point of the stride loop at a phase (0: middle of the ground segment, growing backwards).
    static void CalcPointOnCapsule(float& y, float& z, float cycle, float radius, float height, float yCenter);
    // The phase of a foot on the stride loop below its hip.
    static float CalcCycle(const engine::ArticulationBody& thigh, const engine::Transform& foot, const Vector3& hipsY,
                           const Vector3& hipsZ, float radius, float zLength, float centerY);
    static float CalcCycle(const Vector3& hipAnchor, const Vector3& foot, const Vector3& hipsY, const Vector3& hipsZ,
                           float radius, float zLength, float centerY);
    static float NormalizeCycle(float cycle);
    void Drive(engine::ArticulationBody& body, const Vector3& p, const Vector3& normal, float landFactor);

    // The goal phases of the last leg update.
    float CycleL() const { return prevCycleL_; }
    float CycleR() const { return prevCycleR_; }

    // Author-set.
    Settings settings;

private:
    std::unique_ptr<Pelmo::PidController3> assistThrustPid_;
    bool landedL_ = false, landedR_ = false;
    Vector3 groundNormalL_, groundNormalR_;
    float landFactorL_ = 0, landFactorR_ = 0;
    float cycleSpeedL_ = 0, cycleSpeedR_ = 0;
    float prevCycleL_ = 0, prevCycleR_ = 0;
    Vector3 assistTargetVelocity_;
    bool prevPointerDown_ = false;
};
