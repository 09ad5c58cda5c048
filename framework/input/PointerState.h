// The game's record of every pointer it has seen: pressed and released through Main's pointer handlers,
// moved once per frame from the full-screen input handler. Records are never removed, so an id keeps its
// record and its place in the order of first sight for the whole run.
#pragma once

#include <deque>
#include <vector>

#include "framework/input/IPointer.h"

namespace Pelmo {

class FullScreenInputHandler;

class PointerState {
public:
    class Pointer final : public IPointer {
    public:
        engine::Vector2 screenPosition;
        engine::Vector2 prevScreenPosition;
        engine::Vector2 downScreenPosition;
        bool down = false;
        std::chrono::system_clock::time_point downTime{};
        int id = 0;

        engine::Vector2 ScreenPosition() const override { return screenPosition; }
        engine::Vector2 NormalizedScreenPosition() const override;
        engine::Vector2 PrevScreenPosition() const override { return prevScreenPosition; }
        engine::Vector2 PrevNormalizedScreenPosition() const override;
        engine::Vector2 DownScreenPosition() const override { return downScreenPosition; }
        engine::Vector2 DownNormalizedScreenPosition() const override;
        engine::Vector2 ScreenPositionDelta() const override { return screenPosition - prevScreenPosition; }
        engine::Vector2 NormalizedScreenPositionDelta() const override;
        engine::Vector2 DownScreenPositionDelta() const override { return screenPosition - downScreenPosition; }
        engine::Vector2 DownNormalizedScreenPositionDelta() const override;
        bool Down() const override { return down; }
        int Id() const override { return id; }
        std::chrono::system_clock::time_point DownTime() const override { return downTime; }
        void ResetDownPointer() override { downScreenPosition = screenPosition; }
    };

    void OnDown(int pointerId, engine::Vector2 screenPosition);
    void OnUp(int pointerId);
    // Takes this frame's positions from the handler; a down pointer the handler no longer knows (a finger
    // lifted off the screen, an up event that never came) is released.
    void UpdatePositions(const FullScreenInputHandler& handler);

    bool AnyDown() const;
    void ResetDownPointers();
    // Sums over the down pointers, in normalized units (zero when none is down).
    engine::Vector2 NormalizedPointerDeltaSum() const;
    engine::Vector2 DownNormalizedPointerDeltaSum() const;

    // Every pointer, down or not, in the order of first sight.
    std::vector<IPointer*> GetPointers();
    // Gets or creates.
    Pointer& GetPointer(int pointerId);

private:
    std::deque<Pointer> pointers; // a deque keeps references stable as records are added
};

} // namespace Pelmo
