// The app module that renders every frame through a render device: the GL device in the window, the null
// device in headless runs (the same pipeline above it, so culling, UI layout and stats behave the same).
#pragma once

#include <memory>

#include "engine/app/AppModule.h"
#include "engine/render/RenderDevice.h"

namespace engine {

// Draws nothing and keeps every CPU mesh and texture as it is.
class NullRenderDevice final : public RenderDevice {
public:
    void BeginFrame(int, int, const PipelineAsset&) override {}
    void RenderCamera(const CameraFrame&, const SceneLighting&) override {}
    void DrawOverlay(const UiDrawList&) override {}
    void EndFrame() override {}
};

class RenderModule final : public AppModule {
public:
    explicit RenderModule(std::unique_ptr<RenderDevice> device) : device_(std::move(device)) {}
    void Render() override;
    RenderDevice& device() { return *device_; }

private:
    std::unique_ptr<RenderDevice> device_;
};

} // namespace engine
