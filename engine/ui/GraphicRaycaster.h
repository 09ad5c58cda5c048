// The raycaster of a canvas: hits every raycast-target graphic under the pointer, topmost first, except
// under canvas groups that do not block raycasts. Goes on the canvas object.
#pragma once

#include "engine/ui/BaseRaycaster.h"

namespace engine {

class Canvas;

class GraphicRaycaster final : public BaseRaycaster {
    HP_COMPONENT(GraphicRaycaster)
public:
    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
    Camera* eventCamera() const override;
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;
    Canvas* canvas() const;
};

} // namespace engine
