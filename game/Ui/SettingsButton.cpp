/*
 * ManualStart picks the icon, hooks up the click callback and leaves both button and badge hidden,
 * so callers show them afterwards. A click raises a flag that stays set until it is reset.
 */
#include "game/Ui/SettingsButton.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

HP_REGISTER_COMPONENT(SettingsButton);

void SettingsButton::Fields(engine::FieldVisitor& v) {
    Field(v, "button", button);
    Field(v, "budge", budge);
    Field(v, "iconImage", iconImage);
    Field(v, "iconShadowImage", iconShadowImage);
    Field(v, "iconSprites", iconSprites);
}

void SettingsButton::OnDestroy() {
    // The callback captures this component and has to go before it does.
    if (button && listener) button->onClick.RemoveListener(listener);
}

void SettingsButton::ManualStart(int iconVersion) {
    std::string wanted = "settingsIcon" + std::to_string(iconVersion);
    for (auto& s : iconSprites) {
        // Unset entries are skipped and the first matching name wins; without a match the images
        // keep their sprites.
        if (!s || s->name != wanted) continue;
        if (iconImage) iconImage->setSprite(s.shared());
        if (iconShadowImage) iconShadowImage->setSprite(s.shared());
        break;
    }
    if (button && !listener) listener = button->onClick.AddListener([this] { clicked = true; });
    Hide();
    HideBudge();
}

void SettingsButton::ShowBudge() {
    // Switches the image, not its object, because BudgeVisible reads the image's enabled flag.
    if (budge) budge->setEnabled(true);
    engine::Log::Info("SettingsButton.ShowBudge called.");
}

void SettingsButton::HideBudge() {
    if (budge) budge->setEnabled(false);
}
