// The button that opens the shop and settings screen, with a badge that tells the player something can
// be bought. The icon comes in versions ("settingsIcon" + number) chosen by an A/B test.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Reference.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

class SettingsButton final : public engine::Component {
    HP_COMPONENT(SettingsButton)
public:
    engine::ComponentRef<engine::Button> button;
    engine::ComponentRef<engine::Image> budge;
    engine::ComponentRef<engine::Image> iconImage;
    engine::ComponentRef<engine::Image> iconShadowImage;
    std::vector<engine::ResourceRef<engine::Sprite>> iconSprites;

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    void ManualStart(int iconVersion);
    void Show() { gameObject()->SetActive(true); }
    void Hide() { gameObject()->SetActive(false); }
    bool Visible() const { return gameObject()->activeSelf(); }
    void ShowBudge();
    void HideBudge();
    bool BudgeVisible() const { return budge && budge->enabled(); }

    bool Clicked() const { return clicked; }
    void ResetClicked() { clicked = false; }

private:
    bool clicked = false;
    int listener = 0;
};
