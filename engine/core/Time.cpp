/*
 * Keeps one set of clocks and hands it out through free functions. Driver::BeginFrame moves the
 * frame clocks on, and BeginFixedStep adds one fixed step; until EndFixedStep, deltaTime and time
 * answer with the fixed values, so game code can read the same functions in both loops.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace engine::Time {
namespace {
struct Clock {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    double realtime = 0;
    int64_t frameCount = 0;
    bool inFixed = false;
};
// Built on first use, so a call from another static initialiser finds it ready.
Clock& C() {
    static Clock c;
    return c;
}
} // namespace

float deltaTime() { return C().inFixed ? C().fixedDeltaTime : C().deltaTime; }
float unscaledDeltaTime() { return C().unscaledDeltaTime; }
float fixedDeltaTime() { return C().fixedDeltaTime; }
// A zero or negative step is raised to 0.00001, so fixed time still advances.
void setFixedDeltaTime(float dt) { C().fixedDeltaTime = std::max(dt, 1e-5f); }
float timeScale() { return C().timeScale; }
void setTimeScale(float s) { C().timeScale = std::max(s, 0.0f); }
float maximumDeltaTime() { return C().maximumDeltaTime; }
void setMaximumDeltaTime(float dt) { C().maximumDeltaTime = std::max(dt, 1e-4f); }
double time() { return C().inFixed ? C().fixedTime : C().time; }
double unscaledTime() { return C().unscaledTime; }
double fixedTime() { return C().fixedTime; }
double realtimeSinceStartup() { return C().realtime; }
int64_t frameCount() { return C().frameCount; }
bool inFixedTimeStep() { return C().inFixed; }

namespace Driver {
void Reset() { C() = Clock{}; }
void BeginFrame(float unscaledDt, double realDt) {
    Clock& c = C();
    ++c.frameCount;
    c.unscaledDeltaTime = unscaledDt;
    // At scale 0.5 a 0.02 s frame moves game time by 0.01 s; at scale 0 only game time stands
    // still.
    c.deltaTime = unscaledDt * c.timeScale;
    c.unscaledTime += unscaledDt;
    c.time += c.deltaTime;
    c.realtime += realDt;
}
void BeginFixedStep() {
    C().inFixed = true;
    C().fixedTime += C().fixedDeltaTime;
}
void EndFixedStep() { C().inFixed = false; }
} // namespace Driver
} // namespace engine::Time
