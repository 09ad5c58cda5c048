// One pointer (a finger or a mouse button) as game code reads it. Positions are screen pixels from the
// bottom left; normalized positions divide by the shorter screen side, so that a drag across the short
// side of any phone measures 1.
#pragma once

#include <chrono>

#include "engine/core/Math.h"

namespace Pelmo {

class IPointer {
public:
    virtual ~IPointer() = default;
    virtual engine::Vector2 ScreenPosition() const = 0;
    virtual engine::Vector2 NormalizedScreenPosition() const = 0;
    // Where the pointer was before its latest position update.
    virtual engine::Vector2 PrevScreenPosition() const = 0;
    virtual engine::Vector2 PrevNormalizedScreenPosition() const = 0;
    // Where it was pressed, or where the down position was last reset.
    virtual engine::Vector2 DownScreenPosition() const = 0;
    virtual engine::Vector2 DownNormalizedScreenPosition() const = 0;
    virtual engine::Vector2 ScreenPositionDelta() const = 0;
    virtual engine::Vector2 NormalizedScreenPositionDelta() const = 0;
    virtual engine::Vector2 DownScreenPositionDelta() const = 0;
    virtual engine::Vector2 DownNormalizedScreenPositionDelta() const = 0;
    virtual bool Down() const = 0;
    // The event system's pointer id: a finger's id, or −1/−2/−3 for the mouse buttons.
    virtual int Id() const = 0;
    // Local time of the latest press.
    virtual std::chrono::system_clock::time_point DownTime() const = 0;
    virtual void ResetDownPointer() = 0;
};

} // namespace Pelmo
