/*
 * Runs the window on two values: animGoal, which is 0 or 1, and animCurrent, which chases it.
 * ManualStart comes first; after that ManualUpdate moves the fade and polls the network. TryShow
 * only raises the goal, and a later successful poll lowers it again.
 */
#include "framework/services/network/NoConnectionWindow.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/services/NetworkReachability.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/text/NumberText.h"

namespace Pelmo {

HP_REGISTER_COMPONENT(NoConnectionWindow);

// Below this the window counts as faded out and is switched off.
static constexpr float kHiddenBelow = 0.01f;

void NoConnectionWindow::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Field(v, "blackScreen", blackScreen);
    Field(v, "icon", icon);
    Field(v, "frameTransform", frameTransform);
    Field(v, "text", text);
    Field(v, "checkInterval", checkInterval);
}

void NoConnectionWindow::ManualStart(float tolerance) {
    torrelanceSeconds = tolerance;
    // Read before Apply scales the colours; a second start in mid-fade would take the dimmed
    // alphas as the authored ones.
    if (auto* b = blackScreen.get()) blackAlpha = b->color.a;
    if (auto* i = icon.get()) iconAlpha = i->color.a;
    if (auto* t = text.get()) textAlpha = t->color.a;
    checkTimer = checkInterval;
    animCurrent = animGoal = 0;
    Apply();
}

// The owner has to keep calling this while the window is hidden, because the outage is counted
// here.
void NoConnectionWindow::ManualUpdate(float dt) {
    // Closes a share of the gap: at dt = 1/64 a quarter, so 0, 0.25, 0.4375. The cap makes a long
    // frame land on the goal instead of overshooting.
    animCurrent += (animGoal - animCurrent) * std::min(dt * 16, 1.0f);
    Apply();
    checkTimer -= dt;
    if (checkTimer > 0) return;
    if (engine::NetworkReachability::IsReachable()) {
        disconnection = 0;
        animGoal = 0;
    } else {
        // Counts failed polls, not measured time: with an interval of 1 and a tolerance of 3, the
        // fourth failure is the first to exceed it.
        disconnection += checkInterval;
    }
    checkTimer = checkInterval;
}

void NoConnectionWindow::TryShow() {
    if (engine::NetworkReachability::IsReachable()) return;
    engine::Log::Info("CheckConnection : " + HyperCasual::NumberText::Shortest(disconnection) + " <> " +
                      HyperCasual::NumberText::Shortest(torrelanceSeconds));
    if (disconnection > torrelanceSeconds) {
        animGoal = 1;
        Apply();
    }
}

engine::Routine NoConnectionWindow::CoTryShow() {
    TryShow();
    while (Visible()) co_await engine::NextFrame();
}

// The goal counts as well, so a window just asked to show is visible while animCurrent is still 0.
bool NoConnectionWindow::Visible() const { return animGoal > 0 || animCurrent >= kHiddenBelow; }

// The backdrop darkens and the frame grows from 80 % as the window fades in.
void NoConnectionWindow::Apply() {
    bool visible = Visible();
    if (gameObject()->activeSelf() != visible) gameObject()->SetActive(visible);
    if (!visible) return;
    float k = std::clamp(animCurrent, 0.0f, 1.0f);
    if (auto* b = blackScreen.get()) b->color.a = blackAlpha * k;
    if (auto* i = icon.get()) i->color.a = iconAlpha * k;
    if (auto* t = text.get()) t->color.a = textAlpha * k;
    if (auto* f = frameTransform.get()) {
        float s = 0.8f + 0.2f * k;
        f->gameObject()->transform()->setLocalScale({s, s, 1});
    }
}

} // namespace Pelmo
