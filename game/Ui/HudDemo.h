// Runs the HUD on its own with made-up values (the HudDemo scene): money that keeps coming in, a speed
// that rises and falls, a player who holds the screen without moving so the retry button comes up, and
// the level-complete splash a little later. Taps on the buttons are answered the way the game answers
// them: by polling their click flags.
#pragma once

#include "engine/scene/Reference.h"
#include "framework/ui/LevelComplete.h"
#include "game/Ui/LevelIndexView.h"
#include "game/Ui/MoneyView.h"
#include "game/Ui/RetryButton.h"
#include "game/Ui/SettingsButton.h"
#include "game/Ui/SpeedMeter.h"

class HudDemo final : public engine::Component {
    HP_COMPONENT(HudDemo)
public:
    engine::ComponentRef<MoneyView> moneyView;
    engine::ComponentRef<SpeedMeter> speedMeter;
    engine::ComponentRef<RetryButton> retryButton;
    engine::ComponentRef<SettingsButton> settingsButton;
    engine::ComponentRef<LevelIndexView> levelIndexView;
    engine::ComponentRef<Pelmo::HyperCasual::LevelComplete> levelComplete;
    double startMoney = 12340;
    double moneyPerPayment = 250;
    float paymentInterval = 1.5f;
    int levelIndex = 11;
    float levelCompleteAt = 6;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override { setEngineDriven(true); }
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

private:
    float DemoSpeed() const;
    float time = 0;
    float nextPayment = 0.5f;
    bool completed = false;
};
