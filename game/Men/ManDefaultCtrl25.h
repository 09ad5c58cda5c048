// The skater: a pivot-foot runner on wheels. The pivot leg works as a suspension that softens with forward
// speed, the wheels on the lower legs spin up with the lean and grip the ground, each press briefly
// boosts the leg gains, and with `sitOnRelease` he stays tensed after release and squats. His kick, not
// his lean, drives him, so a rival held back by the speed governor kicks softer as well as leaning less.
#pragma once

#include "game/Men/ManPivotFoot.h"
#include "game/Men/Tyre.h"

class ManDefaultCtrl25 final : public ManPivotFoot {
    HP_COMPONENT(ManDefaultCtrl25)
public:
    struct Settings : CommonSettings {
        Settings();
        bool sitOnRelease = false;
        bool kneeAsAncle = false;
        float tiltZSmoothing = engine::Mathf::MaxValue;
        float kick = 128;
        bool downhillAdjust = false;
        float suspension = 1;
        float suspensionVelocityDecay = 0.5f;
        float suspensionVelocityFactor = -1024;
        float pivotScoreVelocityFactor = 1;
        float liftZ = 0.1f;
        float emergencyHipsAngle = 165;
        float timeRaiseFactor = 0.1f;
        float tiltZAxisBlend = 0.75f;
        float landAngleBlend = 0;
        float switchScoreThreshold = 0;
        bool footCenterEstimation = false;
        float justDownYOffset = 0, justDownPidBoost = 0, justDownFactorDecay = 4;
        float tyreAccel = 1;

        void Fields(engine::FieldVisitor& v);
    };

    void Fields(engine::FieldVisitor& v) override;

    void ManualStart(IManLevel* level, const std::vector<engine::MaterialPtr>* materials,
                     std::optional<Vector3> rgb) override;
    void ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                           const Quaternion& roadPose, const Vector3& roadCenter,
                           float goalHeightForDeathCheck) override;
    void OnLand(engine::ArticulationBody* body, const engine::Collision& collision, bool entering,
                bool isFootCollider) override;
    void OnHitBladeTrigger(ManPart* part, Blade* blade) override;

    void UpdateLegs(float forceFactor, float deltaTime, const Vector3& moveForward, float hipsAngleGoal,
                    bool pointerDown);

    float JustDownFactor() const { return justDownFactor_; }
    // The foot goals of the last leg update, in leg-plane coordinates.
    engine::Vector2 GoalL() const { return goalL_; }
    engine::Vector2 GoalR() const { return goalR_; }

    // Author-set.
    Settings settings;
    engine::ComponentRef<Tyre> tyreL, tyreR;

protected:
    CommonSettings& Common() override { return settings; }
    const CommonSettings& Common() const override { return settings; }

private:
    // Lower is better: how far the foot is from standing straight under the mass centre.
    float PivotScore(const Vector3& foot, float footY, const Vector3& footVelocity, const Vector3& hipsVelocity,
                     const Vector3& hipsZ) const;

    bool prevPointerDown_ = false;
    float tiltZSmoothed_ = 0;
    float justDownFactor_ = 0;
    engine::Vector2 goalL_, goalR_;
};
