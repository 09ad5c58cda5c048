/*
 * SetDelta moves the goal at once and launches a floating label, while ManualUpdate moves the
 * displayed number and the labels a little each frame. Show sets goal and current value together,
 * so the number appears without running. Texts and canvas groups are paired by index, and entries
 * beyond the shorter list take no part in the animation.
 */
#include "game/Ui/MoneyView.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/GroupedNumber.h"

HP_REGISTER_COMPONENT(MoneyView);

using Pelmo::HyperCasual::GroupedNumber;

void MoneyView::Fields(engine::FieldVisitor& v) {
    Field(v, "speed", speed);
    Field(v, "deltaStartY", deltaStartY);
    Field(v, "deltaYSpeed", deltaYSpeed);
    Field(v, "deltaFadeSpeed", deltaFadeSpeed);
    Field(v, "valueText", valueText);
    Field(v, "deltaValueTexts", deltaValueTexts);
    Field(v, "deltaValueCanvasGroup", deltaValueCanvasGroup);
}

void MoneyView::ClearDeltaLabels() {
    for (auto& g : deltaValueCanvasGroup)
        if (g) g->alpha = 0;
}

void MoneyView::ManualStart() {
    ClearDeltaLabels();
    Hide();
}

void MoneyView::Show(double value) {
    gameObject()->SetActive(true);
    goalValue = currentValue = value;
    if (valueText) valueText->text = GroupedNumber(std::floor(value));
    ClearDeltaLabels();
}

void MoneyView::Hide() { gameObject()->SetActive(false); }

bool MoneyView::Visible() const { return gameObject()->activeSelf(); }

void MoneyView::SetDelta(double delta) {
    size_t n = std::min(deltaValueTexts.size(), deltaValueCanvasGroup.size());
    if (n > 0) {
        // The label shows the change of the whole number on screen, not of the stored fraction.
        double whole = std::floor(goalValue + delta) - std::floor(goalValue);
        size_t i = nextDeltaIndex % n;
        if (engine::Text* t = deltaValueTexts[i].get()) {
            // The sign is added by hand because the number is formatted from its absolute value.
            t->text = (whole < 0 ? "-" : "+") + GroupedNumber(std::fabs(whole));
            if (auto* rt = t->gameObject()->GetComponent<engine::RectTransform>()) rt->anchoredPosition.y = deltaStartY;
        }
        if (deltaValueCanvasGroup[i]) deltaValueCanvasGroup[i]->alpha = 1;
        // When changes come faster than labels fade, the label used longest ago is taken over,
        // even if it is still visible.
        nextDeltaIndex = (i + 1) % n;
    }
    goalValue += delta;
}

void MoneyView::ManualUpdate(float deltaTime) {
    // Covers a share of the remaining distance, about a fifteenth per frame at speed 4 and 60
    // frames a second. The clamp makes a long frame land on the goal instead of overshooting it.
    currentValue += (goalValue - currentValue) * std::clamp(static_cast<double>(speed * deltaTime), 0.0, 1.0);
    // Counting up rounds, so the last step reaches the goal instead of hanging one below it.
    double shown =
        std::floor(goalValue) > std::floor(currentValue) ? std::nearbyint(currentValue) : std::floor(currentValue);
    // With a goal of 100, a current value of 99.6 already reads 100; counting down to 100, 100.4
    // reads 100 as well.
    if (valueText) valueText->text = GroupedNumber(shown);
    size_t n = std::min(deltaValueTexts.size(), deltaValueCanvasGroup.size());
    // Faded labels keep drifting too, which doesn't matter because SetDelta resets their height on
    // reuse.
    for (size_t i = 0; i < n; ++i) {
        if (engine::Text* t = deltaValueTexts[i].get())
            if (auto* rt = t->gameObject()->GetComponent<engine::RectTransform>())
                rt->anchoredPosition.y += deltaYSpeed * deltaTime;
        if (deltaValueCanvasGroup[i])
            deltaValueCanvasGroup[i]->alpha =
                engine::Mathf::Clamp01(deltaValueCanvasGroup[i]->alpha - deltaFadeSpeed * deltaTime);
    }
}
