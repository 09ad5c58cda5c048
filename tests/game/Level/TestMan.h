// A stand-in character for the level tests: a ball of a body with one foot part below it, no gait. It
// records what its holder hands it, so the tests can see the level's inputs and rules at work.
#pragma once

#include <vector>

#include "engine/physics/ArticulationBody.h"
#include "game/Men/Man.h"
#include "game/Men/ManPart.h"

class TestMan final : public Man {
    HP_COMPONENT(TestMan)
public:
    // Author-set.
    engine::ComponentRef<ManPart> center;

    // What the last physics step handed over.
    int fixedSteps = 0;
    bool pointerDown = false;
    float deltaRight = 0, deltaUp = 0;
    float goalHeightForDeathCheck = 0;
    float tiltMultiplier = -1;
    // The blades whose trigger a part of this character entered.
    std::vector<const Blade*> bladeTriggers;

    void Fields(engine::FieldVisitor& v) override;

    ManPart* CenterPart() const override { return center.get(); }
    engine::ArticulationBody* CenterBody() const override { return center ? center->Body() : nullptr; }
    Vector3 CenterPosition() const override { return CenterBody()->worldCenterOfMass(); }
    Vector3 CenterVelocity() const override { return CenterBody()->velocity(); }
    Vector3 LastMoveForward() const override { return Vector3::forward(); }
    void ManualStart(IManLevel* level, const std::vector<engine::MaterialPtr>* materials,
                     std::optional<Vector3> rgb) override;
    void ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                           const Quaternion& roadPose, const Vector3& roadCenter,
                           float goalHeightForDeathCheck) override;
    void ManualUpdate(float deltaTime, engine::Transform* cameraTransform) override {}
    void OnLand(engine::ArticulationBody*, const engine::Collision&, bool, bool) override {}
    void OnHitGround(ManPart*, const Vector3&, const Vector3&, const Vector3&) override {}
    void OnHitBladeTrigger(ManPart*, Blade* blade) override { bladeTriggers.push_back(blade); }
    void SetTiltMultiplier(float value) override { tiltMultiplier = value; }
    void EnumerateBodies(std::vector<engine::ArticulationBody*>& out) const override;
};
