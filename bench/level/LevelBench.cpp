// One course with the player and a rival stepped at 240 Hz the way the game loop steps it, next to the physics
// step alone of the same scene: realtime_factor is simulated seconds per wall second. The walking man runs
// against the walking man, and the rolling ball against the skater (the most bodies and the wheels).
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"
#include "framework/input/PointerState.h"
#include "game/Level/Enemy.h"
#include "game/Level/Level.h"

namespace {

constexpr float kStep = 1.0f / 240;

// Level01 started as the game starts it, with a rival of enemy version 12 beside the player.
struct RunningLevel {
    RunningLevel(const std::string& manName, const std::string& rivalName) {
        engine::Log::SetStderrEnabled(false);
        engine::SceneManager::Reset();
        scene = engine::SceneManager::CreateScene("Game");
        engine::SceneManager::SetActiveScene(scene);
        engine::Random::InitState(5);
        level = engine::Instantiate(engine::Resources::LoadTemplate("Levels/Level01"))->GetComponent<Level>();
        Enemy* rival = engine::Resources::LoadTemplate("Enemies/Rival")->GetComponent<Enemy>();
        level->ManualStart(nullptr, manName, std::nullopt, 7, 7, rival, rivalName, 12, 21, nullptr, 0);
        // The finger is held from the start, as a player holds it.
        pointer.OnDown(0, engine::Vector2(270, 400));
        for (int i = 0; i < 240; ++i) Step(true); // he is up and walking, the rival spawned
    }
    ~RunningLevel() {
        level->ManualStop();
        engine::SceneManager::Reset();
        engine::Log::SetStderrEnabled(true);
    }
    void Step(bool withGame) {
        if (withGame) level->ManualFixedUpdate(kStep, pointer, 0.5f);
        engine::PhysicsScene::Of(scene).Simulate(kStep);
        if (withGame && ++steps % 4 == 0) { // a 60 Hz frame every fourth step
            level->ManualUpdate(1.0f / 60, nullptr);
            engine::SceneManager::ProcessDestroyed();
        }
    }
    engine::Scene* scene = nullptr;
    Level* level = nullptr;
    Pelmo::PointerState pointer;
    int steps = 0;
};

void Run(benchmark::State& state, bool withGame, const std::string& manName = "ManDefault",
         const std::string& rivalName = "ManDefault") {
    auto run = std::make_unique<RunningLevel>(manName, rivalName);
    bool rival = false;
    for (auto _ : state) {
        run->Step(withGame);
        rival = rival || run->level->Enemy();
        if (run->level->End()) { // cleared or failed: the next attempt, as the game loop starts it
            state.PauseTiming();
            run.reset();
            run = std::make_unique<RunningLevel>(manName, rivalName);
            state.ResumeTiming();
        }
    }
    // Simulated seconds per wall second, from the measured time per step.
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kStep, benchmark::Counter::kIsRate);
    state.counters["rival"] = rival ? 1 : 0;
}

// What LoadLevel does before the first physics step: the course template instantiated, its course built,
// the character loaded and started, the worker pool created; then the level is disposed and destroyed.
void BM_LoadLevel(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::SceneManager::Reset();
    engine::Scene* scene = engine::SceneManager::CreateScene("Game");
    engine::SceneManager::SetActiveScene(scene);
    engine::GameObject* levelTemplate = engine::Resources::LoadTemplate("Levels/Level06");
    engine::Resources::LoadTemplate("Men/ManDefault");
    for (auto _ : state) {
        Level* level = engine::Instantiate(levelTemplate)->GetComponent<Level>();
        level->ManualStart(nullptr, "ManDefault", std::nullopt, 7, 7, nullptr, "", 0, 21, nullptr, 0);
        benchmark::DoNotOptimize(level);
        state.PauseTiming();
        level->ManualStop();
        engine::DestroyImmediate(level->gameObject());
        state.ResumeTiming();
    }
    engine::SceneManager::Reset();
    engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMillisecond);

void BM_LevelStep(benchmark::State& state) { Run(state, true); }
void BM_LevelPhysicsOnly(benchmark::State& state) { Run(state, false); }
void BM_LevelStepBallAndSkater(benchmark::State& state) { Run(state, true, "ManPolygon42", "ManDefaultCtrl25"); }
BENCHMARK(BM_LevelStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_LevelStepBallAndSkater)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_LevelPhysicsOnly)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
