// The game's Level as the game flow sees it: a thin forwarding view, made when a level is loaded and
// dropped with it.
#pragma once

#include "engine/scene/Reference.h"
#include "game/Flow/MainLevel.h"

class Level;

// Lets the flow and the camera work with a MainLevel pointer without knowing Level's definition.
// Main may hold a raw pointer to this object beside the owning one, so both must be let go
// together.
class MainLevelBinding final : public MainLevel {
public:
    explicit MainLevelBinding(Level* level);

    void ManualStart(Pelmo::SoundManager* soundManager, const std::string& manName,
                     std::optional<engine::Vector3> manColor, int deathConditionVersion, int levelCompleteVersion,
                     engine::GameObject* enemyTemplate, const std::string& enemyManName, int enemyVersion,
                     int soundVersion, Pelmo::HyperCasual::IVibrator* vibrator, int vibrationVersion) override;
    void ManualFixedUpdate(float deltaTime, Pelmo::PointerState& pointer, float enemySpeedControlFactor) override;
    void ManualUpdate(float deltaTime, engine::Camera* camera) override;
    void ChangeMan(const std::string& manName, std::optional<engine::Vector3> manColor) override;
    void SetPlayerColor(std::optional<engine::Vector3> rgb) override;
    void DisposeAsyncModelProcessor() override;

    bool End() const override;
    std::string UnusableReason() const override;
    bool Cleared() const override;
    // Builds a new snapshot on each call and returns it by value; a kept copy does not follow the
    // character, so take it again each step.
    PlayerView Player() const override;
    engine::Quaternion RoadPose() const override;
    engine::Vector3 RoadCenter() const override;
    float FogDensity() const override;
    float CameraAngleXOffset() const override;
    float CameraDistanceScale() const override;
    bool NoEnemy() const override;
    bool TryGetGroundY(const engine::Vector3& p, float& y, bool excludeGoal) const override;

private:
    // Refers to the level without owning it: dropping the binding leaves the level object in
    // place, and destroying that object is a separate step.
    engine::Handle<Level> level;
};
