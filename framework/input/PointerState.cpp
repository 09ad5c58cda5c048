/*
 * Keeps one record per pointer id and derives movement from three stored positions: the current
 * one, the previous one and the one where the press began. OnDown and OnUp switch the down flag,
 * UpdatePositions shifts the current position into the previous one, and the sums then read the
 * pressed records. Lookups go through GetPointer, which adds a record for a new id, so even an up
 * event for an unseen id is harmless.
 */
#include "framework/input/PointerState.h"

#include "framework/input/FullScreenInputHandler.h"

namespace Pelmo {

using engine::Vector2;

Vector2 PointerState::Pointer::NormalizedScreenPosition() const {
    return FullScreenInputHandler::NormalizePointer(screenPosition);
}
Vector2 PointerState::Pointer::PrevNormalizedScreenPosition() const {
    return FullScreenInputHandler::NormalizePointer(prevScreenPosition);
}
Vector2 PointerState::Pointer::DownNormalizedScreenPosition() const {
    return FullScreenInputHandler::NormalizePointer(downScreenPosition);
}
Vector2 PointerState::Pointer::NormalizedScreenPositionDelta() const {
    return NormalizedScreenPosition() - PrevNormalizedScreenPosition();
}
Vector2 PointerState::Pointer::DownNormalizedScreenPositionDelta() const {
    return NormalizedScreenPosition() - DownNormalizedScreenPosition();
}

PointerState::Pointer& PointerState::GetPointer(int pointerId) {
    for (Pointer& p : pointers)
        if (p.id == pointerId) return p;
    Pointer& p = pointers.emplace_back();
    p.id = pointerId;
    return p;
}

void PointerState::OnDown(int pointerId, Vector2 screenPosition) {
    Pointer& p = GetPointer(pointerId);
    p.down = true;
    p.downTime = std::chrono::system_clock::now();
    // All three positions start equal, so a fresh press reports zero movement instead of a jump
    // from where the pointer was last seen.
    p.screenPosition = p.prevScreenPosition = p.downScreenPosition = screenPosition;
}

void PointerState::OnUp(int pointerId) { GetPointer(pointerId).down = false; }

void PointerState::UpdatePositions(const FullScreenInputHandler& handler) {
    for (const auto& [id, hp] : handler.GetPointers()) {
        Pointer& p = GetPointer(id);
        // Must run before the overwrite below; a second call with unchanged handler positions
        // would make the frame delta zero.
        p.prevScreenPosition = p.screenPosition;
        p.screenPosition = hp.screenPosition;
    }
    for (Pointer& p : pointers)
        if (p.down && !handler.GetPointer(p.id)) p.down = false;
}

bool PointerState::AnyDown() const {
    for (const Pointer& p : pointers)
        if (p.down) return true;
    return false;
}

// Restarts the drag distance of held pointers from where they are now; downTime keeps the moment
// of the press.
void PointerState::ResetDownPointers() {
    for (Pointer& p : pointers)
        if (p.down) p.ResetDownPointer();
}

Vector2 PointerState::NormalizedPointerDeltaSum() const {
    Vector2 sum;
    for (const Pointer& p : pointers)
        if (p.down) sum += p.NormalizedScreenPositionDelta();
    return sum;
}

Vector2 PointerState::DownNormalizedPointerDeltaSum() const {
    Vector2 sum;
    for (const Pointer& p : pointers)
        if (p.down) sum += p.DownNormalizedScreenPositionDelta();
    return sum;
}

std::vector<IPointer*> PointerState::GetPointers() {
    std::vector<IPointer*> out;
    out.reserve(pointers.size());
    for (Pointer& p : pointers) out.push_back(&p);
    return out;
}

} // namespace Pelmo
