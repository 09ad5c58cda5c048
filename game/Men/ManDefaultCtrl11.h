// The lamp runner: a pivot-foot runner with a lamp that glows and grows as he leans. The pivot changes
// when the other foot stands clearly better under the mass centre; the pivot foot kicks back in
// proportion to the lean, and the foot goals are smoothed from step to step.
#pragma once

#include "engine/render/MeshRenderer.h"
#include "game/Men/ManPivotFoot.h"

class ManDefaultCtrl11 final : public ManPivotFoot {
    HP_COMPONENT(ManDefaultCtrl11)
public:
    struct Settings : CommonSettings {
        bool tangentTiltControl = false;
        float footGoalUpdateSpeed = 32;
        float pivotSwitchThreshold = 0.3f;
        float kick = 1;
        float liftZOffset = 0.1f;
        float maxDyInStride = 0.1f;
        float maxDyInStrideTimeFactor = 0;
        float backMovePrevention = 0;
        float lampFullScale = 0.2f;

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

    void UpdateLegs(float forceFactor, float deltaTime, const Vector3& moveForward, float hipsAngleGoal);

    // The lamp's own material copy, none without a lamp.
    const engine::MaterialPtr& LampMaterial() const { return lampMaterialInstanced_; }

    // Author-set.
    Settings settings;
    engine::ComponentRef<engine::MeshRenderer> lampRenderer;
    engine::Color lampColor{0, 0, 0, 1};
    engine::Color lampMaxColor{0, 0, 0, 1};

protected:
    CommonSettings& Common() override { return settings; }
    const CommonSettings& Common() const override { return settings; }

private:
    void UpdateLamp(float leanDeg, bool pressed);

    engine::MaterialPtr lampMaterialInstanced_;
    bool nonFootLanded_ = false;
    float goalLy_ = 0, goalLz_ = 0, goalRy_ = 0, goalRz_ = 0;
    float lastLandedY_ = 0;
};
