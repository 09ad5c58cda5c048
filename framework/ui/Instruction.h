// A tutorial hint: a finger image that glides from `start` to `end` (anchored positions) over moveDuration
// seconds with an ease-in-out, then starts over, for as long as it is shown.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "engine/ui/RectTransform.h"

namespace Pelmo::HyperCasual {

class Instruction final : public engine::Component {
    HP_COMPONENT(Instruction)
public:
    engine::ComponentRef<engine::RectTransform> finger;
    engine::Vector2 start, end;
    float moveDuration = 1;

    void Fields(engine::FieldVisitor& v) override;
    void Show();
    void Hide();
    bool Visible() const;
    void ManualUpdate(float deltaTime);

    // The smoothstep curve the finger moves along, for t in [0, 1].
    static float Ease(float t);

private:
    float elapsed = 0;
    void Place();
};

} // namespace Pelmo::HyperCasual
