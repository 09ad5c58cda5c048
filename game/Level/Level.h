// One playable course: holds the terrain, the goal and the player's character holder, spawns the rival,
// and advances them in a fixed order every physics step and frame. It tracks the road frame at the
// player, decides when the level has ended and whether it was cleared, applies the fall rule of the
// death-condition version, is the one path through which the level world plays positional sound and
// vibration, and owns the worker pool that body-part cuts run on. It starts the obstacles, turrets and
// pillars placed anywhere under it and advances them with the rest.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "engine/scene/TemplateFault.h"
#include "framework/input/PointerState.h"
#include "framework/services/haptics/IVibrator.h"
#include "framework/sound/SoundManager.h"
#include "framework/threading/AsyncModelProcessor.h"
#include "game/Level/Enemy.h"
#include "game/Level/Goal.h"
#include "game/Level/Player.h"
#include "game/Men/IManLevel.h"
#include "game/Terrain/RouteTerrain.h"

namespace engine {
class Camera;
class Scene;
} // namespace engine

class CannonPillar;
class DynamicObstacle;
class DynamicObstacleGenerator;
class IPlayer;

class Level final : public engine::Component, public IManLevel {
    HP_COMPONENT(Level)
public:
    using Vector3 = engine::Vector3;
    using Quaternion = engine::Quaternion;
    using Vibration = LevelVibration;

    // The height reported where there is no ground, and the goal height that switches off a character's
    // own fall check.
    static constexpr float kNoHeight = -3.4028235e38f;
    // A crashed rival lies this long before it is replaced.
    static constexpr float kEnemyRemoveDelay = 3;

    // Author-set.
    float startZOffset = 8; // route position of the start
    float startYOffset = 2; // start height above the ground there
    float fogDensity = 0;
    float cameraAngleXOffset = 0;
    float cameraDistanceScale = 1;
    bool noEnemy = false;
    engine::ComponentRef<RouteTerrain> terrain;

    ~Level() override;
    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    void ManualStart(Pelmo::SoundManager* soundManager, const std::string& manName, std::optional<Vector3> manColor,
                     int deathConditionVersion, int levelCompleteVersion, ::Enemy* enemyTemplate,
                     const std::string& enemyManName, int enemyVersion, int soundVersion,
                     Pelmo::HyperCasual::IVibrator* vibrator, int vibrationVersion);
    void ManualFixedUpdate(float deltaTime, const Pelmo::PointerState& pointer, float enemySpeedControlFactor);
    void ManualUpdate(float deltaTime, const engine::Camera* camera);
    void ChangeMan(const std::string& manName, std::optional<Vector3> manColor);
    void ManualStop() { EndAsyncModelProcessor(); }
    void StartAsyncModelProcessor();
    void EndAsyncModelProcessor();
    // Ends the level as cleared without reaching the goal (a debugging aid).
    void ForceClear();

    // Height of the nearest ground straight below p in `scene` (the active scene when null); kNoHeight and
    // false without one. Only colliders under a Ground count, and with excludeGoal none under a Goal.
    static bool TryGetGroundY(const Vector3& p, float& y, bool excludeGoal, engine::Scene* scene = nullptr);

    // IManLevel.
    void PlaySe(Man* emitter, const std::string& name, float baseVolume, float pitch, const Vector3& position,
                bool listenerIsCamera, Vibration vibration, bool stopSame) override;
    bool IsMine(const Man* man) const override;
    SoundRules Sound() const override { return sound_; }
    Pelmo::AsyncModelProcessor* AsyncModelProcessor() const override { return asyncModelProcessor_.get(); }

    // Volume change in decibels (at most 0) and pitch factor (at most 1) for a sound at `position`.
    float CalcSoundAttenuation(const Vector3& position, float baseDistance, bool listenerIsCamera) const;
    float CalcPitchAttenuation(const Vector3& position, float baseDistance, bool listenerIsCamera) const;
    // The same formulas for a known squared distance and distance.
    static float CalcSoundAttenuationAt(float squaredDistance, float baseDistance);
    static float CalcPitchAttenuationAt(float distance, float baseDistance);

    // Applies the fall rule of the death-condition version; returns the goal height for the character's
    // own death check.
    float CheckPositionalDeath(IPlayer& person);
    void CheckPositionalDeath(IPlayer& person, float deathRelativeHeight, float sphereCastRadius);

    void AdjustPlayerPosition(const Vector3& forward);
    void AdjustEnemyPosition(const Vector3& forward, ::Enemy& enemy, const Vector3& offset);
    void UpdateRoadPose(const Vector3& playerPos);
    void TrySpornEnemy(float deltaTime);
    void TrySpornEnemy11(float deltaTime);

    bool End() const { return end_; }
    bool Cleared() const { return cleared_; }
    // Why ManualStart found nothing playable here (a missing part, a course that cannot be built, a
    // character that cannot be loaded); empty for a level that runs. Such a level ends at once.
    const std::string& UnusableReason() const { return unusableReason_; }
    // The same faults found in a level template without starting it: the parts a level needs and the
    // values of its course.
    static std::vector<engine::TemplateFault> CheckTemplate(const engine::GameObject& root);
    ::Player* Player() const { return player_.get(); }
    ::Goal* Goal() const { return goal_.get(); }
    ::Enemy* Enemy() const { return enemy_.get(); }
    float Progress() const { return progress_; }
    const Quaternion& RoadPose() const { return roadPose_; }
    const Vector3& RoadCenter() const { return roadCenter_; }
    float RoadWidth() const { return roadWidth_; }
    float EnemyDeathTimer() const { return enemyDeathTimer_; }
    float FogDensity() const { return fogDensity; }
    float CameraAngleXOffset() const { return cameraAngleXOffset; }
    float CameraDistanceScale() const { return cameraDistanceScale; }
    bool NoEnemy() const { return noEnemy; }
    // The hazards found under the level at its start; removed ones read as none.
    const std::vector<engine::Handle<DynamicObstacle>>& Obstacles() const { return obstacles_; }
    const std::vector<engine::Handle<DynamicObstacleGenerator>>& ObstacleGenerators() const {
        return obstacleGenerators_;
    }
    const std::vector<engine::Handle<CannonPillar>>& CannonPillars() const { return cannonPillars_; }

private:
    static Vector3 FacingAlong(const Vector3& forward);
    Vector3 Listener(bool listenerIsCamera) const;
    void SpawnEnemy(bool replacing);
    void StartHazards();

    bool end_ = false;
    bool cleared_ = false;
    std::string unusableReason_;
    engine::Handle<::Player> player_;
    engine::Handle<::Goal> goal_;
    engine::Handle<::Enemy> enemy_;
    engine::Handle<::Enemy> enemyTemplate_;
    std::string enemyManName_;
    bool enemyReplaced_ = false;
    // Set when a rival came without a character: spawning stops instead of failing every frame.
    bool enemyUnavailable_ = false;
    float enemyDeathTimer_ = 0;
    float progress_ = 0;
    Quaternion roadPose_ = Quaternion::identity();
    Vector3 roadCenter_;
    float roadWidth_ = 0;
    int deathConditionVersion_ = 0;
    int levelCompleteVersion_ = 0;
    int enemyVersion_ = 0;
    SoundRules sound_;
    bool vibrates_ = false;
    engine::Handle<Pelmo::SoundManager> soundManager_;
    Pelmo::HyperCasual::IVibrator* vibrator_ = nullptr;
    Vector3 lastCameraPosition_;
    std::unique_ptr<Pelmo::AsyncModelProcessor> asyncModelProcessor_;
    std::vector<engine::Handle<DynamicObstacle>> obstacles_;
    std::vector<engine::Handle<DynamicObstacleGenerator>> obstacleGenerators_;
    std::vector<engine::RaycastHit> fallHits_; // the fall check's sphere cast, kept from step to step
    std::vector<engine::Handle<CannonPillar>> cannonPillars_;
};
