/*
 * Keeps one process-wide list of quality settings for rendering and the index of the one in use.
 * Assets come in through AddPipelineAsset or SetPipelineAssets, which validate before they store,
 * so a rejected asset leaves the list as it was. The selection is an index, so it survives growth
 * of the list; references from currentPipeline and pipelineAsset do not and must be fetched again
 * once the list has grown or been replaced.
 */
#include "engine/render/Graphics.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"

namespace engine {

std::string PipelineAsset::Validate() const {
    if (name.empty()) return "a pipeline asset needs a name";
    if (msaaSampleCount != 1 && msaaSampleCount != 2 && msaaSampleCount != 4)
        return "pipeline asset '" + name + "': msaaSampleCount must be 1, 2 or 4";
    if (shadowCascadeCount != 1 && shadowCascadeCount != 2)
        return "pipeline asset '" + name + "': shadowCascadeCount must be 1 or 2";
    // The comparison is negated so that NaN, which fails it, is rejected too; the same goes for
    // renderScale.
    if (!(shadowDistance >= 0)) return "pipeline asset '" + name + "': shadowDistance must not be negative";
    if (!(renderScale > 0 && renderScale <= 2)) return "pipeline asset '" + name + "': renderScale must be in (0, 2]";
    if (mainLightShadowmapResolution < 256 || mainLightShadowmapResolution > 8192)
        return "pipeline asset '" + name + "': mainLightShadowmapResolution must be in 256..8192";
    return {};
}

namespace {
struct State {
    std::vector<PipelineAsset> assets;
    size_t current = 0;
    int renderWidth = 0, renderHeight = 0;
};
std::vector<PipelineAsset> BuiltIn() {
    // Values follow the order of the fields; the shadow map resolution is left out and keeps its
    // default of 1024.
    return {{"Low", 1, 1, 32, 0.5f}, {"Default", 1, 1, 64, 1}, {"Medium", 2, 1, 64, 1}, {"High", 4, 2, 256, 1}};
}
State& S() {
    static State s = [] {
        State st;
        st.assets = BuiltIn();
        // Index 1 is "Default" in BuiltIn's order. ResetPipelines repeats the number, so
        // reordering that list means changing both.
        st.current = 1;
        return st;
    }();
    return s;
}
} // namespace

namespace Graphics {
const std::vector<PipelineAsset>& pipelineAssets() { return S().assets; }

void AddPipelineAsset(const PipelineAsset& asset) {
    if (std::string e = asset.Validate(); !e.empty()) throw std::invalid_argument(e);
    for (auto& a : S().assets)
        if (a.name == asset.name) {
            // Replacing in place keeps the asset's index, so a current asset stays current with
            // its new values.
            a = asset;
            return;
        }
    S().assets.push_back(asset);
}

bool SetPipeline(const std::string& name) {
    for (size_t i = 0; i < S().assets.size(); ++i)
        if (S().assets[i].name == name) {
            S().current = i;
            return true;
        }
    Log::Warning("no pipeline asset named '" + name + "'");
    return false;
}

PipelineAsset& currentPipeline() { return S().assets[S().current]; }

void SetPipelineAssets(std::vector<PipelineAsset> assets) {
    if (assets.empty()) throw std::invalid_argument("no pipeline assets");
    for (auto& a : assets)
        if (std::string e = a.Validate(); !e.empty()) throw std::invalid_argument(e);
    S().assets = std::move(assets);
    // The old index may lie past the end of the new list.
    S().current = 0;
}

int currentPipelineIndex() { return static_cast<int>(S().current); }

PipelineAsset& pipelineAsset(int index) { return S().assets.at(static_cast<size_t>(index)); }

void SetPipelineIndex(int index) {
    // Called only for its bounds check, before current changes; a negative index becomes a huge
    // size_t and throws as well.
    S().assets.at(static_cast<size_t>(index));
    S().current = static_cast<size_t>(index);
}

void SetRenderResolution(int width, int height) {
    S().renderWidth = std::max(0, width);
    S().renderHeight = std::max(0, height);
}
int renderWidth() { return S().renderWidth; }
int renderHeight() { return S().renderHeight; }

void ResetPipelines() {
    S().renderWidth = S().renderHeight = 0;
    S().assets = BuiltIn();
    S().current = 1;
}
} // namespace Graphics

} // namespace engine
