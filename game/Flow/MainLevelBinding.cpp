/*
 * Carries the flow's calls to the level component and turns its answers into the types of the
 * MainLevel interface. The flow starts the level with ManualStart, steps it with the two update
 * calls and reads End, Cleared and the player snapshot in between. The forwarding is direct except
 * where the rival's component must be looked up, the player snapshot put together, the recolouring
 * guarded against an absent character, or the ground search given its scene. Nothing is cached, so
 * a read reflects the level at that moment.
 */
#include "game/Flow/MainLevelBinding.h"

#include "engine/scene/GameObject.h"
#include "game/Level/Enemy.h"
#include "game/Level/Level.h"
#include "game/Level/Player.h"
#include "game/Men/Man.h"

using engine::Quaternion;
using engine::Vector3;

MainLevelBinding::MainLevelBinding(Level* l) : level(l) {}

void MainLevelBinding::ManualStart(Pelmo::SoundManager* soundManager, const std::string& manName,
                                   std::optional<Vector3> manColor, int deathConditionVersion, int levelCompleteVersion,
                                   engine::GameObject* enemyTemplate, const std::string& enemyManName, int enemyVersion,
                                   int soundVersion, Pelmo::HyperCasual::IVibrator* vibrator, int vibrationVersion) {
    ::Enemy* enemy = enemyTemplate ? enemyTemplate->GetComponent<::Enemy>() : nullptr;
    // The interface passes the rival as a whole template object, while Level takes its Enemy
    // component. A null template and a template without that component both reach the level as a
    // null enemy.
    level->ManualStart(soundManager, manName, manColor, deathConditionVersion, levelCompleteVersion, enemy,
                       enemyManName, enemyVersion, soundVersion, vibrator, vibrationVersion);
}

void MainLevelBinding::ManualFixedUpdate(float deltaTime, Pelmo::PointerState& pointer, float factor) {
    level->ManualFixedUpdate(deltaTime, pointer, factor);
}

void MainLevelBinding::ManualUpdate(float deltaTime, engine::Camera* camera) { level->ManualUpdate(deltaTime, camera); }
void MainLevelBinding::ChangeMan(const std::string& manName, std::optional<Vector3> manColor) {
    level->ChangeMan(manName, manColor);
}
void MainLevelBinding::SetPlayerColor(std::optional<Vector3> rgb) {
    // The player, or the figure it holds, can be absent; the colour is then dropped. An empty
    // colour still goes through, since it means the character's own colours.
    if (::Player* player = level->Player(); player && player->Man()) player->Man()->SetColor(rgb);
}
void MainLevelBinding::DisposeAsyncModelProcessor() { level->EndAsyncModelProcessor(); }
bool MainLevelBinding::End() const { return level->End(); }
std::string MainLevelBinding::UnusableReason() const { return level->UnusableReason(); }
bool MainLevelBinding::Cleared() const { return level->Cleared(); }

// Without a character (its template could not be loaded) the player reads as standing dead at the holder.
MainLevel::PlayerView MainLevelBinding::Player() const {
    PlayerView view;
    ::Player* player = level->Player();
    // With no player at all the defaults stand, so the view reads as alive, neither goaled nor
    // crashed, unlike the missing figure below.
    if (!player) return view;
    if (!player->Man()) {
        view.centerPosition = view.massCenter = player->transform()->position();
        view.alive = false;
        return view;
    }
    view.centerPosition = player->CenterPosition();
    view.massCenter = player->MassCenter();
    view.centerVelocity = player->CenterVelocity();
    view.lastMoveForward = player->LastMoveForward();
    view.viewCenterOffsetY = player->Man()->ViewCenterOffsetY();
    view.alive = player->Alive();
    view.goaled = player->Goaled();
    view.crashed = player->Crashed();
    return view;
}

Quaternion MainLevelBinding::RoadPose() const { return level->RoadPose(); }
Vector3 MainLevelBinding::RoadCenter() const { return level->RoadCenter(); }
float MainLevelBinding::FogDensity() const { return level->FogDensity(); }
float MainLevelBinding::CameraAngleXOffset() const { return level->CameraAngleXOffset(); }
float MainLevelBinding::CameraDistanceScale() const { return level->CameraDistanceScale(); }
bool MainLevelBinding::NoEnemy() const { return level->NoEnemy(); }

bool MainLevelBinding::TryGetGroundY(const Vector3& p, float& y, bool excludeGoal) const {
    // The search is static and has to be told where to look, so it gets the scene that holds this
    // level's object.
    return Level::TryGetGroundY(p, y, excludeGoal, level->gameObject()->scene());
}
