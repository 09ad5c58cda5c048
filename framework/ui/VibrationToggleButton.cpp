/*
 * Holds the on/off state behind a button and mirrors it in the icon's sprite. ManualStart sets the
 * state and attaches the click listener, which OnDestroy removes.
 */
#include "framework/ui/VibrationToggleButton.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Pelmo::HyperCasual {
HP_REGISTER_COMPONENT(VibrationToggleButton);

void VibrationToggleButton::Fields(engine::FieldVisitor& v) {
    Field(v, "button", button);
    Field(v, "icon", icon);
    Field(v, "onSprite", onSprite);
    Field(v, "offSprite", offSprite);
}

void VibrationToggleButton::OnDestroy() {
    if (button && listener) button->onClick.RemoveListener(listener);
}

void VibrationToggleButton::ManualStart(bool supported, bool on) {
    if (!supported) {
        gameObject()->SetActive(false);
        return;
    }
    isOn = on;
    // A zero listener means none is attached yet; calling ManualStart again must not add a second,
    // or one click would flip the state twice.
    if (button && !listener) listener = button->onClick.AddListener([this] { OnClick(); });
    ShowState();
}

void VibrationToggleButton::OnClick() {
    clicked = true;
    isOn = !isOn;
    ShowState();
}

void VibrationToggleButton::ShowState() {
    if (icon) icon->setSprite(isOn ? onSprite.shared() : offSprite.shared());
}

} // namespace Pelmo::HyperCasual
