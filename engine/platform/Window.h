// The game window: an SDL window with an OpenGL 3.3 core context (resizable, high-DPI aware), its events,
// frame pacing to the target frame rate, and the renderer drawing into it. Optionally writes the frame at
// a given game time as PNG and then ends the run.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/app/AppModule.h"

namespace engine {

class RenderDevice;

struct WindowOptions {
    int width = 540;
    int height = 960;
    std::string title = "halfpipe";
    std::string screenshotFile;         // empty: none
    std::optional<double> screenshotAt; // game seconds; the first frame when absent
};

class WindowModule final : public AppModule {
public:
    // Throws std::runtime_error saying what failed (no display, no GL 3.3, shaders).
    explicit WindowModule(const WindowOptions& options);
    ~WindowModule() override;

    bool PollEvents() override;
    void Render() override;
    double Now() const override;
    void WaitForNextFrame(double frameStart, double frameSeconds) override;

    // Shows the frame drawn last if it is not shown yet; the loop shows it after the next turn's step, or
    // before it waits for the next turn when it has time to spare.
    void Present();

    RenderDevice& device();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
