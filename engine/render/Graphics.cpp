#include "engine/render/Graphics.h"

#include <stdexcept>

#include "engine/core/Log.h"

namespace engine {

std::string PipelineAsset::Validate() const {
    if (name.empty()) return "a pipeline asset needs a name";
    if (msaaSampleCount != 1 && msaaSampleCount != 2 && msaaSampleCount != 4)
        return "pipeline asset '" + name + "': msaaSampleCount must be 1, 2 or 4";
    if (shadowCascadeCount != 1 && shadowCascadeCount != 2)
        return "pipeline asset '" + name + "': shadowCascadeCount must be 1 or 2";
    if (!(shadowDistance >= 0)) return "pipeline asset '" + name + "': shadowDistance must not be negative";
    if (!(renderScale > 0 && renderScale <= 2)) return "pipeline asset '" + name + "': renderScale must be in (0, 2]";
    return {};
}

namespace {
struct State {
    std::vector<PipelineAsset> assets;
    size_t current = 0;
};
std::vector<PipelineAsset> BuiltIn() {
    return {{"Low", 1, 1, 32, 0.5f}, {"Default", 1, 1, 64, 1}, {"Medium", 2, 1, 64, 1}, {"High", 4, 2, 256, 1}};
}
State& S() {
    static State s = [] {
        State st;
        st.assets = BuiltIn();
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

void ResetPipelines() {
    S().assets = BuiltIn();
    S().current = 1;
}
} // namespace Graphics

} // namespace engine
