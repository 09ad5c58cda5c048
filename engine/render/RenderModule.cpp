/*
 * Runs the render pipeline for one frame on the owned device.
 */
#include "engine/render/RenderModule.h"

#include "engine/render/RenderPipeline.h"

namespace engine {

void RenderModule::Render() { RenderPipeline::RenderFrame(*device_); }

} // namespace engine
