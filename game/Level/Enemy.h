// The holder of the rival that runs beside the player: it always drives forward without steering, and is
// held back while it leads the player along the road. The template's materials tell it apart.
#pragma once

#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/Reference.h"
#include "game/Level/CharacterHolder.h"

class Level;
class Player;

class Enemy final : public CharacterHolder {
    HP_COMPONENT(Enemy)
public:
    // Author-set: replace the character's own materials by name.
    std::vector<engine::ResourceRef<engine::Material>> materials;

    void Fields(engine::FieldVisitor& v) override;

    void ManualStart(Level* level, const std::string& manName);
    void ManualFixedUpdate(float deltaTime, const engine::Quaternion& roadPose, const engine::Vector3& roadCenter,
                           float goalHeightForDeathCheck, const Player& player, float speedControlFactor);
    void ManualUpdate(float deltaTime, engine::Transform* cameraTransform);

    // The share of the commanded forward lean for a rival leading the player by `ahead` along the road:
    // 1 level with the player, above 1 behind, towards 0 far ahead.
    static float CalcTiltMultiplier(float ahead, float speedControlFactor);
};
