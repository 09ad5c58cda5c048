/*
 * Ticks the current event system, and does nothing without one.
 */
#include "engine/ui/UiModule.h"

#include "engine/ui/EventSystem.h"

namespace engine {

void UiModule::DispatchInput() {
    if (EventSystem* es = EventSystem::current()) es->Tick();
}

} // namespace engine
