/*
 * Start puts the bound widgets into their opening state; FixedUpdate then feeds the speed meter,
 * and Update drives the rest from one accumulated clock. Each widget reference is tested before
 * use, so a scene can bind just some of them. The clock advances in Update alone, so physics steps
 * that run between two frames see the same speed.
 */
#include "game/Ui/HudDemo.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/ComponentRegistry.h"

HP_REGISTER_COMPONENT(HudDemo);

void HudDemo::Fields(engine::FieldVisitor& v) {
    Field(v, "moneyView", moneyView);
    Field(v, "speedMeter", speedMeter);
    Field(v, "retryButton", retryButton);
    Field(v, "settingsButton", settingsButton);
    Field(v, "levelIndexView", levelIndexView);
    Field(v, "levelComplete", levelComplete);
    Field(v, "startMoney", startMoney);
    Field(v, "moneyPerPayment", moneyPerPayment);
    Field(v, "paymentInterval", paymentInterval);
    Field(v, "levelIndex", levelIndex);
    Field(v, "levelCompleteAt", levelCompleteAt);
}

void HudDemo::Start() {
    if (moneyView) {
        // ManualStart hides the view, so Show has to come second.
        moneyView->ManualStart();
        moneyView->Show(startMoney);
    }
    if (speedMeter) {
        speedMeter->ManualStart();
        speedMeter->ResetSmoothing(DemoSpeed());
    }
    // This is the lowest version for which the button can come up at all.
    if (retryButton) retryButton->ManualStart(RetryButton::kFirstVersion);
    if (settingsButton) {
        settingsButton->ManualStart(0);
        settingsButton->Show();
        settingsButton->ShowBudge();
    }
    if (levelIndexView) levelIndexView->Show(levelIndex);
}

// A run that speeds up to about 60 km/h and sways around it.
float HudDemo::DemoSpeed() const { return 16.5f * (1 - std::exp(-time)) + 1.5f * std::sin(time * 1.7f); }

void HudDemo::FixedUpdate() {
    if (speedMeter) speedMeter->ManualFixedUpdate(engine::Time::fixedDeltaTime(), DemoSpeed());
}

void HudDemo::Update() {
    float dt = engine::Time::deltaTime();
    time += dt;
    if (moneyView) {
        // At most one payment falls due per frame. The due time moves on by the interval instead
        // of restarting from the current time, so late frames don't shift the schedule: 0.5, 2,
        // 3.5 and so on with the defaults.
        if (time >= nextPayment) {
            moneyView->SetDelta(moneyPerPayment);
            nextPayment += paymentInterval;
        }
        moneyView->ManualUpdate(dt);
    }
    if (retryButton) {
        // The retry rule sees a player holding the screen with the character standing still.
        retryButton->ManualUpdate(dt, true, {});
        if (retryButton->Clicked()) {
            retryButton->ResetClicked();
            // Hiding also clears the press time, so the button needs a fresh long hold before it
            // returns.
            retryButton->Hide();
        }
    }
    // Comes after the retry button's update, so the digits give way in the same frame the button
    // appears.
    if (speedMeter) speedMeter->ManualUpdate(dt, retryButton && retryButton->Visible());
    if (settingsButton && settingsButton->Clicked()) {
        settingsButton->ResetClicked();
        if (settingsButton->BudgeVisible())
            settingsButton->HideBudge();
        else
            settingsButton->ShowBudge();
    }
    if (levelComplete && !completed && time >= levelCompleteAt) {
        // Latched so that the splash is started once, not on every later frame.
        completed = true;
        levelComplete->Show();
    }
}
