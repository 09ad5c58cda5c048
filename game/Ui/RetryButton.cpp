/*
 * Each update folds the press state and velocity into two decaying sums, then decides from them
 * whether the button hides or appears. Clicks only raise a flag, which stays up until the caller
 * resets it.
 */
#include "game/Ui/RetryButton.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "framework/math/TextFormat.h"

HP_REGISTER_COMPONENT(RetryButton);

void RetryButton::Fields(engine::FieldVisitor& v) {
    Field(v, "viewRoot", viewRoot);
    Field(v, "button", button);
}

void RetryButton::OnDestroy() {
    // The callback captures this component, so it must not outlive it.
    if (button && listener) button->onClick.RemoveListener(listener);
}

void RetryButton::ManualStart(int v) {
    version = v;
    // A listener id of 0 means none is registered; the test keeps a repeated start from adding a
    // second one.
    if (button && !listener) listener = button->onClick.AddListener([this] { clicked = true; });
    Hide();
}

void RetryButton::Hide() {
    if (viewRoot) viewRoot->SetActive(false);
    downTime = 0;
    smoothedVelocity = {};
}

void RetryButton::ManualUpdate(float deltaTime, bool anyDown, const engine::Vector3& playerCenterVelocity) {
    bool current = version >= kFirstVersion;
    // Exponential moving sums over the last T seconds: time spent pressing and distance travelled.
    float T = current ? 6.0f : 1.0f;
    // Under a constant press the six-second sum climbs toward 6 and passes 3 after about 4.2
    // seconds.
    float k = 1 - engine::Mathf::Clamp01(deltaTime / T);
    downTime = downTime * k + (anyDown ? deltaTime : 0);
    smoothedVelocity = smoothedVelocity * k + playerCenterVelocity * deltaTime;
    float s = smoothedVelocity.magnitude() / T;
    // Hiding needs an average speed above 2 and showing one below 0.5, so the button doesn't
    // flicker between the two.
    if (Visible() && (!current || s > 2)) Hide();
    if (!Visible() && current && playerCenterVelocity.magnitude() < 0.5f && s < 0.5f && downTime > 3) {
        if (viewRoot) viewRoot->SetActive(true);
        engine::Log::Info("ShowEmergencyRetry: s=" + Pelmo::TextFormat::Shortest(s) +
                          " dt=" + Pelmo::TextFormat::Shortest(downTime));
    }
}
