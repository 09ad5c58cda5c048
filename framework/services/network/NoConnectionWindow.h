// A window that tells the player the network is gone. It polls reachability every checkInterval seconds,
// counts how long the connection has been missing, and when asked (TryShow) fades in once that exceeds the
// tolerance; it fades out by itself when the connection returns. Created from the template
// "Pelmo/Prefabs/NoConnectionWindow" under the service canvas.
#pragma once

#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Pelmo {

class NoConnectionWindow final : public engine::Component {
    HP_COMPONENT(NoConnectionWindow)
public:
    static constexpr const char* kTemplate = "Pelmo/Prefabs/NoConnectionWindow";

    engine::ComponentRef<engine::Image> blackScreen;
    engine::ComponentRef<engine::Image> icon;
    engine::ComponentRef<engine::RectTransform> frameTransform;
    engine::ComponentRef<engine::Text> text;
    float checkInterval = 1;

    void Fields(engine::FieldVisitor& v) override;

    void ManualStart(float torrelanceSeconds);
    void ManualUpdate(float unscaledDeltaTime);
    void TryShow();
    engine::Routine CoTryShow();
    bool Visible() const;

    float Disconnection() const { return disconnection; }
    float AnimCurrent() const { return animCurrent; }
    float AnimGoal() const { return animGoal; }

private:
    float animGoal = 0;
    float animCurrent = 0;
    float disconnection = 0;
    float torrelanceSeconds = 0;
    float checkTimer = 0;
    float blackAlpha = 0.7f, iconAlpha = 1, textAlpha = 1; // the authored alphas, reached at full appearance

    void Apply();
};

} // namespace Pelmo
