/*
 * Holds the process-wide run state and display facts in one shared struct that the Application and
 * Screen functions read and write directly. Setters clean up or store what the caller reports, and
 * getters return the latest value. Quit stops nothing by itself: it leaves a request and an exit
 * code for the loop to poll.
 */
#include "engine/platform/Application.h"

#include <thread>

#ifndef HP_VERSION
#define HP_VERSION "0.0.0"
#endif

namespace engine {
namespace {
struct AppState {
    int targetFrameRate = -1;
    bool focused = true;
    bool headless = false;
    bool quit = false;
    int exitCode = 0;
    int width = 540, height = 960;
    float dpi = 0;
    int refreshNum = 60, refreshDen = 1;
};
// Built on the first call, so the state is ready even for code that runs during static
// initialisation.
AppState& A() {
    static AppState s;
    return s;
}
} // namespace

namespace Application {
int targetFrameRate() { return A().targetFrameRate; }
// Zero and negative rates collapse to -1, so readers have one "default" value to test: 0 gives -1,
// 30 stays 30.
void setTargetFrameRate(int fps) { A().targetFrameRate = fps <= 0 ? -1 : fps; }
std::string version() { return HP_VERSION; }
#ifdef __EMSCRIPTEN__
std::string platformFamily() { return "WebGL"; }
// Worker threads in a page need cross-origin isolation, which a plain static host does not give.
bool workerThreadsAvailable() { return false; }
#else
std::string platformFamily() { return "Linux"; }
bool workerThreadsAvailable() { return true; }
#endif
bool isFocused() { return A().focused; }
void setFocused(bool f) { A().focused = f; }
int processorCount() {
    unsigned n = std::thread::hardware_concurrency();
    // The standard library returns 0 when the core count cannot be told; callers can rely on at
    // least 1.
    return n == 0 ? 1 : static_cast<int>(n);
}
bool isHeadless() { return A().headless; }
void setHeadless(bool h) { A().headless = h; }
void Quit(int code) {
    A().quit = true;
    // A later call replaces the code of an earlier one.
    A().exitCode = code;
}
bool quitRequested() { return A().quit; }
int exitCode() { return A().exitCode; }
} // namespace Application

namespace Screen {
int width() { return A().width; }
int height() { return A().height; }
float dpi() { return A().dpi; }
int refreshRateNumerator() { return A().refreshNum; }
int refreshRateDenominator() { return A().refreshDen; }
// The cast comes before the division to keep the fraction: 60000/1001 gives about 59.94, not 59.
// SetRefreshRate keeps the denominator above 0.
double refreshRate() { return static_cast<double>(A().refreshNum) / A().refreshDen; }
void SetSize(int w, int h) {
    A().width = w;
    A().height = h;
}
void SetDpi(float d) { A().dpi = d; }
void SetRefreshRate(int n, int d) {
    // An unknown rate (0) must never become a target of 0 frames per second.
    if (n <= 0 || d <= 0) {
        // Both parts are replaced together, so 144/0 becomes 60/1 rather than 144/1.
        n = 60;
        d = 1;
    }
    A().refreshNum = n;
    A().refreshDen = d;
}
} // namespace Screen
} // namespace engine
