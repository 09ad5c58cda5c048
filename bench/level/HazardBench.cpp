// Hazards as the game meets them: one obstacle cut as it happens inside a blade's collision report, and a
// hazard course with its turrets full and their pieces about, player and rival at 240 Hz, next to the same
// course without its hazards. realtime_factor is simulated seconds per wall second.
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"
#include "framework/input/PointerState.h"
#include "game/Level/Blade.h"
#include "game/Level/DynamicObstacle.h"
#include "game/Level/DynamicObstacleGenerator.h"
#include "game/Level/Enemy.h"
#include "game/Level/Level.h"

namespace {

using engine::Vector3;
constexpr float kStep = 1.0f / 240;

// The launched ball meets a blade: the report's plane, the cut of the generated ball into both pieces, both
// render meshes rebuilt, the piece instantiated and started, and the physics step that rebuilds both
// colliders' hulls from the new meshes.
void BM_ObstacleCut(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::SceneManager::Reset();
    engine::Scene* scene = engine::SceneManager::CreateScene("Game");
    engine::SceneManager::SetActiveScene(scene);
    engine::Random::InitState(3);
    engine::GameObject* ballTemplate = engine::Resources::LoadTemplate("Prefabs/Hazards/Ball");
    engine::GameObject* bladeObject = engine::GameObject::Create("Blade", scene);
    bladeObject->transform()->setPosition({0, 50, 0.5f});
    auto* bladeCollider = bladeObject->AddComponent<engine::BoxCollider>();
    bladeObject->AddComponent<Blade>();
    int pieces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DynamicObstacle* ball = engine::Instantiate(ballTemplate->GetComponent<DynamicObstacle>());
        ball->transform()->setPosition({0, 50, 0});
        ball->ManualStart(nullptr, nullptr, {}, {0, 0, 12});
        engine::PhysicsScene::Of(scene).Simulate(kStep); // the ball's own hull, as it flew in
        engine::Collision hit;
        hit.collider = bladeCollider;
        const float x = engine::Random::Range(-0.15f, 0.15f);
        hit.contacts.push_back({Vector3(x, 50, 0.45f), Vector3(0, 0, -1)});
        state.ResumeTiming();
        ball->OnCollisionEnter(hit);
        engine::PhysicsScene::Of(scene).Simulate(kStep);
        state.PauseTiming();
        pieces += ball->CutCount();
        for (engine::GameObject* root : scene->GetRootGameObjects())
            if (root->GetComponent<DynamicObstacle>()) engine::DestroyImmediate(root);
        state.ResumeTiming();
    }
    state.counters["cuts"] = pieces;
    engine::SceneManager::Reset();
    engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_ObstacleCut)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A gauntlet course with three turrets, a blade gate and pillars, player and rival (both the walking man),
// stepped as the game loop steps it until its turrets are full; with `hazards` false the same course with
// its hazards taken out before the start.
struct HazardCourse {
    explicit HazardCourse(bool hazards) {
        engine::Log::SetStderrEnabled(false);
        engine::SceneManager::Reset();
        scene = engine::SceneManager::CreateScene("Game");
        engine::SceneManager::SetActiveScene(scene);
        engine::Random::InitState(5);
        level = engine::Instantiate(engine::Resources::LoadTemplate("Levels/Hazard11"))->GetComponent<Level>();
        if (!hazards) engine::DestroyImmediate(level->gameObject()->Find("Hazards"));
        Enemy* rival = engine::Resources::LoadTemplate("Enemies/Rival")->GetComponent<Enemy>();
        level->ManualStart(nullptr, "ManDefault", std::nullopt, 7, 7, rival, "ManDefault", 12, 34, nullptr, 0);
        pointer.OnDown(0, engine::Vector2(270, 400));
        // Up and running, the rival spawned, every turret at capacity.
        for (int i = 0; i < 240 * 8; ++i) Step();
    }
    ~HazardCourse() {
        level->ManualStop();
        engine::SceneManager::Reset();
        engine::Log::SetStderrEnabled(true);
    }
    void Step() {
        level->ManualFixedUpdate(kStep, pointer, 0.5f);
        engine::PhysicsScene::Of(scene).Simulate(kStep);
        if (++steps % 4 == 0) {
            level->ManualUpdate(1.0f / 60, nullptr);
            engine::SceneManager::ProcessDestroyed();
        }
    }
    int Held() const {
        int n = 0;
        for (const auto& g : level->ObstacleGenerators())
            if (g) n += static_cast<int>(g->Obstacles().size());
        return n;
    }
    engine::Scene* scene = nullptr;
    Level* level = nullptr;
    Pelmo::PointerState pointer;
    int steps = 0;
};

void RunCourse(benchmark::State& state, bool hazards) {
    auto run = std::make_unique<HazardCourse>(hazards);
    int held = run->Held();
    for (auto _ : state) {
        run->Step();
        if (run->level->End()) { // cleared or failed: the next attempt, as the game loop starts it
            state.PauseTiming();
            run.reset();
            run = std::make_unique<HazardCourse>(hazards);
            state.ResumeTiming();
        }
    }
    held = std::max(held, run->Held());
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kStep, benchmark::Counter::kIsRate);
    state.counters["obstacles"] = held;
}

void BM_HazardLevel(benchmark::State& state) { RunCourse(state, true); }
void BM_HazardLevelWithoutHazards(benchmark::State& state) { RunCourse(state, false); }
// A fixed minute of play after the start-up: the cost of a step changes as balls pile up, are cut and culled, so
// every repetition plays the same stretch (the same seed gives the same play) and only the clock differs.
constexpr int kTimedSteps = 240 * 60;
BENCHMARK(BM_HazardLevel)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kTimedSteps)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_HazardLevelWithoutHazards)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kTimedSteps)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
