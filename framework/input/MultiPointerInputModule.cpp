#include "framework/input/MultiPointerInputModule.h"

#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"

namespace Pelmo::HyperCasual {
HP_REGISTER_COMPONENT(MultiPointerInputModule);

void MultiPointerInputModule::Process() {
    PointerInputModule::Process();
    // The mouse is only processed while no finger touches; only then is its hit current.
    if (engine::Input::touchCount() == 0 && engine::Input::mousePresent())
        if (const engine::PointerEventData* left = GetPointerData(kMouseLeftId))
            currentFocusedObject_ = engine::Handle<engine::GameObject>(left->pointerCurrentRaycast.gameObject);
}

} // namespace Pelmo::HyperCasual
