// The rolling ball's frame work: its flat-shaded shell of 80 triangles rebuilt from the 42 vertex bodies,
// normals and tangents included, as every rendered frame does it.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"
#include "game/Men/ManPolygon42.h"

namespace {

void BM_PolygonMeshRebuild(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::SceneManager::Reset();
    engine::Scene* scene = engine::SceneManager::CreateScene("Ball");
    engine::SceneManager::SetActiveScene(scene);
    auto* ball = engine::Instantiate(Man::Load("ManPolygon42")->gameObject())->GetComponent<ManPolygon42>();
    ball->ManualStart(nullptr, nullptr, std::nullopt);
    for (auto _ : state) {
        ball->UpdateMesh();
        benchmark::DoNotOptimize(ball->Mesh()->vertices().data());
    }
    state.counters["vertices"] = ball->Mesh()->vertexCount();
    engine::SceneManager::Reset();
    engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_PolygonMeshRebuild)->Unit(benchmark::kMicrosecond);

} // namespace
