// The holder of the character the user steers: turns the pointers into the character's drive and steering
// input every physics step.
#pragma once

#include <optional>
#include <string>

#include "framework/input/PointerState.h"
#include "game/Level/CharacterHolder.h"

class Level;

class Player final : public CharacterHolder {
    HP_COMPONENT(Player)
public:
    void ManualStart(Level* level, const std::string& manName, std::optional<engine::Vector3> color);
    // Replaces the character in place: the new one starts 2 units above the old one's centre, facing
    // along the road.
    void ChangeMan(Level* level, const std::string& manName, std::optional<engine::Vector3> color);
    void SetColor(const engine::Vector3& rgb);

    void ManualFixedUpdate(float deltaTime, const Pelmo::PointerState& pointerState, const engine::Quaternion& roadPose,
                           const engine::Vector3& roadCenter, float goalHeightForDeathCheck);
    void ManualUpdate(float deltaTime, engine::Transform* cameraTransform);

private:
    void Load(Level* level, const std::string& manName, std::optional<engine::Vector3> color);
};
