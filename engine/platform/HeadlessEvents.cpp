/*
 * Starts SDL's event queue and pumps it each frame without a window sink, so size changes are
 * ignored.
 */
#include "engine/platform/HeadlessEvents.h"

#include <stdexcept>

#include "engine/platform/SdlEvents.h"

namespace engine {

HeadlessEventsModule::HeadlessEventsModule() {
    if (!SdlEvents::InitEvents()) throw std::runtime_error("the event queue could not be started");
}

bool HeadlessEventsModule::PollEvents() { return SdlEvents::Pump(); }

} // namespace engine
