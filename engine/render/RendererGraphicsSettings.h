// The resolution tuner's view of the real renderer: the configured pipeline assets are the renderer's own,
// and the tuned frame-buffer size becomes the size the scene is rendered at.
#pragma once

#include "engine/platform/GraphicsSettings.h"

namespace engine {

class RendererGraphicsSettings final : public GraphicsSettings {
public:
    // Takes the configured assets from the resource "Settings/RenderPipelines" when it exists (errors are
    // logged and the built-in assets stay).
    RendererGraphicsSettings();
    std::vector<PipelineAsset>& PipelineAssets() override { return assets_; }
    int ActivePipelineIndex() const override { return active_; }
    void SetActivePipeline(int index) override;
    void SetResolution(int width, int height, bool fullScreen) override;
    int ResolutionWidth() const override { return Graphics::renderWidth(); }
    int ResolutionHeight() const override { return Graphics::renderHeight(); }

private:
    // The tuner edits the assets in place and then re-activates one; the renderer gets them on activation.
    std::vector<PipelineAsset> assets_;
    int active_ = -1;
};

} // namespace engine
