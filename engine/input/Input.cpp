/*
 * Turns device events into per-frame mouse and touch state held in one static State. Each frame
 * has to open with Driver::BeginFrame, which clears what lasted one frame; the events that follow
 * then build up presses, releases, wheel steps and finger motion for the getters to read.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace engine {

namespace {
struct State {
    Vector2 mouse;
    Vector2 scroll;
    bool buttons[3] = {}, down[3] = {}, up[3] = {};
    bool mousePresent = true;
    bool touchSupported = true;
    std::vector<Touch> touches;
    std::map<int64_t, int> fingerIds; // device id → stable id, while down
};
State& S() {
    static State s;
    return s;
}
bool ValidButton(int b) { return b >= 0 && b < 3; }

// Lifted touches stay listed until the next BeginFrame, so they are skipped here. The pointer goes
// into the vector and holds only until touches changes.
Touch* FindTouch(int64_t deviceId) {
    auto it = S().fingerIds.find(deviceId);
    if (it == S().fingerIds.end()) return nullptr;
    for (auto& t : S().touches)
        if (t.fingerId == it->second && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    return nullptr;
}
} // namespace

namespace Input {
Vector2 mousePosition() { return S().mouse; }
Vector2 mouseScrollDelta() { return S().scroll; }
bool GetMouseButton(int b) { return ValidButton(b) && S().buttons[b]; }
bool GetMouseButtonDown(int b) { return ValidButton(b) && S().down[b]; }
bool GetMouseButtonUp(int b) { return ValidButton(b) && S().up[b]; }
bool mousePresent() { return S().mousePresent; }
bool touchSupported() { return S().touchSupported; }
int touchCount() { return static_cast<int>(S().touches.size()); }
const Touch& GetTouch(int i) { return S().touches.at(static_cast<size_t>(i)); }
const std::vector<Touch>& touches() { return S().touches; }

namespace Driver {
void BeginFrame() {
    State& s = S();
    s.scroll = {};
    std::fill(std::begin(s.down), std::end(s.down), false);
    std::fill(std::begin(s.up), std::end(s.up), false);
    // Must come before the loop below, which would turn ended touches into stationary ones that
    // never leave.
    std::erase_if(s.touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        t.pressedThisFrame = t.releasedThisFrame = false;
    }
}

void MouseMotion(Vector2 p) { S().mouse = p; }

void MouseButton(int b, bool down, Vector2 p) {
    if (!ValidButton(b)) return;
    State& s = S();
    s.mouse = p;
    // Only a change counts, so a repeated down event makes no second press. Down and up within one
    // frame leave both flags set and the button itself released.
    if (down && !s.buttons[b]) s.down[b] = true;
    if (!down && s.buttons[b]) s.up[b] = true;
    s.buttons[b] = down;
}

void MouseWheel(Vector2 d) { S().scroll += d; }
void SetMousePresent(bool p) { S().mousePresent = p; }
void SetTouchSupported(bool t) { S().touchSupported = t; }

void FingerDown(int64_t deviceId, Vector2 p) {
    State& s = S();
    // A second down from a finger still on the screen counts as motion, which keeps one touch per
    // device id.
    if (FindTouch(deviceId)) return FingerMotion(deviceId, p);
    int id = 0;
    // Touches that ended this frame still hold their ids: if finger 0 lifts and another lands in
    // the same frame, the new one gets 1.
    auto taken = [&](int candidate) {
        return std::any_of(s.touches.begin(), s.touches.end(), [&](const Touch& t) { return t.fingerId == candidate; });
    };
    while (taken(id)) ++id;
    s.fingerIds[deviceId] = id;
    Touch t;
    t.fingerId = id;
    t.position = p;
    t.phase = TouchPhase::Began;
    t.pressedThisFrame = true;
    s.touches.push_back(t);
}

void FingerMotion(int64_t deviceId, Vector2 p) {
    Touch* t = FindTouch(deviceId);
    if (!t) return;
    // Sums several motions in a frame, and needs the old position, so it runs before the
    // assignment.
    t->deltaPosition += p - t->position;
    t->position = p;
    // Began stays for the whole frame, so a press that moves at once is still seen as a press.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void FingerUp(int64_t deviceId, Vector2 p) {
    Touch* t = FindTouch(deviceId);
    if (!t) return;
    t->deltaPosition += p - t->position;
    t->position = p;
    t->phase = TouchPhase::Ended;
    t->releasedThisFrame = true;
    S().fingerIds.erase(deviceId);
}

void Reset() {
    // These two describe the devices rather than their input, so they outlive the reset.
    bool present = S().mousePresent, touch = S().touchSupported;
    S() = State();
    S().mousePresent = present;
    S().touchSupported = touch;
}
} // namespace Driver
} // namespace Input

} // namespace engine
