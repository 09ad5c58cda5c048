// One rendered frame: every enabled camera in depth order (render-texture cameras among them), each with
// the renderers its culling mask and view let through and its camera canvases, then the overlay canvases.
#pragma once

#include "engine/render/RenderDevice.h"

namespace engine {

struct FrameStats {
    int cameras = 0;
    int drawItems = 0;
    int shadowCasters = 0;
    int overlayCanvases = 0;
    int uiBatches = 0;
};

namespace RenderPipeline {
void RenderFrame(RenderDevice& device);
// What the last frame drew (headless tests read it).
const FrameStats& lastFrameStats();
// The renderers a camera would draw (layer, activity and view culling).
std::vector<DrawItem> CollectVisible(const Camera& camera);
} // namespace RenderPipeline

} // namespace engine
