/*
 * Loads the rival's character with the authored materials and, each physics step, turns its lead
 * over the player into a tilt multiplier before passing the step on. Without a loaded character
 * both updates do nothing.
 */
#include "game/Level/Enemy.h"

#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "game/Level/Level.h"
#include "game/Level/Player.h"

HP_REGISTER_COMPONENT(Enemy);

using engine::Vector3;

void Enemy::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    engine::Field(v, "materials", materials);
}

void Enemy::ManualStart(Level* level, const std::string& manName) {
    std::vector<engine::MaterialPtr> replacements;
    for (const auto& m : materials)
        if (m) replacements.push_back(m.shared());
    LoadMan(level, manName, &replacements, std::nullopt);
}

// With a factor of 0.5, a lead of 2 gives exp(-1) = 0.37 and a lag of 2 gives 2.72; there is no
// upper limit.
float Enemy::CalcTiltMultiplier(float ahead, float speedControlFactor) { return std::exp(-ahead * speedControlFactor); }

void Enemy::ManualFixedUpdate(float deltaTime, const engine::Quaternion& roadPose, const Vector3& roadCenter,
                              float goalHeightForDeathCheck, const Player& player, float speedControlFactor) {
    ::Man* man = Man();
    if (!man) return;
    const Vector3 forward = roadPose * Vector3::forward();
    // Projected on the road's direction, so a sideways or vertical gap does not count as a lead.
    const float ahead = Vector3::Dot(forward, CenterPosition() - player.CenterPosition());
    man->SetTiltMultiplier(CalcTiltMultiplier(ahead, speedControlFactor));
    // The rival acts as if a finger were held and never steers.
    man->ManualFixedUpdate(deltaTime, true, 0, 0, roadPose, roadCenter, goalHeightForDeathCheck);
}

void Enemy::ManualUpdate(float deltaTime, engine::Transform* cameraTransform) {
    if (::Man* man = Man()) man->ManualUpdate(deltaTime, cameraTransform);
}
