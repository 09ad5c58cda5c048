// The renderer's configured pipeline assets and the frame-buffer size, as the resolution tuner sees them.
// The renderer installs its own implementation; until then (and headless) the recording one keeps every
// setting in memory so the tuner runs the same code without a GPU. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Graphics.h"

namespace engine {

class GraphicsSettings {
public:
    virtual ~GraphicsSettings() = default;

    virtual std::vector<PipelineAsset>& PipelineAssets() = 0;
    // Index into PipelineAssets of the asset in use; -1 before any was made active.
    virtual int ActivePipelineIndex() const = 0;
    // Makes the asset active (again): the renderer re-reads all of its settings.
    virtual void SetActivePipeline(int index) = 0;
    // The size the scene is rendered at (scaled to the window when it differs).
    virtual void SetResolution(int width, int height, bool fullScreen) = 0;
    virtual int ResolutionWidth() const = 0;
    virtual int ResolutionHeight() const = 0;

    // The implementation in use; the recording one until the renderer installs another.
    static GraphicsSettings& Current();
    static void Install(std::unique_ptr<GraphicsSettings> settings);
    // Index of the asset called `name`, or -1.
    int FindPipeline(const std::string& name);
};

// Keeps the assets and every selection in memory.
class RecordingGraphicsSettings final : public GraphicsSettings {
public:
    explicit RecordingGraphicsSettings(std::vector<PipelineAsset> assets = {}) : assets_(std::move(assets)) {}

    std::vector<PipelineAsset>& PipelineAssets() override { return assets_; }
    int ActivePipelineIndex() const override { return active_; }
    void SetActivePipeline(int index) override;
    void SetResolution(int width, int height, bool fullScreen) override;
    int ResolutionWidth() const override { return width_; }
    int ResolutionHeight() const override { return height_; }
    int activations() const { return activations_; }

private:
    std::vector<PipelineAsset> assets_;
    int active_ = -1;
    int activations_ = 0;
    int width_ = 0, height_ = 0;
};

// Reads pipeline assets from a JSON resource: { "pipelineAssets": [ { "name": ..., "mainLightShadowmapResolution":
// ... }, ... ] }. Throws ResourceError naming the file and the bad entry.
std::vector<PipelineAsset> LoadPipelineAssets(const std::string& resourcePath);

} // namespace engine
