// Frame and physics-step clocks. The app advances them; inside a physics step deltaTime reads the fixed step.
#pragma once

#include <cstdint>

namespace engine::Time {
float deltaTime();
float unscaledDeltaTime();
float fixedDeltaTime();
void setFixedDeltaTime(float dt);
float timeScale();
void setTimeScale(float s);
float maximumDeltaTime();
void setMaximumDeltaTime(float dt);
double time(); // game time: scaled frame deltas
double unscaledTime();
double fixedTime();
// Seconds since start: the wall clock in a window, the virtual clock headless.
double realtimeSinceStartup();
int64_t frameCount();
bool inFixedTimeStep();

// Driven by the app loop (and tests).
namespace Driver {
void Reset();
// Starts a frame of `unscaledDt` seconds (already clamped); advances realtime by `realDt`.
void BeginFrame(float unscaledDt, double realDt);
void BeginFixedStep();
void EndFixedStep();
} // namespace Driver
} // namespace engine::Time
