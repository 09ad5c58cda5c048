#include "engine/app/App.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/scene/Component.h"
#include "engine/scene/DrivenComponents.h"
#include "engine/scene/Scene.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/storage/PlayerPrefs.h"
#endif

namespace engine {

namespace {
double g_accumulator = 0;

// An exception from a scene entry point is logged and the loop goes on.
template <class F> void Guarded(const char* where, F&& f) {
    try {
        f();
    } catch (const std::exception& e) { Log::Exception(e.what(), where); }
}

void StartPending(const std::vector<Component*>& driven) {
    for (Component* c : driven)
        if (!c->isDestroying() && c->isActiveAndEnabled() && !c->startedByEngine()) {
            c->markStartedByEngine();
            Guarded("Start", [&] { c->Start(); });
        }
}

template <class F> void ForDriven(F&& f) {
    for (Component* c : DrivenComponents::Snapshot())
        if (!c->isDestroying() && c->isActiveAndEnabled() && c->startedByEngine()) f(c);
}

double WallClock() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

std::vector<std::unique_ptr<AppModule>>& App::Modules() {
    static std::vector<std::unique_ptr<AppModule>> modules;
    return modules;
}

void App::AddModule(std::unique_ptr<AppModule> module) { Modules().push_back(std::move(module)); }
void App::ClearModules() { Modules().clear(); }

void App::Frame(double dt) {
    float clamped = static_cast<float>(std::min(dt, static_cast<double>(Time::maximumDeltaTime())));
    Time::Driver::BeginFrame(clamped, dt);
    StartPending(DrivenComponents::Snapshot());

    g_accumulator += static_cast<double>(clamped) * Time::timeScale();
    const double step = Time::fixedDeltaTime();
    // The step is a float (1/240 is not exact); a microsecond of slack keeps whole steps from being lost.
    while (g_accumulator >= step - 1e-6) {
        g_accumulator -= step;
        Time::Driver::BeginFixedStep();
        ForDriven([](Component* c) { Guarded("FixedUpdate", [&] { c->FixedUpdate(); }); });
        Time::Driver::EndFixedStep();
    }
    for (auto& m : Modules()) m->DispatchInput();
    ForDriven([](Component* c) { Guarded("Update", [&] { c->Update(); }); });
    Resources::ProcessAsyncLoads();
    SceneManager::ProcessPendingLoads();
    RoutineScheduler::Tick();
    ForDriven([](Component* c) { Guarded("LateUpdate", [&] { c->LateUpdate(); }); });
    SceneManager::ProcessDestroyed();
    for (auto& m : Modules()) m->Render();
}

struct App::LoopState {
    LoopLimits limits;
    AppModule* clock = nullptr; // the module owning the real clock; none headless
    double last = 0;            // clock time of the last frame
    int64_t frames = 0;
    double startTime = 0;
};

bool App::Turn(LoopState& s) {
    if (Application::quitRequested()) return false;
    bool open = true;
    for (auto& m : Modules()) open = m->PollEvents() && open;
    if (!open) return false;
    double dt = kHeadlessFrameSeconds;
    if (s.clock) {
        double now = s.clock->Now();
        dt = std::max(now - s.last, 1e-6);
        s.last = now;
    }
    Frame(dt);
    ++s.frames;
    if (s.limits.frames && s.frames >= *s.limits.frames) return false;
    if (s.limits.seconds && Time::unscaledTime() - s.startTime >= *s.limits.seconds - 1e-9) return false;
    return true;
}

int App::Run(const LoopLimits& limits) {
    LoopState s;
    s.limits = limits;
    for (auto& m : Modules())
        if (m->Now() >= 0) s.clock = m.get();
    s.last = s.clock ? s.clock->Now() : WallClock();
    s.startTime = Time::unscaledTime();
#ifdef __EMSCRIPTEN__
    // The browser owns the loop: it calls one turn per display frame and main never returns. A run that
    // ends (a limit, a quit request) stops the calls; progress was saved as the game went, and once more here.
    static LoopState browser;
    browser = s;
    emscripten_set_main_loop_arg(
        [](void* state) {
            try {
                if (Turn(*static_cast<LoopState*>(state))) return;
            } catch (const std::exception& e) {
                // On the desktop this ends the process; here the page stays, so say why the game stopped.
                Log::Exception(e.what(), "frame");
                Application::Quit(3);
            }
            emscripten_cancel_main_loop();
            PlayerPrefs::Save();
            Log::Info("The run ended with exit code " + std::to_string(Application::exitCode()) + ".");
        },
        &browser, 0, true);
#else
    while (Turn(s)) {
        if (s.clock) {
            int fps = Application::targetFrameRate();
            double target = fps > 0 ? 1.0 / fps : 1.0 / Screen::refreshRate();
            s.clock->WaitForNextFrame(s.last, target);
        }
    }
#endif
    return Application::exitCode();
}

} // namespace engine
