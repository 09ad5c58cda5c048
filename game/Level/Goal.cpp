#include "game/Level/Goal.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ComponentRegistry.h"

HP_REGISTER_COMPONENT(Goal);

namespace {
const char* const kEmission = "_EmissionColor";
// Below one step of an 8-bit colour channel the change would not show.
constexpr float kVisibleStep = 1.0f / 255.0f;
} // namespace

void Goal::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    engine::Field(v, "renderer", renderer);
}

void Goal::ManualStart() {
    flash_ = 0;
    if (!renderer || !renderer->sharedMaterial()) return;
    // A copy, so the flash does not light every object that shares the authored material.
    animatingMaterial_ = std::make_shared<engine::Material>(*renderer->sharedMaterial());
    renderer->setSharedMaterial(animatingMaterial_);
    flashLastSet_ = animatingMaterial_->GetColor(kEmission).r;
}

void Goal::OnGoal(int levelCompleteVersion) {
    if (levelCompleteVersion == 7) {
        flashStrength_ = 4;
        flashDecay_ = 3;
    } else if (levelCompleteVersion == 8) {
        flashStrength_ = 1;
        flashDecay_ = 4;
    } else {
        return;
    }
    flashBase_ = 0;
    flash_ = flashStrength_;
}

void Goal::ManualUpdate(float deltaTime) {
    if (!animatingMaterial_) return;
    const float k = std::clamp(flashDecay_ * deltaTime, 0.0f, 1.0f);
    flash_ += (flashBase_ - flash_) * k;
    if (std::fabs(flash_ - flashLastSet_) >= kVisibleStep) {
        animatingMaterial_->SetColor(kEmission, engine::Color(flash_, flash_, flash_, 1));
        flashLastSet_ = flash_;
    }
}
