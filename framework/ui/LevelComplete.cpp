/*
 * Animates two images by easing their scale, and the back image's alpha, towards target values.
 * Show sets the starting state, and ManualUpdate moves it on from whatever the images currently
 * hold, so no separate timer is kept. Update merely forwards the frame time to ManualUpdate while
 * autoUpdate is on.
 */
#include "framework/ui/LevelComplete.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Pelmo::HyperCasual {
HP_REGISTER_COMPONENT(LevelComplete);

using engine::Color;
using engine::Vector3;

namespace {
void SetUniformScale(engine::Image& image, float s) { image.transform()->setLocalScale({s, s, s}); }
float UniformScale(const engine::Image& image) { return image.transform()->localScale().x; }
} // namespace

void LevelComplete::Fields(engine::FieldVisitor& v) {
    Field(v, "autoUpdate", autoUpdate);
    Field(v, "animationEnabled", animationEnabled);
    Field(v, "mainScaleSpeed", mainScaleSpeed);
    Field(v, "backScaleSpeed", backScaleSpeed);
    Field(v, "backMaxScale", backMaxScale);
    Field(v, "backAlphaDecaySpeed", backAlphaDecaySpeed);
    Field(v, "back", back);
    Field(v, "main", main);
}

// The splash is one of the few framework windows the engine runs each frame itself.
void LevelComplete::Awake() { setEngineDriven(true); }

void LevelComplete::Update() {
    if (autoUpdate) ManualUpdate(engine::Time::deltaTime());
}

void LevelComplete::Hide() {
    if (main) main->setEnabled(false);
    if (back) back->setEnabled(false);
}

void LevelComplete::Show() {
    if (!main || !back) return;
    main->setEnabled(true);
    main->color = back->color = Color::white();
    if (animationEnabled) {
        // Both scales must restart from zero, because ManualUpdate continues from the current
        // scale.
        SetUniformScale(*main.get(), 0);
        SetUniformScale(*back.get(), 0);
        back->setEnabled(true);
    } else {
        back->setEnabled(false);
        SetUniformScale(*main.get(), 1);
    }
}

void LevelComplete::ManualUpdate(float deltaTime) {
    // The main image's enabled flag doubles as the sign that the splash is showing.
    if (!main || !back || !main->enabled() || !animationEnabled) return;
    // The share of the remaining distance to cover in this step; being exponential, it gives the
    // same curve at any frame rate. A rate of 16 over 0.05 s covers about 0.55.
    auto approach = [deltaTime](float rate) { return 1 - std::exp(-rate * deltaTime); };
    float s = UniformScale(*main.get());
    SetUniformScale(*main.get(), s + (1 - s) * approach(mainScaleSpeed));
    float b = UniformScale(*back.get());
    SetUniformScale(*back.get(), b + (backMaxScale - b) * approach(backScaleSpeed));
    float a = back->color.a;
    back->color = Color(1, 1, 1, a - a * approach(backAlphaDecaySpeed));
}

} // namespace Pelmo::HyperCasual
