// Turns device input into user-interface events, once per frame, for its event system (on the same
// object). The event system picks the first module that is supported and wants to be active.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class EventSystem;

class BaseInputModule : public Component {
public:
    virtual void UpdateModule() {}
    virtual bool IsModuleSupported() const { return true; }
    virtual bool ShouldActivateModule() const { return enabled() && gameObject() != nullptr; }
    virtual void ActivateModule() {}
    virtual void DeactivateModule() {}
    virtual void Process() = 0;

protected:
    EventSystem* eventSystem() const;
    static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& results);
    // Sends exit to the objects the pointer left and enter to those it entered, up to their common ancestor.
    void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter);
    std::vector<RaycastResult> raycastResultCache_;
};

} // namespace engine
