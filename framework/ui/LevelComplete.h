// The level-clear splash: a main image that pops up to full size and a glow behind it that grows past
// it while fading out. It hides itself at scene start and animates itself every frame unless its owner
// turns autoUpdate off and calls ManualUpdate.
#pragma once

#include "engine/scene/Reference.h"
#include "engine/ui/Image.h"

namespace Pelmo::HyperCasual {

class LevelComplete final : public engine::Component {
    HP_COMPONENT(LevelComplete)
public:
    bool autoUpdate = true;
    float mainScaleSpeed = 16;
    float backScaleSpeed = 12;
    float backMaxScale = 1.2f;
    float backAlphaDecaySpeed = 4;
    engine::ComponentRef<engine::Image> back;
    engine::ComponentRef<engine::Image> main;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override { Hide(); }
    void Update() override;

    void SetEnableAnimation(bool enabled) { animationEnabled = enabled; }
    void Show();
    void Hide();
    void ManualUpdate(float deltaTime);

private:
    bool animationEnabled = true;
};

} // namespace Pelmo::HyperCasual
