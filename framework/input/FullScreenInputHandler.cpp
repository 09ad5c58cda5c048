/*
 * Reports one fixed receiver as hit for each pointer inside the screen and keeps a table of those
 * pointers by id. Raycast creates or refreshes an entry and stamps it with the current frame.
 * ManualLateUpdate has to follow the frame's raycasts: run before them, it would drop the entries
 * of the previous frame.
 */
#include "framework/input/FullScreenInputHandler.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Pelmo {
HP_REGISTER_COMPONENT(FullScreenInputHandler);

using engine::Vector2;

void FullScreenInputHandler::Fields(engine::FieldVisitor& v) {
    BaseRaycaster::Fields(v);
    Field(v, "attachedCamera", attachedCamera);
    Field(v, "receiver", receiver);
    Field(v, "distanceFromCamera", distanceFromCamera);
}

Vector2 FullScreenInputHandler::NormalizePointer(Vector2 screenPosition) {
    // A window that has not reported its size yet must not turn positions into infinities.
    int shorter = std::max(1, std::min(engine::Screen::width(), engine::Screen::height()));
    return screenPosition / static_cast<float>(shorter);
}

void FullScreenInputHandler::Raycast(const engine::PointerEventData& eventData,
                                     std::vector<engine::RaycastResult>& results) {
    Vector2 p = eventData.position;
    // The upper bounds are exclusive: at a width of 1080, x = 1080 is outside. Such a pointer gets
    // no hit and its entry is not refreshed.
    if (p.x < 0 || p.y < 0 || p.x >= static_cast<float>(engine::Screen::width()) ||
        p.y >= static_cast<float>(engine::Screen::height()))
        return;
    engine::RaycastResult r;
    r.gameObject = receiver.get();
    r.module = this;
    r.distance = distanceFromCamera;
    r.index = static_cast<int>(results.size());
    if (engine::Camera* cam = attachedCamera.get()) {
        engine::Vector3 forward = cam->transform()->forward();
        // The point lies straight ahead of the camera, whatever the pointer's position; without a
        // camera both world fields keep their defaults.
        r.worldPosition = cam->transform()->position() + forward * distanceFromCamera;
        r.worldNormal = -forward;
    }
    r.screenPosition = p;
    results.push_back(r);

    screenPosition = p;
    Pointer& ptr = pointers[eventData.pointerId];
    ptr.id = eventData.pointerId;
    ptr.screenPosition = p;
    ptr.frameCount = engine::Time::frameCount();
}

void FullScreenInputHandler::ManualLateUpdate() {
    std::erase_if(pointers, [now = engine::Time::frameCount()](const auto& kv) { return kv.second.frameCount < now; });
}

// Returns null for an unknown id. The result is valid only until ManualLateUpdate erases that
// entry.
const FullScreenInputHandler::Pointer* FullScreenInputHandler::GetPointer(int id) const {
    auto it = pointers.find(id);
    return it == pointers.end() ? nullptr : &it->second;
}

} // namespace Pelmo
