// The emergency retry button: it comes up when the player has been pressing for a while without the
// character getting anywhere (stuck against something, lying on its back), and goes away once it moves
// again. From retry version 28 on; older table versions never show it.
#pragma once

#include "engine/scene/Reference.h"
#include "engine/ui/Button.h"

class RetryButton final : public engine::Component {
    HP_COMPONENT(RetryButton)
public:
    static constexpr int kFirstVersion = 28;

    engine::ObjectRef viewRoot;
    engine::ComponentRef<engine::Button> button;

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    void ManualStart(int version);
    void Hide();
    bool Visible() const { return viewRoot && viewRoot->activeSelf(); }
    // Every frame while a level runs, with the player character's centre velocity.
    void ManualUpdate(float deltaTime, bool anyDown, const engine::Vector3& playerCenterVelocity);

    bool Clicked() const { return clicked; }
    void ResetClicked() { clicked = false; }
    float DownTime() const { return downTime; }

private:
    int version = 0;
    float downTime = 0;
    engine::Vector3 smoothedVelocity;
    bool clicked = false;
    int listener = 0;
};
