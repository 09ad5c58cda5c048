// Headless runs have no window, but bots and tests still push pointer events onto the platform's event
// queue; this module drains it every frame exactly as the window does, so they reach the event system.
#pragma once

#include "engine/app/AppModule.h"

namespace engine {

class HeadlessEventsModule final : public AppModule {
public:
    // Throws std::runtime_error when the event queue cannot be started.
    HeadlessEventsModule();
    bool PollEvents() override;
};

} // namespace engine
