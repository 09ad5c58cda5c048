// The OpenGL render device (GL 3.3 core, kept to what OpenGL ES 3.0 also has). Needs a current context.
#pragma once

#include <memory>

#include "engine/render/RenderDevice.h"

namespace engine {

// Throws std::runtime_error when the shaders do not build on this context.
std::unique_ptr<RenderDevice> CreateGlRenderDevice();
// The window calls this before its context goes: GPU objects freed later are then only forgotten.
void SetGlContextAlive(bool alive);

} // namespace engine
