/*
 * Holds the one GraphicsSettings in use and loads the pipeline assets it offers. Current fills an
 * empty slot with a recording implementation built from the configured JSON, and Install swaps in
 * another. Loading is strict and throws on the first bad entry, while the recording fallback
 * catches that, logs it and goes on without assets.
 */
#include "engine/platform/GraphicsSettings.h"

#include "engine/core/JsonRecord.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {
constexpr const char* kPipelinesResource = "Settings/RenderPipelines";

std::unique_ptr<GraphicsSettings>& Slot() {
    static std::unique_ptr<GraphicsSettings> settings;
    return settings;
}

// Without a renderer the configured assets still come from content, so the tuner chooses among the same set.
std::unique_ptr<GraphicsSettings> MakeRecording() {
    std::vector<PipelineAsset> assets;
    std::string file;
    // Only probes that the resource exists, so missing settings give an empty list without an
    // error; LoadPipelineAssets then reads it again.
    if (Resources::TryLoadText(kPipelinesResource, file)) {
        try {
            assets = LoadPipelineAssets(kPipelinesResource);
        } catch (const std::exception& e) { Log::Error(e.what()); }
    }
    return std::make_unique<RecordingGraphicsSettings>(std::move(assets));
}
} // namespace

GraphicsSettings& GraphicsSettings::Current() {
    if (!Slot()) Slot() = MakeRecording();
    return *Slot();
}

// The previous object is destroyed here, so references taken from Current must not be kept across
// this call. After installing null, the next Current builds a recording one again.
void GraphicsSettings::Install(std::unique_ptr<GraphicsSettings> settings) { Slot() = std::move(settings); }

int GraphicsSettings::FindPipeline(const std::string& name) {
    auto& assets = PipelineAssets();
    // With duplicate names the lowest index wins.
    for (size_t i = 0; i < assets.size(); ++i)
        if (assets[i].name == name) return static_cast<int>(i);
    return -1;
}

void RecordingGraphicsSettings::SetActivePipeline(int index) {
    // A rejected index leaves the earlier selection and the count alone: with 3 assets, 3 is
    // refused and 2 is accepted.
    if (index < 0 || index >= static_cast<int>(assets_.size())) {
        Log::Error("GraphicsSettings: no pipeline asset " + std::to_string(index));
        return;
    }
    active_ = index;
    // Selecting the active index again counts too, since callers do that to have changed settings
    // re-read.
    ++activations_;
}

void RecordingGraphicsSettings::SetResolution(int width, int height, bool) {
    width_ = width;
    height_ = height;
}

std::vector<PipelineAsset> LoadPipelineAssets(const std::string& resourcePath) {
    JsonValue root = Resources::LoadJson(resourcePath);
    const JsonValue* list = root.find("pipelineAssets");
    if (!list || !list->isArray()) throw ResourceError(resourcePath + ": expected an array \"pipelineAssets\"");
    std::vector<PipelineAsset> assets;
    for (size_t i = 0; i < list->size(); ++i) {
        const JsonValue& j = (*list)[i];
        std::string where = resourcePath + ": pipelineAssets[" + std::to_string(i) + "]";
        try {
            PipelineAsset a;
            FromJson(j, a);
            if (a.name.empty()) throw JsonError("needs a non-empty \"name\"");
            if (std::string e = a.Validate(); !e.empty()) throw JsonError(e);
            // Reached only by entries that have a name and pass Validate; one bad entry discards
            // the whole list.
            assets.push_back(std::move(a));
        } catch (const JsonError& e) { throw ResourceError(where + ": " + e.what()); }
    }
    if (assets.empty()) throw ResourceError(resourcePath + ": \"pipelineAssets\" is empty");
    return assets;
}

} // namespace engine
