// The pointer devices as the game sees them each frame: the mouse (position, buttons, wheel) and the
// touches on the screen. Positions are pixels from the bottom left of the screen. Touch ids are small
// and stable: a finger keeps its id from touch-down to lift-off, and a new finger takes the lowest free id.
// The window layer feeds the state through Input::Driver; tests can feed it the same way.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
    // A finger that touched and lifted within one frame is both pressed and released in it.
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
};

namespace Input {
Vector2 mousePosition();
Vector2 mouseScrollDelta();      // wheel steps this frame, y up
bool GetMouseButton(int button); // 0 left, 1 right, 2 middle
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
bool mousePresent();
bool touchSupported();
int touchCount();
const Touch& GetTouch(int index); // std::out_of_range past touchCount
const std::vector<Touch>& touches();

namespace Driver {
// Starts a frame: forgets this frame's presses, releases and wheel, drops lifted fingers.
void BeginFrame();
void MouseMotion(Vector2 position);
void MouseButton(int button, bool down, Vector2 position);
void MouseWheel(Vector2 delta);
void SetMousePresent(bool present);
void SetTouchSupported(bool supported);
// Device finger ids are any 64-bit values; they map to the stable small ids above.
void FingerDown(int64_t deviceId, Vector2 position);
void FingerMotion(int64_t deviceId, Vector2 position);
void FingerUp(int64_t deviceId, Vector2 position);
// Everything back to nothing pressed (tests, focus loss).
void Reset();
} // namespace Driver
} // namespace Input

} // namespace engine
