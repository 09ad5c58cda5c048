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

int App::Run(const LoopLimits& limits) {
    AppModule* clock = nullptr;
    for (auto& m : Modules())
        if (m->Now() >= 0) clock = m.get();
    double last = clock ? clock->Now() : WallClock();
    int64_t frames = 0;
    const double startTime = Time::unscaledTime();
    while (!Application::quitRequested()) {
        bool open = true;
        for (auto& m : Modules()) open = m->PollEvents() && open;
        if (!open) break;
        double dt = kHeadlessFrameSeconds;
        if (clock) {
            double now = clock->Now();
            dt = std::max(now - last, 1e-6);
            last = now;
        }
        Frame(dt);
        ++frames;
        if (limits.frames && frames >= *limits.frames) break;
        if (limits.seconds && Time::unscaledTime() - startTime >= *limits.seconds - 1e-9) break;
        if (clock) {
            int fps = Application::targetFrameRate();
            double target = fps > 0 ? 1.0 / fps : 1.0 / Screen::refreshRate();
            clock->WaitForNextFrame(last, target);
        }
    }
    return Application::exitCode();
}

} // namespace engine
