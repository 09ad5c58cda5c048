// The game's input module: every touch, or the mouse while no finger touches, becomes pointer events
// (down, up, click, drag, drop, scroll) for the objects under the pointers. The per-pointer steps are the
// engine's pointer module; this one adds what the game reads back: the mouse positions of the last two
// updates, the object under the left mouse button and the pointer event last pressed or released.
#pragma once

#include "engine/scene/Reference.h"
#include "engine/ui/PointerInputModule.h"

namespace Pelmo::HyperCasual {

class MultiPointerInputModule final : public engine::PointerInputModule {
    HP_COMPONENT(MultiPointerInputModule)
public:
    void Process() override;

    engine::Vector2 lastMousePosition() const { return lastMousePosition_; }
    engine::Vector2 mousePosition() const { return mousePosition_; }
    // The object under the mouse's left button at the latest mouse pass; none while fingers touch.
    engine::GameObject* currentFocusedObject() const { return currentFocusedObject_.get(); }
    const engine::PointerEventData* inputPointerEvent() const { return PointerInputModule::inputPointerEvent; }

private:
    engine::Handle<engine::GameObject> currentFocusedObject_;
};

} // namespace Pelmo::HyperCasual
