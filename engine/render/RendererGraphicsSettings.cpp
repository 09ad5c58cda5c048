/*
 * Lends the tuner an editable copy of the pipeline assets and passes its choices on to Graphics.
 * The copy comes from the resource file or, failing that, from the renderer's current list. Edits
 * to it reach the renderer only through SetActivePipeline.
 */
#include "engine/render/RendererGraphicsSettings.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {
constexpr const char* kPipelinesResource = "Settings/RenderPipelines";
}

RendererGraphicsSettings::RendererGraphicsSettings() {
    std::string text;
    if (Resources::TryLoadText(kPipelinesResource, text)) {
        try {
            // If either call throws, control drops to the fallback below, which overwrites
            // whatever was loaded into assets_.
            assets_ = LoadPipelineAssets(kPipelinesResource);
            Graphics::SetPipelineAssets(assets_);
            active_ = 0;
            return;
        } catch (const std::exception& e) { Log::Error(e.what()); }
    }
    assets_ = Graphics::pipelineAssets();
    active_ = Graphics::currentPipelineIndex();
}

void RendererGraphicsSettings::SetActivePipeline(int index) {
    if (index < 0 || index >= static_cast<int>(assets_.size())) {
        Log::Error("GraphicsSettings: no pipeline asset " + std::to_string(index));
        return;
    }
    try {
        Graphics::SetPipelineAssets(assets_);
        Graphics::SetPipelineIndex(index);
        // Reached only when both calls succeed, so a rejected asset list or index leaves the
        // previous active_ in place.
        active_ = index;
    } catch (const std::invalid_argument& e) { Log::Error(std::string("GraphicsSettings: ") + e.what()); }
}

void RendererGraphicsSettings::SetResolution(int width, int height, bool) {
    Graphics::SetRenderResolution(width, height);
}

} // namespace engine
