// A turret: launches obstacles from its muzzle at a fixed interval while it holds fewer than its capacity,
// and aims at the player's character with a yaw and a pitch joint, each driven by a PID torque. It aims
// either by estimating the flight time and solving the launch angle, or by one step of gradient descent on
// the closest approach of the projectile per physics step. It owns what it launched and the pieces cut
// from them, and removes those that left the view.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "framework/control/PidController1.h"
#include "framework/control/PidSettings.h"

namespace engine {
class Camera;
}

class DynamicObstacle;
class IPlayer;
class Level;

class DynamicObstacleGenerator final : public engine::Component {
    HP_COMPONENT(DynamicObstacleGenerator)
public:
    using Vector3 = engine::Vector3;

    enum class AimAlgorithm : int32_t { FlyTimeEstimation = 0, GradientDescent = 1 };

    // Author-set.
    std::string obstacleTemplate; // resource path of the launched obstacle's template
    int32_t capacity = 4;         // most obstacles alive at once
    float interval = 1;           // seconds between launches
    float initialTimer = 0;       // seconds before the first launch
    float emitRadius = 0;         // random spread of the launch position
    float emitRotation = 0;       // scale of the random initial spin
    float emitSpeed = 0;
    AimAlgorithm aimAlgorithm = AimAlgorithm::FlyTimeEstimation;
    Pelmo::PidSettings aimPid{0, 0, 0};
    engine::ComponentRef<engine::ArticulationBody> rotationY; // yaw joint
    engine::ComponentRef<engine::ArticulationBody> rotationX; // pitch joint; its up is the barrel
    engine::ObjectRef emitPoint;                              // muzzle: position and launch direction (up)

    void Fields(engine::FieldVisitor& v) override;

    void ManualStart(Level* level);
    void ManualFixedUpdate(float deltaTime, const IPlayer* player);
    void ManualUpdate(float deltaTime, const engine::Camera* camera);
    void Register(DynamicObstacle* obstacle);

    void Aim(float deltaTime, const IPlayer& player);
    void AimByFlyTimeEstimation(float deltaTime, const IPlayer& player);
    void AimByGradientDescent(float deltaTime, const IPlayer& player);

    // target shifted by whole turns into (reference - pi, reference + pi].
    static float NormalizeAngleDiff(float target, float reference);
    // The launch elevation that reaches a point `distance` away horizontally and `height` above at `speed`
    // under vertical gravity `gravityY`: the flatter of the two trajectories, or 45 degrees when the point is
    // out of reach.
    static float LaunchAngle(float distance, float height, float speed, float gravityY);

    // Held obstacles, in launch order with pieces where they were registered; removed ones read as none.
    const std::vector<engine::Handle<DynamicObstacle>>& Obstacles() const { return obstacles_; }
    float Timer() const { return timer_; }
    int LaunchCount() const { return launchCount_; }
    // The pitch and yaw the last aim step drove towards.
    float TargetPitch() const { return targetPitch_; }
    float TargetYaw() const { return targetYaw_; }

private:
    void Launch();
    Vector3 Gravity() const;
    void DriveJoints(float currentYaw, float targetYaw, float currentPitch, float targetPitch, float deltaTime);

    std::vector<engine::Handle<DynamicObstacle>> obstacles_;
    engine::GameObject* template_ = nullptr;
    float timer_ = 0;
    int launchCount_ = 0;
    float targetPitch_ = 0, targetYaw_ = 0;
    std::unique_ptr<Pelmo::PidController1> rotationPidY_, rotationPidX_;
    Level* level_ = nullptr;
};
