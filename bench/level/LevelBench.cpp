// One course with the player and a rival (the walking man, or another pair of characters) stepped at 240 Hz the way the
// game loop steps it, the finger held as a player holds it. Each step is split in the same run into the game's own
// work, the engine's physics step and, inside that, Bullet's stepSimulation, so the ratios come from one run:
// game_per_bullet = whole step (its share of the 60 Hz frame, frame_us, included) / Bullet, and
// engine_per_bullet = engine physics step / Bullet. allocs_per_step counts this thread's operator new
// calls inside the engine's physics step (bullet_allocs_per_step Bullet's own allocator's),
// game_allocs_per_step those of the whole step; realtime_factor is simulated seconds per wall second of
// the whole step.
#include <LinearMath/btAlignedAllocator.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/level/AllocationCount.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/detail/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"
#include "framework/input/PointerState.h"
#include "game/Level/Enemy.h"
#include "game/Level/Level.h"

namespace {

constexpr float kStep = 1.0f / 240;

thread_local int64_t bulletAllocations = 0;
void* BulletAlloc(size_t size) {
    ++bulletAllocations;
    return std::malloc(size);
}
void BulletFree(void* p) { std::free(p); }

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Sums over the timed steps.
struct StepTotals {
    double game = 0, engine = 0, bullet = 0, frame = 0;
    int64_t steps = 0, allocs = 0, bulletAllocs = 0, gameAllocs = 0;
};

// Level01 started as the game starts it, with a rival of enemy version 12 beside the player.
struct RunningLevel {
    RunningLevel(const std::string& playerMan, const std::string& rivalMan) {
        engine::Log::SetStderrEnabled(false);
        engine::SceneManager::Reset();
        scene = engine::SceneManager::CreateScene("Game");
        engine::SceneManager::SetActiveScene(scene);
        engine::Random::InitState(5);
        level = engine::Instantiate(engine::Resources::LoadTemplate("Levels/Level01"))->GetComponent<Level>();
        Enemy* rival = engine::Resources::LoadTemplate("Enemies/Rival")->GetComponent<Enemy>();
        level->ManualStart(nullptr, playerMan, std::nullopt, 7, 7, rival, rivalMan, 12, 21, nullptr, 0);
        engine::PhysicsScene::Of(scene).world().bulletSeconds = &bulletSeconds;
        // The finger is held from the start, as a player holds it.
        pointer.OnDown(0, engine::Vector2(270, 400));
        StepTotals warmUp;
        for (int i = 0; i < 240; ++i) Step(warmUp); // he is up and walking, the rival spawned
    }
    ~RunningLevel() {
        level->ManualStop();
        engine::SceneManager::Reset();
        engine::Log::SetStderrEnabled(true);
    }
    // One fixed step as Main::FixedUpdate runs it, and a 60 Hz frame every fourth step.
    void Step(StepTotals& totals) {
        const int64_t allocs0 = bench::ThreadAllocations();
        const double bullet0 = bulletSeconds;
        const Clock::time_point t0 = Clock::now();
        level->ManualFixedUpdate(kStep, pointer, 0.5f);
        const int64_t allocs1 = bench::ThreadAllocations(), bulletAllocs1 = bulletAllocations;
        const Clock::time_point t1 = Clock::now();
        engine::PhysicsScene::Of(scene).Simulate(kStep);
        const Clock::time_point t2 = Clock::now();
        const int64_t allocs2 = bench::ThreadAllocations(), bulletAllocs2 = bulletAllocations;
        if (++steps % 4 == 0) {
            level->ManualUpdate(1.0f / 60, nullptr);
            engine::SceneManager::ProcessDestroyed();
        }
        const Clock::time_point t3 = Clock::now();
        totals.game += Seconds(t0, t3);
        totals.frame += Seconds(t2, t3);
        totals.engine += Seconds(t1, t2);
        totals.bullet += bulletSeconds - bullet0;
        totals.allocs += allocs2 - allocs1;
        totals.bulletAllocs += bulletAllocs2 - bulletAllocs1;
        totals.gameAllocs += bench::ThreadAllocations() - allocs0;
        ++totals.steps;
    }
    engine::Scene* scene = nullptr;
    Level* level = nullptr;
    Pelmo::PointerState pointer;
    int steps = 0;
    double bulletSeconds = 0;
};

void RunLevel(benchmark::State& state, const std::string& playerMan, const std::string& rivalMan) {
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    auto run = std::make_unique<RunningLevel>(playerMan, rivalMan);
    StepTotals totals;
    bool rival = false;
    for (auto _ : state) {
        run->Step(totals);
        rival = rival || run->level->Enemy();
        if (run->level->End()) { // cleared or failed: the next attempt, as the game loop starts it
            state.PauseTiming();
            run.reset();
            run = std::make_unique<RunningLevel>(playerMan, rivalMan);
            state.ResumeTiming();
        }
    }
    run.reset();
    const double steps = static_cast<double>(totals.steps);
    state.counters["game_per_bullet"] = totals.game / totals.bullet;
    state.counters["engine_per_bullet"] = totals.engine / totals.bullet;
    state.counters["bullet_us"] = totals.bullet / steps * 1e6;
    state.counters["engine_us"] = totals.engine / steps * 1e6;
    state.counters["game_us"] = totals.game / steps * 1e6;
    state.counters["frame_us"] = totals.frame / steps * 1e6; // the 60 Hz frame's share of a step
    state.counters["allocs_per_step"] = static_cast<double>(totals.allocs) / steps;
    state.counters["bullet_allocs_per_step"] = static_cast<double>(totals.bulletAllocs) / steps;
    state.counters["game_allocs_per_step"] = static_cast<double>(totals.gameAllocs) / steps;
    state.counters["realtime_factor"] = steps * kStep / totals.game;
    state.counters["rival"] = rival ? 1 : 0;
}
void BM_LevelStep(benchmark::State& state) { RunLevel(state, "ManDefault", "ManDefault"); }
// The stance-and-hover walker as the player against the jumper as the rival.
void BM_LevelStepCtrl2VersusCtrl5(benchmark::State& state) { RunLevel(state, "ManDefaultCtrl2", "ManDefaultCtrl5"); }
// The rolling ball (the most bodies) against the skater on wheels.
void BM_LevelStepBallAndSkater(benchmark::State& state) { RunLevel(state, "ManPolygon42", "ManDefaultCtrl25"); }
BENCHMARK(BM_LevelStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_LevelStepCtrl2VersusCtrl5)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_LevelStepBallAndSkater)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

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

} // namespace
