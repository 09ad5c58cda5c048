// The app loop: a fixed-step accumulator for physics steps and a render-frame loop. With a window the
// clock is real; headless it is virtual (a fixed frame length), so a run with a given seed repeats. In a
// browser the page calls the loop's turns, one per display frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/app/AppModule.h"

namespace engine {

struct LoopLimits {
    std::optional<int64_t> frames; // stop after this many frames
    std::optional<double> seconds; // stop after this much game time
};

class App {
public:
    // Virtual frame length of headless runs.
    static constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;

    static void AddModule(std::unique_ptr<AppModule> module);
    static void ClearModules();
    template <class T> static T* FindModule() {
        for (auto& m : Modules())
            if (auto* t = dynamic_cast<T*>(m.get())) return t;
        return nullptr;
    }

    // Runs frames until a limit, a quit request or the window closes. Returns the exit code.
    static int Run(const LoopLimits& limits);
    // One frame of `dt` seconds (tests drive the loop frame by frame with this).
    static void Frame(double dt);

private:
    struct LoopState;
    static std::vector<std::unique_ptr<AppModule>>& Modules();
    // One turn of the loop: events, a frame, the limits. False when the run is over.
    static bool Turn(LoopState& state);
};

} // namespace engine
