/*
 * Steps and swaps the held character, with all pointers reduced to one pressed flag and one drag
 * vector before they reach it. Without a character, colouring and both updates do nothing.
 */
#include "game/Level/Player.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/Level/Level.h"

HP_REGISTER_COMPONENT(Player);

using engine::Vector3;

void Player::ManualStart(Level* level, const std::string& manName, std::optional<Vector3> color) {
    Load(level, manName, color);
}

void Player::Load(Level* level, const std::string& manName, std::optional<Vector3> color) {
    LoadMan(level, manName, nullptr, color);
    // The player's own character always leans as far as its controller commands.
    if (::Man* man = Man()) man->SetTiltMultiplier(1);
}

void Player::ChangeMan(Level* level, const std::string& manName, std::optional<Vector3> color) {
    // The centre and the road pose are read before DestroyMan, because the old character's place
    // is needed once it is gone. Warp has to come after Load, so that it moves the new character:
    // an old centre at height 5 puts the new one at height 7.
    const Vector3 position = CenterPosition();
    const engine::Quaternion pose = level->RoadPose();
    DestroyMan();
    Load(level, manName, color);
    Warp(position + Vector3(0, 2, 0), pose);
}

void Player::SetColor(const Vector3& rgb) {
    if (::Man* man = Man()) man->SetColor(rgb);
}

void Player::ManualFixedUpdate(float deltaTime, const Pelmo::PointerState& pointerState,
                               const engine::Quaternion& roadPose, const Vector3& roadCenter,
                               float goalHeightForDeathCheck) {
    const bool pointerDown = pointerState.AnyDown();
    // Every finger's drag from where it went down, summed: opposite drags cancel.
    const engine::Vector2 delta = pointerState.DownNormalizedPointerDeltaSum();
    if (::Man* man = Man())
        man->ManualFixedUpdate(deltaTime, pointerDown, delta.x, delta.y, roadPose, roadCenter, goalHeightForDeathCheck);
}

void Player::ManualUpdate(float deltaTime, engine::Transform* cameraTransform) {
    if (::Man* man = Man()) man->ManualUpdate(deltaTime, cameraTransform);
}
