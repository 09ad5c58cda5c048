// A subsystem that takes part in every frame of the app loop (the window and its input, the renderer,
// audio). Headless runs have none of the device modules; everything above them runs the same.
#pragma once

namespace engine {

class AppModule {
public:
    virtual ~AppModule() = default;
    // Start of a frame: read the platform's events. Return false to end the loop (window closed).
    virtual bool PollEvents() { return true; }
    // After the physics steps, before the per-frame work: deliver pointer events to the UI.
    virtual void DispatchInput() {}
    // After all per-frame work and destruction: draw and present.
    virtual void Render() {}
    // Seconds on this module's clock, when it owns the real clock (the window); negative otherwise.
    virtual double Now() const { return -1; }
    // Waits until the next frame is due (frame pacing); only the clock owner implements it.
    virtual void WaitForNextFrame(double frameStart, double frameSeconds) {}
};

} // namespace engine
