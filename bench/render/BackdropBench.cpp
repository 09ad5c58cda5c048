// The frame that opens an overlay screen renders the scene once more at half size (the grab) and the blur
// pass at quarter size on top of the ordinary frame: both measured in a real GL window at 540×960 on the
// first course with its man, seen from behind as the follow camera sees it, so the opening frame reads as
// a ratio of the ordinary one (goal: at most 2).
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "framework/render/BluredScreenRenderer.h"
#include "game/Level/Level.h"
#include "game/Level/Player.h"

using namespace engine;

namespace {

WindowModule* Window() {
    static std::unique_ptr<WindowModule> window = [] {
        Log::SetStderrEnabled(false);
        auto w = std::make_unique<WindowModule>(WindowOptions{540, 960, "backdrop bench", "", {}});
        Log::SetStderrEnabled(true);
        return w;
    }();
    return window.get();
}

// The backdrop renderer as the game scene wires it: two cameras and a camera canvas with the blur image.
Pelmo::BluredScreenRenderer* MakeBackdrop(Scene* scene) {
    GameObject* root = GameObject::Create("BluredScreenRenderer", scene);
    auto* renderer = root->AddComponent<Pelmo::BluredScreenRenderer>();
    GameObject* grab = GameObject::Create("GrabPassCamera", scene);
    GameObject* blur = GameObject::Create("BlurPassCamera", scene);
    GameObject* canvasObject = GameObject::Create("BlurPassCanvas", scene);
    GameObject* image = GameObject::Create("Image", scene);
    for (GameObject* g : {grab, blur, canvasObject}) g->transform()->SetParent(root->transform(), false);
    image->transform()->SetParent(canvasObject->transform(), false);
    renderer->grabPassCamera = grab->AddComponent<Camera>();
    renderer->grabPassCamera->depth = -20;
    renderer->blurPassCamera = blur->AddComponent<Camera>();
    renderer->blurPassCamera->depth = -19;
    renderer->blurPassCamera->cullingMask = 0;
    for (GameObject* g : {canvasObject, image}) {
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
    }
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->setWorldCamera(renderer->blurPassCamera.get());
    renderer->blurPassCanvas = canvas;
    auto* raw = image->AddComponent<RawImage>();
    raw->setMaterial(Resources::Load<Material>("Materials/Blur"));
    raw->raycastTarget = false;
    renderer->blurPassImage = raw;
    renderer->ManualStart();
    return renderer;
}

void RunFrames(benchmark::State& state, bool opening) {
    WindowModule* window = nullptr;
    try {
        window = Window();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    SceneManager::Reset();
    Scene* scene = SceneManager::CreateScene("Bench");
    Graphics::ResetPipelines();
    window->PollEvents();
    // The first course as the game shows it: lit with shadows, the man at the start, the camera behind him.
    GameObject* sun = GameObject::Create("Sun", scene);
    sun->transform()->setEulerAngles(Vector3(60, 20, 0));
    sun->AddComponent<Light>()->shadows = LightShadows::Soft;
    auto* level = Instantiate(Resources::LoadTemplate("Levels/Level01")->GetComponent<Level>());
    level->ManualStart(nullptr, "ManDefault", std::nullopt, 0, 0, nullptr, "", 0, 0, nullptr, 0);
    GameObject* eye = GameObject::Create("Main Camera", scene);
    Camera* main = eye->AddComponent<Camera>();
    main->farClipPlane = 800;
    const Vector3 man = level->Player() && level->Player()->Man() ? level->Player()->CenterPosition() : Vector3();
    eye->transform()->setPosition(man + Vector3(0, 3, -6));
    eye->transform()->LookAt(man + Vector3(0, 1, 4));
    Pelmo::BluredScreenRenderer* backdrop = MakeBackdrop(scene);
    // Warm-up: uploads, shaders and the render textures' storage.
    StartRoutine(nullptr, backdrop->CoRender(main));
    window->Render();
    App::Frame(1.0 / 60);
    window->Render();
    for (auto _ : state) {
        if (opening) StartRoutine(nullptr, backdrop->CoRender(main));
        window->Render();
        App::Frame(1.0 / 60); // ends the routine: both passes off again
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    RoutineScheduler::Clear();
    level->EndAsyncModelProcessor();
    SceneManager::Reset();
}

void BM_OrdinaryFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_OpeningFrame(benchmark::State& state) { RunFrames(state, true); }

BENCHMARK(BM_OrdinaryFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpeningFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
