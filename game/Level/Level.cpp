/*
 * Runs one course from start to end. ManualStart finds the player and the goal, builds the
 * terrain, places the player, then starts the hazards and the cut workers; a failure before that
 * ends the level at once with a reason. Each physics step moves the characters in the road frame
 * left by the previous step and then refreshes that frame, while each frame update decides the
 * outcome and manages the rival. The characters' sounds and ground queries are answered from the
 * same state.
 */
#include "game/Level/Level.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"
#include "game/Flow/Variants.h"
#include "game/Level/CannonPillar.h"
#include "game/Level/DynamicObstacle.h"
#include "game/Level/DynamicObstacleGenerator.h"
#include "game/Level/Enemy.h"
#include "game/Level/Goal.h"
#include "game/Level/Ground.h"
#include "game/Level/Layers.h"
#include "game/Level/Owner.h"
#include "game/Level/Player.h"
#include "game/Terrain/RouteTerrain.h"

HP_REGISTER_COMPONENT(Level);

using engine::Quaternion;
using engine::Vector3;

namespace {
// The fall rule of a death-condition version: how far below the road centre a falling character is
// checked, and the radius of the sphere cast along its velocity that looks for ground to land on.
struct FallRule {
    // Compared for equality with the level's version; a version without a row falls back to the
    // goal's height.
    int version;
    float deathRelativeHeight;
    float sphereCastRadius;
};
constexpr FallRule kFallRules[] = {{5, -2, 1}, {7, -10, 2}, {8, -15, 4}};

// Sounds are heard unchanged within this distance; beyond it they fade and drop in pitch.
constexpr float kSoundBaseDistance = 3;
constexpr float kPitchExponent = 0.333f;

// Ground queries start this far above the point whose ground is wanted.
const Vector3 kGroundProbeLift(0, 100, 0);

engine::Scene* SceneOrActive(engine::Scene* scene) { return scene ? scene : engine::SceneManager::GetActiveScene(); }
} // namespace

// Covers a level that goes away without OnDestroy; after OnDestroy the processor is already gone
// and this does nothing.
Level::~Level() { EndAsyncModelProcessor(); }

void Level::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Component::Fields(v);
    Field(v, "startZOffset", startZOffset);
    Field(v, "startYOffset", startYOffset);
    Field(v, "fogDensity", fogDensity);
    Field(v, "cameraAngleXOffset", cameraAngleXOffset);
    Field(v, "cameraDistanceScale", cameraDistanceScale);
    Field(v, "noEnemy", noEnemy);
    Field(v, "terrain", terrain);
}

// The workers must be gone before the characters whose cuts they compute are.
void Level::OnDestroy() { EndAsyncModelProcessor(); }

void Level::ManualStart(Pelmo::SoundManager* soundManager, const std::string& manName, std::optional<Vector3> manColor,
                        int deathConditionVersion, int levelCompleteVersion, ::Enemy* enemyTemplate,
                        const std::string& enemyManName, int enemyVersion, int soundVersion,
                        Pelmo::HyperCasual::IVibrator* vibrator, int vibrationVersion) {
    // Pillars rest inside the road and rise through it.
    Layers::ApplyCollisionRules();
    soundManager_ = engine::Handle<Pelmo::SoundManager>(soundManager);
    deathConditionVersion_ = deathConditionVersion;
    levelCompleteVersion_ = levelCompleteVersion;
    enemyVersion_ = enemyVersion;
    sound_ = SoundRules::FromVersion(soundVersion);
    vibrator_ = vibrator;
    vibrates_ = Variants::Vibrates(vibrationVersion);
    enemyTemplate_ = engine::Handle<::Enemy>(enemyTemplate);
    enemyManName_ = enemyManName;

    player_ = engine::Handle<::Player>(gameObject()->GetComponentInChildren<::Player>());
    goal_ = engine::Handle<::Goal>(gameObject()->GetComponentInChildren<::Goal>());
    // Nothing can be played here; ending at once, with the reason, lets the game flow move on.
    auto unusable = [this](std::string reason) {
        // Only end_ is set, not cleared_, so an unusable level does not count as won here.
        unusableReason_ = std::move(reason);
        end_ = true;
    };
    // Names just the first missing part, whereas CheckTemplate collects them all.
    const char* missing = !player_ ? "a Player" : !goal_ ? "a Goal" : !terrain ? "its terrain" : nullptr;
    if (missing) return unusable("Level \"" + gameObject()->name() + "\" lacks " + missing + " and cannot run");
    player_->ManualStart(this, manName, manColor);
    if (!player_->Man()) return unusable("the character \"" + manName + "\" could not be loaded");
    goal_->ManualStart();
    terrain->ManualStart(false);
    if (!terrain->BuildErrors().empty()) {
        std::string reason;
        for (const std::string& e : terrain->BuildErrors()) reason += (reason.empty() ? "" : "; ") + e;
        return unusable(reason);
    }
    // Needs the built terrain. It also fills in the road values that the first physics step reads
    // before any step has computed them.
    AdjustPlayerPosition(terrain->GetStartDirection());
    StartHazards();
    StartAsyncModelProcessor();
}

std::vector<engine::TemplateFault> Level::CheckTemplate(const engine::GameObject& root) {
    const Level* level = root.GetComponent<Level>();
    // The checks below read the level's fields, so its absence is reported alone.
    if (!level) return {{&root, "", "", "the level template has no Level component"}};
    std::vector<engine::TemplateFault> errors;
    const std::string self = "Level \"" + root.name() + "\" ";
    if (!root.GetComponentInChildren<::Player>()) errors.push_back({&root, "", "", self + "lacks a Player"});
    if (!root.GetComponentInChildren<::Goal>()) errors.push_back({&root, "", "", self + "lacks a Goal"});
    if (!level->terrain)
        errors.push_back({&root, kTypeName, "terrain", self + "lacks its terrain"});
    else
        for (engine::TemplateFault& e : level->terrain->CheckCourse()) errors.push_back(std::move(e));
    return errors;
}

void Level::StartHazards() {
    obstacles_.clear();
    for (DynamicObstacle* o : gameObject()->GetComponentsInChildren<DynamicObstacle>()) {
        // Obstacles placed in the course have no generator and start without spin or speed.
        // Launched ones are held by their generator and do not enter this list.
        o->ManualStart(nullptr, this, Vector3(), Vector3());
        obstacles_.emplace_back(o);
    }
    obstacleGenerators_.clear();
    for (DynamicObstacleGenerator* g : gameObject()->GetComponentsInChildren<DynamicObstacleGenerator>()) {
        g->ManualStart(this);
        obstacleGenerators_.emplace_back(g);
    }
    cannonPillars_.clear();
    for (CannonPillar* p : gameObject()->GetComponentsInChildren<CannonPillar>()) {
        p->ManualStart(this);
        cannonPillars_.emplace_back(p);
    }
}

void Level::StartAsyncModelProcessor() {
    // Ends any earlier processor first, so a restart does not leave two sets of workers.
    EndAsyncModelProcessor();
    const int workers = Pelmo::AsyncModelProcessor::WorkerCountFor(engine::Application::processorCount());
    asyncModelProcessor_ = std::make_unique<Pelmo::AsyncModelProcessor>(workers);
}

void Level::EndAsyncModelProcessor() {
    if (!asyncModelProcessor_) return;
    asyncModelProcessor_->Dispose();
    asyncModelProcessor_.reset();
}

// Skips the goal's flash: with end_ set, ManualUpdate no longer reaches OnGoal.
void Level::ForceClear() {
    end_ = true;
    cleared_ = true;
}

void Level::ChangeMan(const std::string& manName, std::optional<Vector3> manColor) {
    if (player_) player_->ChangeMan(this, manName, manColor);
}

// Compares with the character held now, so after ChangeMan the former one no longer counts as the
// player's.
bool Level::IsMine(const Man* man) const { return man && player_ && player_->Man() == man; }

void Level::ManualFixedUpdate(float deltaTime, const Pelmo::PointerState& pointer, float enemySpeedControlFactor) {
    if (!player_ || !terrain) return;
    // May kill the player before its step runs. The result is the height handed to the character
    // for its own death check.
    float g = CheckPositionalDeath(*player_);
    // The road values are those of the previous step.
    player_->ManualFixedUpdate(deltaTime, pointer, roadPose_, roadCenter_, g);
    if (enemy_) {
        // The returned height does not depend on the person, so what this call adds is the fall
        // check on the rival; below version 12 the rival does not get that check here.
        if (enemyVersion_ >= 12) g = CheckPositionalDeath(*enemy_);
        // The rival is steered in the player's road frame.
        enemy_->ManualFixedUpdate(deltaTime, roadPose_, roadCenter_, g, *player_, enemySpeedControlFactor);
    }
    // Comes after both characters have used the old frame, so they share one frame within a step.
    UpdateRoadPose(player_->CenterPosition());
    for (auto& g : obstacleGenerators_)
        if (g) g->ManualFixedUpdate(deltaTime, player_.get());
    for (auto& p : cannonPillars_)
        if (p) p->ManualFixedUpdate(deltaTime);
}

void Level::ManualUpdate(float deltaTime, const engine::Camera* camera) {
    engine::Transform* cameraTransform = camera ? camera->transform() : nullptr;
    // Kept when there is no camera, so Listener still has the last known position.
    if (cameraTransform) lastCameraPosition_ = cameraTransform->position();
    if (player_ && terrain) {
        player_->ManualUpdate(deltaTime, cameraTransform);
        if (!end_) {
            // Tested before death, so a player who has reached the goal and died by the same frame
            // still clears the level. Once end_ is set the outcome stays, though the updates go
            // on.
            if (player_->Goaled()) {
                end_ = true;
                cleared_ = true;
                goal_->OnGoal(levelCompleteVersion_);
            } else if (!player_->Alive()) {
                end_ = true;
            }
        }
        TrySpornEnemy(deltaTime);
        if (enemy_) enemy_->ManualUpdate(deltaTime, cameraTransform);
    }
    if (goal_) goal_->ManualUpdate(deltaTime);
    for (auto& o : obstacles_)
        if (o) o->ManualUpdate(deltaTime, camera);
    for (auto& g : obstacleGenerators_)
        if (g) g->ManualUpdate(deltaTime, camera);
}

// Drops the slope so that a character stands upright on a hill: (0, -0.6, 0.8) becomes (0, 0, 1).
Vector3 Level::FacingAlong(const Vector3& forward) { return Vector3(forward.x, 0, forward.z).normalized(); }

void Level::UpdateRoadPose(const Vector3& playerPos) {
    // All road values come from this one course parameter, so they describe the same place.
    const float s = terrain->GetParameterizedPosition(playerPos);
    roadCenter_ = terrain->GetRoadCenter(s);
    roadPose_ = terrain->CalcInterpolatedPose(playerPos, s);
    progress_ = terrain->GetProgress(s);
    roadWidth_ = terrain->GetRoadWidth(s);
}

void Level::AdjustPlayerPosition(const Vector3& forward) {
    const Vector3 c = terrain->GetRoadCenter(startZOffset);
    float y = 0;
    // Without ground the player keeps the template's placement.
    if (!TryGetGroundY(c + kGroundProbeLift, y, true, gameObject()->scene())) return;
    const Vector3 start(c.x, y + startYOffset, c.z);
    player_->Warp(start, Quaternion::LookRotation(FacingAlong(forward)));
    // Uses the new start point, since the values must match where the player now stands.
    UpdateRoadPose(start);
}

void Level::AdjustEnemyPosition(const Vector3& forward, ::Enemy& enemy, const Vector3& offset) {
    const Vector3 playerCenter = player_->CenterPosition();
    // The offset mixes frames: z is added to the course parameter, x goes sideways along the
    // road's right and y is the height above the ground.
    const float s = terrain->GetParameterizedPosition(playerCenter) + offset.z;
    const Vector3 c = terrain->GetRoadCenter(s);
    const Vector3 right = terrain->CalcInterpolatedPose(c, s) * Vector3::right();
    const Vector3 p = c + right * offset.x;
    float y = 0;
    // Without ground under the spot the rival is placed relative to the player's height, so it
    // still appears near the road.
    if (!TryGetGroundY(p + kGroundProbeLift, y, true, gameObject()->scene())) y = playerCenter.y;
    enemy.Warp(Vector3(p.x, y + offset.y, p.z), Quaternion::LookRotation(FacingAlong(forward)));
}

// Finds the highest Ground surface below p. From a start at y 105, surfaces at 30 and 4 are 75 and
// 101 away, and the answer is 30. On failure y is kNoHeight, so callers must test the result
// before using it.
bool Level::TryGetGroundY(const Vector3& p, float& y, bool excludeGoal, engine::Scene* scene) {
    y = kNoHeight;
    engine::Scene* s = SceneOrActive(scene);
    if (!s) return false;
    // The camera asks every frame: the list is kept so that the cast allocates nothing.
    thread_local std::vector<engine::RaycastHit> hits;
    engine::PhysicsScene::Of(s).RaycastAll(p, Vector3(0, -1, 0), hits, engine::Mathf::Infinity);
    const engine::RaycastHit* nearest = nullptr;
    for (const engine::RaycastHit& hit : hits) {
        if (!GetOwner<Ground>(hit.collider)) continue;
        if (excludeGoal && GetOwner<::Goal>(hit.collider)) continue;
        // The whole list is scanned for the smallest distance, so the order of the hits does not
        // matter.
        if (!nearest || hit.distance < nearest->distance) nearest = &hit;
    }
    if (!nearest) return false;
    y = nearest->point.y;
    return true;
}

float Level::CheckPositionalDeath(IPlayer& person) {
    for (const FallRule& rule : kFallRules) {
        if (rule.version != deathConditionVersion_) continue;
        CheckPositionalDeath(person, rule.deathRelativeHeight, rule.sphereCastRadius);
        // The positional rule replaces the character's own goal-height check.
        return kNoHeight;
    }
    // No positional rule applies, so the character gets the goal's height for its own check.
    return goal_ ? goal_->transform()->position().y : kNoHeight;
}

// Under rule 7 with the road centre at y 20, a falling character is checked once its mass centre
// is below 10; one that is rising is left alone whatever its height.
void Level::CheckPositionalDeath(IPlayer& person, float deathRelativeHeight, float sphereCastRadius) {
    if (!person.Alive()) return;
    const Vector3 massCenter = person.MassCenter();
    const Vector3 velocity = person.CenterVelocity();
    // The downward speed also guarantees that the cast below has a direction.
    if (!(massCenter.y < roadCenter_.y + deathRelativeHeight && velocity.y < 0)) return;
    // Falling below the road: it lives only if it is heading for some ground to land on.
    engine::PhysicsScene::Of(gameObject()->scene())
        .SphereCastAll(massCenter, sphereCastRadius, velocity, fallHits_, engine::Mathf::Infinity);
    // One Ground anywhere along the path is enough to spare the character, however far away it is.
    for (const engine::RaycastHit& hit : fallHits_)
        if (GetOwner<Ground>(hit.collider)) return;
    person.Die(Man::CauseOfDeath::Fall);
}

void Level::TrySpornEnemy(float deltaTime) {
    // enemyUnavailable_ stays set after a failed load, which ends further attempts.
    if (noEnemy || enemyUnavailable_ || !enemyTemplate_ || enemyManName_.empty()) return;
    if (enemyVersion_ == 11 || enemyVersion_ == 12) TrySpornEnemy11(deltaTime);
}

// Runs every frame: it spawns the first rival at once, leaves a living one alone, and removes and
// replaces a dead one within a single call.
void Level::TrySpornEnemy11(float deltaTime) {
    if (enemy_) {
        if (enemy_->Alive()) return;
        if (enemy_->Crashed()) {
            // Counts only while the rival lies crashed; SpawnEnemy sets it back to 0, so the next
            // crash waits the full delay again.
            enemyDeathTimer_ += deltaTime;
            if (enemyDeathTimer_ < kEnemyRemoveDelay) return;
        }
        // Crashed long enough, or fell: off the course at once.
        engine::Destroy(enemy_->gameObject());
        enemy_ = engine::Handle<::Enemy>();
        // Stays true, so every later rival uses the replacement placement.
        enemyReplaced_ = true;
    }
    SpawnEnemy(enemyReplaced_);
}

void Level::SpawnEnemy(bool replacing) {
    ::Enemy* enemy = engine::Instantiate(enemyTemplate_.get(), transform());
    // The character has to be loaded before the check below and before the rival is placed.
    enemy->ManualStart(this, enemyManName_);
    if (!enemy->Man()) {
        // Its character cannot be loaded (already logged); a rival without one would be replaced every frame.
        engine::Destroy(enemy->gameObject());
        enemyUnavailable_ = true;
        return;
    }
    enemy_ = engine::Handle<::Enemy>(enemy);
    // A replacement drops in further ahead and higher, out of the player's way.
    const float d = replacing ? 10.0f : 3.0f;
    const float u = replacing ? 10.0f : 2.0f;
    const float side = engine::Random::value() >= 0.5f ? 1.0f : -1.0f;
    // The sideways share is 0.25 to 0.5 of the distance ahead for a draw from 0 to 1: 0.75 to 1.5
    // for the first rival and 2.5 to 5 for a replacement, on either side.
    const float a = 0.25f + 0.25f * engine::Random::value();
    AdjustEnemyPosition(terrain->GetStartDirection(), *enemy, Vector3(d * side * a, u, d));
    enemyDeathTimer_ = 0;
}

Vector3 Level::Listener(bool listenerIsCamera) const {
    if (listenerIsCamera || !player_) return lastCameraPosition_;
    return player_->CenterPosition();
}

// Gives a logarithmic offset that PlaySe adds to the volume. Once it is below 0, ten times the
// distance means a hundred times its square and takes off another 20.
float Level::CalcSoundAttenuationAt(float squaredDistance, float baseDistance) {
    // A zero distance would divide by zero, so the base distance itself serves as the ratio.
    const float ratio = squaredDistance > 0 ? baseDistance / squaredDistance : baseDistance;
    // The cap at 0 keeps a near sound from being raised above its base volume.
    return std::min(0.0f, 10.0f * std::log10(ratio));
}

// Gives a factor for the pitch: at distance 24 with base 3 the ratio is 1/8, whose cube root
// halves the pitch. The cap at 1 keeps near sounds from rising.
float Level::CalcPitchAttenuationAt(float distance, float baseDistance) {
    if (distance <= 0) return 1;
    return std::min(1.0f, std::pow(baseDistance / distance, kPitchExponent));
}

float Level::CalcSoundAttenuation(const Vector3& position, float baseDistance, bool listenerIsCamera) const {
    // Passes the squared distance, while the pitch version below passes the plain one; the two
    // helpers are not interchangeable.
    return CalcSoundAttenuationAt((position - Listener(listenerIsCamera)).sqrMagnitude(), baseDistance);
}

float Level::CalcPitchAttenuation(const Vector3& position, float baseDistance, bool listenerIsCamera) const {
    return CalcPitchAttenuationAt((position - Listener(listenerIsCamera)).magnitude(), baseDistance);
}

void Level::PlaySe(Man* emitter, const std::string& name, float baseVolume, float pitch, const Vector3& position,
                   bool listenerIsCamera, Vibration vibration, bool stopSame) {
    float volume = baseVolume;
    if (sound_.positional) {
        // The attenuation is 0 or less and is added, as volume is logarithmic here, while pitch is
        // multiplied by its factor.
        volume += CalcSoundAttenuation(position, kSoundBaseDistance, listenerIsCamera);
        if (sound_.pitchByDistance) pitch *= CalcPitchAttenuation(position, kSoundBaseDistance, listenerIsCamera);
    } else if (!IsMine(emitter)) {
        // Before positional sound only the player's own character was heard.
        return;
    }
    // Sound and vibration are independent: a missing sound manager does not stop the vibration,
    // and distance does not weaken it.
    if (soundManager_) soundManager_->PlaySe(name, volume, false, stopSame, pitch, 0, false);
    if (vibrates_ && vibrator_) {
        if (vibration == Vibration::Strong)
            vibrator_->VibrateStrong();
        else if (vibration == Vibration::Weak)
            vibrator_->VibrateWeak();
    }
}
