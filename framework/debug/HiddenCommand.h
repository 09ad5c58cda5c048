// A secret tap code that opens the developer menu. It sits in the input system as a pointer raycaster that
// never reports a hit but watches every press: the screen is a 3 × 3 grid numbered 1 (bottom left) to 9
// (top right), and when the last presses spell the configured password the match callback runs.
#pragma once

#include <functional>
#include <string>

#include "engine/render/Camera.h"
#include "engine/scene/Reference.h"
#include "engine/ui/BaseRaycaster.h"

namespace Pelmo {

class HiddenCommand final : public engine::BaseRaycaster {
    HP_COMPONENT(HiddenCommand)
public:
    engine::ComponentRef<engine::Camera> camera;
    std::string password; // digits 1 to 9
    std::function<void()> onMatch;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Raycast(const engine::PointerEventData& eventData, std::vector<engine::RaycastResult>& results) override;
    engine::Camera* eventCamera() const override { return camera.get(); }

    // One pointer observation: where it is (pixels, y up) and whether it is pressed.
    void OnPointer(engine::Vector2 position, bool pressed);
    const std::string& Word() const { return word; }

private:
    std::string word;
    bool down = false;
    bool prepared = false;

    void Prepare();
};

} // namespace Pelmo
