// The raycaster behind all user interface: it answers every pointer on the screen with one receiver
// object, so a touch that no widget takes reaches the game (Main sits on the receiver and gets the
// pointer-down and pointer-up events). It also records which pointers were raycast in the current frame
// and where; ManualLateUpdate forgets the others.
#pragma once

#include <cstdint>
#include <map>

#include "engine/render/Camera.h"
#include "engine/scene/Reference.h"
#include "engine/ui/BaseRaycaster.h"

namespace Pelmo {

class FullScreenInputHandler final : public engine::BaseRaycaster {
    HP_COMPONENT(FullScreenInputHandler)
public:
    struct Pointer {
        engine::Vector2 screenPosition;
        int id = 0;
        int64_t frameCount = 0; // frame of its latest raycast
        engine::Vector2 NormalizedScreenPosition() const { return NormalizePointer(screenPosition); }
    };

    engine::ComponentRef<engine::Camera> attachedCamera;
    engine::ObjectRef receiver;
    float distanceFromCamera = 10;

    void Fields(engine::FieldVisitor& v) override;

    void Raycast(const engine::PointerEventData& eventData, std::vector<engine::RaycastResult>& results) override;
    engine::Camera* eventCamera() const override { return attachedCamera.get(); }

    // Forgets the pointers that were not raycast in the current frame.
    void ManualLateUpdate();
    const Pointer* GetPointer(int id) const;
    const std::map<int, Pointer>& GetPointers() const { return pointers; }

    // Divides by the shorter screen side in pixels.
    static engine::Vector2 NormalizePointer(engine::Vector2 screenPosition);
    // The position of the latest raycast of any pointer.
    engine::Vector2 ScreenPosition() const { return screenPosition; }
    engine::Vector2 NormalizedScreenPosition() const { return NormalizePointer(screenPosition); }

private:
    engine::Vector2 screenPosition;
    std::map<int, Pointer> pointers;
};

} // namespace Pelmo
