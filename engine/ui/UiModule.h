// The app module that runs the current event system once per frame, after the physics steps and before
// the frame's work, in the window and headless alike.
#pragma once

#include "engine/app/AppModule.h"

namespace engine {

class UiModule final : public AppModule {
public:
    void DispatchInput() override;
};

} // namespace engine
