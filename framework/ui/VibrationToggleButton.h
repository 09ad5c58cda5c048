// The vibration switch of the settings screen: a click flips the icon and raises Clicked; the owner
// applies the setting when it polls the flag. Devices without a vibrator never show it.
#pragma once

#include <memory>

#include "engine/scene/Reference.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace Pelmo::HyperCasual {

class VibrationToggleButton final : public engine::Component {
    HP_COMPONENT(VibrationToggleButton)
public:
    engine::ComponentRef<engine::Button> button;
    engine::ComponentRef<engine::Image> icon;
    engine::ResourceRef<engine::Sprite> onSprite;
    engine::ResourceRef<engine::Sprite> offSprite;

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    void ManualStart(bool supported, bool isOn);
    bool On() const { return isOn; }
    bool Clicked() const { return clicked; }
    void ResetClicked() { clicked = false; }

private:
    void OnClick();
    void ShowState();
    bool isOn = false;
    bool clicked = false;
    int listener = 0;
};

} // namespace Pelmo::HyperCasual
