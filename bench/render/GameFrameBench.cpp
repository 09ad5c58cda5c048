// A frame of the game at 540×960 in a real GL window (Xvfb: Mesa's software rasteriser): a course with its
// theme, the man, the main light's shadows and the HUD, seen from behind the man as the follow camera sees
// him. The level steps its physics between frames (untimed) so moving pieces move. Reported next to the
// clear-only frame of RenderBench in the same run, with the time of each pass (measured on extra frames that
// wait for the GPU after each pass, so they do not slow the timed ones), the process's CPU time per frame
// and the wall time of the game's own step between frames (physics and level update, left out of the
// timed figure), and the CPU time the frame takes on the game's own thread (submit_cpu_ms). With
// HP_BENCH_FRAMES=DIR each course's last frame is written to DIR/<course>.ppm.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"
#include "framework/services/haptics/IVibrator.h"
#include "game/Level/IPlayer.h"
#include "game/Level/Level.h"

using namespace engine;

WindowModule* BenchWindow();

namespace {

class NoVibrator final : public Pelmo::HyperCasual::IVibrator {
public:
    bool HasVibrator() const override { return false; }
    bool VibrationEnabled() const override { return false; }
    void SetEnableVibration(bool) override {}
    void VibrateWeak() override {}
    void VibrateStrong() override {}
};

constexpr float kStep = 1.0f / 240;

// CPU time of the calling thread: the game's thread culls, sorts and submits the draws, and the software
// rasteriser shades vertices and bins triangles on it before its own threads fill the pixels.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The last frame as a binary PPM, top row first, so that two builds' pictures of the same frames can be
// compared pixel for pixel.
void WriteFrame(RenderDevice& device, const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!device.ReadScreen(rgba, w, h)) return;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (size_t i = 0; i < rgba.size(); i += 4) out.write(reinterpret_cast<const char*>(&rgba[i]), 3);
    if (!out) Log::Error("cannot write the frame " + path);
}

struct GameView {
    Level* level = nullptr;
    Transform* camera = nullptr;
    Pelmo::PointerState pointer;
    NoVibrator vibrator;

    // Four physics steps (a 60 Hz frame), then the camera behind and above the man, looking along the road.
    void Advance() {
        for (int i = 0; i < 4; ++i) {
            level->ManualFixedUpdate(kStep, pointer, 0.5f);
            PhysicsScene::Of(level->gameObject()->scene()).Simulate(kStep);
        }
        level->ManualUpdate(1.0f / 60, nullptr);
        SceneManager::ProcessDestroyed();
        const Vector3 man = level->Player()->CenterPosition();
        const Quaternion road = level->RoadPose();
        camera->setPosition(man + road * Vector3(0, 2.2f, -4.2f));
        camera->setRotation(road * Quaternion::Euler(Vector3(15, 0, 0)));
    }
};

std::unique_ptr<GameView> StartLevel(const std::string& name, float seconds) {
    SceneManager::Reset();
    Scene* scene = SceneManager::CreateScene("GameFrame");
    scene->settings = *Resources::LoadJson("Scenes/Game").find("settings");
    SceneManager::SetActiveScene(scene);
    auto view = std::make_unique<GameView>();
    GameObject* cam = GameObject::Create("Main Camera", scene);
    auto* camera = cam->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::Skybox;
    camera->farClipPlane = 800;
    view->camera = cam->transform();
    GameObject* light = GameObject::Create("Main Light", scene);
    light->transform()->setRotation(Quaternion::Euler(Vector3(60, 20, 0)));
    light->AddComponent<Light>()->color = Color(1, 0.96f, 0.88f, 1);
    // The HUD as it shows during play: the level-complete banner and the retry button wait hidden.
    GameObject* hud = Instantiate(Resources::LoadTemplate("Prefabs/Hud"));
    for (const char* hidden : {"LevelComplete", "Retry"})
        if (GameObject* go = hud->Find(hidden)) go->SetActive(false);
    view->level = Instantiate(Resources::LoadTemplate("Levels/" + name))->GetComponent<Level>();
    view->level->ManualStart(nullptr, "ManDefault", std::nullopt, 6, 7, nullptr, "", 0, 21, &view->vibrator, 24);
    // Half a second: the man has landed. Later, the hazards have come down the road and spread over it.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) view->Advance();
    return view;
}

void BM_GameFrame(benchmark::State& state, const char* levelName, float seconds) {
    WindowModule* window = nullptr;
    try {
        window = BenchWindow();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Graphics::ResetPipelines();
    Graphics::currentPipeline().mainLightShadowmapResolution = 2048;
    Graphics::currentPipeline().shadowDistance = 30;
    std::unique_ptr<GameView> view = StartLevel(levelName, seconds);
    window->PollEvents();
    window->Render(); // uploads and shader warm-up
    // CPU time of the whole process (the rasteriser's threads included) per frame: on a busy machine it
    // stays what the frame costs while the wall time grows with the wait for a core.
    double cpu = 0, step = 0, submit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto stepStart = std::chrono::steady_clock::now();
        view->Advance();
        step += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stepStart).count();
        state.ResumeTiming();
        const std::clock_t start = std::clock();
        const double threadStart = ThreadCpuMs();
        window->Render();
        window->Present(); // the whole frame, not only its draw calls: the step above is not timed
        submit += ThreadCpuMs() - threadStart;
        cpu += static_cast<double>(std::clock() - start);
    }
    const auto frames = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["process_cpu_ms"] = 1000.0 * cpu / CLOCKS_PER_SEC / frames;
    state.counters["step_ms"] = step / frames; // the game's own part of a frame, not in the timed figure
    state.counters["submit_cpu_ms"] = submit / frames;
    RenderDevice& device = window->device();
    device.SetPassTiming(true);
    PassTimes sum;
    constexpr int kTimedFrames = 20;
    for (int i = 0; i < kTimedFrames; ++i) {
        view->Advance();
        window->Render();
        PassTimes t = device.passTimes();
        sum.shadow += t.shadow;
        sum.opaque += t.opaque;
        sum.ui += t.ui;
        sum.resolve += t.resolve;
    }
    device.SetPassTiming(false);
    if (const char* dir = std::getenv("HP_BENCH_FRAMES"))
        WriteFrame(device, std::string(dir) + "/" + levelName +
                               (seconds > 1 ? "At" + std::to_string(static_cast<int>(seconds)) + "s" : "") + ".ppm");
    state.counters["shadow_ms"] = sum.shadow / kTimedFrames;
    state.counters["opaque_ms"] = sum.opaque / kTimedFrames;
    state.counters["ui_ms"] = sum.ui / kTimedFrames;
    state.counters["resolve_ms"] = sum.resolve / kTimedFrames;
    view.reset();
    SceneManager::Reset();
}

BENCHMARK_CAPTURE(BM_GameFrame, Level01, "Level01", 0.5f)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GameFrame, Level12, "Level12", 0.5f)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GameFrame, Hazard12, "Hazard12", 0.5f)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GameFrame, Hazard12At8s, "Hazard12", 8.0f)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
