// What the game asks of the device and the process: frame-rate target, display, focus, version, cores.
#pragma once

#include <string>

namespace engine::Application {
// Frames per second the loop aims for; -1 leaves the platform default (the display's rate).
int targetFrameRate();
void setTargetFrameRate(int fps);
std::string version();        // "0.1.0"
std::string platformFamily(); // "Linux", "WebGL", "Android", ...
bool isFocused();
void setFocused(bool focused); // the window layer reports focus changes
int processorCount();
// False where the platform runs everything on the main thread (the browser build): work meant for a
// worker runs inline instead, with the same results.
bool workerThreadsAvailable();
bool isHeadless();
void setHeadless(bool headless);
// Asks the loop to end after this frame with the given exit code.
void Quit(int exitCode = 0);
bool quitRequested();
int exitCode();
} // namespace engine::Application

namespace engine::Screen {
int width();
int height();
float dpi(); // 0 when unknown
// The display refresh rate as a ratio; headless and unknown displays report 60/1.
int refreshRateNumerator();
int refreshRateDenominator();
double refreshRate();
// Set by the window layer (and the headless loop).
void SetSize(int width, int height);
void SetDpi(float dpi);
void SetRefreshRate(int numerator, int denominator);
} // namespace engine::Screen
