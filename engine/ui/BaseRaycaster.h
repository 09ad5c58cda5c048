// Finds what lies under a pointer for the event system. Game code derives its own (a raycaster that
// answers everywhere on the screen sits behind all user interface); canvases use GraphicRaycaster.
#pragma once

#include <climits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Camera;

class BaseRaycaster : public Component {
public:
    // Appends the hits under eventData.position.
    virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
    // The camera whose depth orders this raycaster among the others; nullptr when none.
    virtual Camera* eventCamera() const { return nullptr; }
    // Higher values come first. Overlay canvases use their sorting order; others have none (INT_MIN).
    virtual int sortOrderPriority() const { return INT_MIN; }
    virtual int renderOrderPriority() const { return INT_MIN; }

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<BaseRaycaster*>& allRaycasters();
};

} // namespace engine
