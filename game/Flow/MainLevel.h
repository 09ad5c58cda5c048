// The running course as the game flow drives it and the follow camera sees it. The level component of
// every level template implements it; the flow finds it on the instantiated level object.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Camera;
class GameObject;
} // namespace engine
namespace Pelmo {
class PointerState;
class SoundManager;
} // namespace Pelmo
namespace Pelmo::HyperCasual {
class IVibrator;
}
class MainLevel {
public:
    // What the flow and the camera read of the player's character in one step.
    struct PlayerView {
        engine::Vector3 centerPosition;
        engine::Vector3 massCenter;
        engine::Vector3 centerVelocity;
        engine::Vector3 lastMoveForward;
        float viewCenterOffsetY = 0; // height of the character's view centre above its centre
        bool alive = true;
        bool goaled = false;
        bool crashed = false;
    };

    virtual ~MainLevel() = default;

    virtual void ManualStart(Pelmo::SoundManager* soundManager, const std::string& manName,
                             std::optional<engine::Vector3> manColor, int deathConditionVersion,
                             int levelCompleteVersion, engine::GameObject* enemyTemplate,
                             const std::string& enemyManName, int enemyVersion, int soundVersion,
                             Pelmo::HyperCasual::IVibrator* vibrator, int vibrationVersion) = 0;
    virtual void ManualFixedUpdate(float deltaTime, Pelmo::PointerState& pointer, float enemySpeedControlFactor) = 0;
    virtual void ManualUpdate(float deltaTime, engine::Camera* camera) = 0;
    // Swaps the player's character in place for another one (a purchase or a pick in the shop).
    virtual void ChangeMan(const std::string& manName, std::optional<engine::Vector3> manColor) = 0;
    // Recolours the player's character (none: its own colours).
    virtual void SetPlayerColor(std::optional<engine::Vector3> rgb) = 0;
    // Ends the worker jobs; the flow calls it before destroying the level.
    virtual void DisposeAsyncModelProcessor() = 0;

    virtual bool End() const = 0;
    // Why the level could not be started (it then ends at once and is skipped); empty when it runs.
    virtual std::string UnusableReason() const = 0;
    virtual bool Cleared() const = 0;
    virtual PlayerView Player() const = 0;
    virtual engine::Quaternion RoadPose() const = 0;
    virtual engine::Vector3 RoadCenter() const = 0;
    virtual float FogDensity() const = 0;
    virtual float CameraAngleXOffset() const = 0;
    virtual float CameraDistanceScale() const = 0;
    virtual bool NoEnemy() const = 0;
    // Height of the nearest ground straight below p (the goal's ground left out with excludeGoal).
    virtual bool TryGetGroundY(const engine::Vector3& p, float& y, bool excludeGoal) const = 0;
};
