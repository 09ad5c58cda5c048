// Frame time of the render demo in a real GL window (Xvfb in CI: Mesa's software rasteriser), for each
// anti-aliasing and render-scale setting, next to a frame that only clears the screen.
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/scene/Scene.h"

using namespace engine;

// The one window of the render benchmarks, 540 × 960.
WindowModule* BenchWindow() {
    static std::unique_ptr<WindowModule> window = [] {
        Log::SetStderrEnabled(false);
        auto w = std::make_unique<WindowModule>(WindowOptions{540, 960, "render bench", "", {}});
        Log::SetStderrEnabled(true);
        return w;
    }();
    return window.get();
}

namespace {

void RunFrames(benchmark::State& state, const char* scene, int msaa, float scale) {
    WindowModule* window = nullptr;
    try {
        window = BenchWindow();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    SceneManager::Reset();
    if (scene) SceneManager::LoadScene(scene, false);
    Graphics::ResetPipelines();
    PipelineAsset& p = Graphics::currentPipeline();
    p.msaaSampleCount = msaa;
    p.renderScale = scale;
    window->PollEvents();
    window->Render(); // first frame: uploads and shader warm-up
    for (auto _ : state) { window->Render(); }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    SceneManager::Reset();
}

void BM_ClearOnly(benchmark::State& state) { RunFrames(state, nullptr, 1, 1.0f); }
void BM_Demo(benchmark::State& state) {
    RunFrames(state, "Scenes/RenderDemo", static_cast<int>(state.range(0)),
              static_cast<float>(state.range(1)) / 100.0f);
}

BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Demo)
    ->ArgNames({"msaa", "scale%"})
    ->Args({1, 100})
    ->Args({4, 100})
    ->Args({1, 50})
    ->Args({4, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
