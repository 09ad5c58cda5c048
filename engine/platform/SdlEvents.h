// The SDL event queue as the engine reads it: pointer events become Input state (positions in drawable
// pixels from the bottom left, touch fingers scaled to the screen, mouse events SDL makes from touches
// ignored), window events become screen size, focus and quit. The Push functions put synthetic events on
// the same queue, for tests and bots.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine::SdlEvents {

struct WindowSink {
    virtual ~WindowSink() = default;
    virtual void OnResized() {}
};

// Starts SDL's event subsystem when nothing has (tests without a window). False when SDL fails.
bool InitEvents();
// Starts an Input frame and drains the queue. Returns false when a quit event arrived.
bool Pump(WindowSink* sink = nullptr);

// Positions in screen pixels from the bottom left.
void PushMouseMotion(Vector2 position);
void PushMouseButton(int button, bool down, Vector2 position); // 0 left, 1 right, 2 middle
void PushMouseWheel(float dy);
void PushFinger(int64_t fingerId, int phase, Vector2 position); // phase 0 down, 1 motion, 2 up
void PushQuit();

} // namespace engine::SdlEvents
