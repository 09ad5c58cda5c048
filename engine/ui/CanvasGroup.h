// Fades, disables and hides from pointers a whole subtree: alpha multiplies into every graphic below,
// interactable and blocksRaycasts combine with the groups above unless ignoreParentGroups is set.
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class CanvasGroup final : public Component {
    HP_COMPONENT(CanvasGroup)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void Fields(FieldVisitor& v) override;

    // What the groups on `go` and above say for it (alpha product, interactable and blocksRaycasts).
    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectOn(const GameObject* go);
};

} // namespace engine
