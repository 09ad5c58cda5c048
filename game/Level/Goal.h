// The end of a course. Touching it ends the level as cleared; the goal then flashes by driving its own
// copy of the renderer's material towards a bright emission that decays back.
#pragma once

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"

class Goal final : public engine::Component {
    HP_COMPONENT(Goal)
public:
    // Author-set.
    engine::ComponentRef<engine::MeshRenderer> renderer;

    void Fields(engine::FieldVisitor& v) override;

    void ManualStart();
    void OnGoal(int levelCompleteVersion);
    void ManualUpdate(float deltaTime);

    float Flash() const { return flash_; }
    // The private copy the flash animates, or null without a renderer.
    const engine::MaterialPtr& AnimatingMaterial() const { return animatingMaterial_; }

private:
    engine::MaterialPtr animatingMaterial_;
    float flash_ = 0;
    float flashLastSet_ = 0;
    float flashStrength_ = 0;
    float flashDecay_ = 0;
    float flashBase_ = 0;
};
