/*
 * Collects pointer presses as digits and runs onMatch when the latest ones equal the password.
 * Raycast adds nothing to the results; it only passes the pointer's position and pressed state to
 * OnPointer, which shifts a new digit into word. Prepare gives word the length of the password,
 * and the shifting keeps that length.
 */
#include "framework/debug/HiddenCommand.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/PointerInputModule.h"

namespace Pelmo {

HP_REGISTER_COMPONENT(HiddenCommand);

void HiddenCommand::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Field(v, "camera", camera);
    Field(v, "password", password);
}

void HiddenCommand::Start() { Prepare(); }

// Runs from Start, or from the first OnPointer if that comes earlier. The password must keep its
// length afterwards, or word can no longer equal it.
void HiddenCommand::Prepare() {
    // Nine spaces match no press sequence, so an empty password never opens anything.
    if (password.empty()) password = std::string(9, ' ');
    word = std::string(password.size(), ' ');
    prepared = true;
}

namespace {
bool PointerPressed(int pointerId) {
    if (pointerId == engine::PointerInputModule::kMouseLeftId) return engine::Input::GetMouseButton(0);
    for (const engine::Touch& t : engine::Input::touches())
        if (t.fingerId == pointerId)
            return t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled;
    // A finger that is no longer listed counts as released.
    return false;
}
} // namespace

void HiddenCommand::Raycast(const engine::PointerEventData& eventData, std::vector<engine::RaycastResult>&) {
    OnPointer(eventData.position, PointerPressed(eventData.pointerId));
}

void HiddenCommand::OnPointer(engine::Vector2 position, bool pressed) {
    if (!prepared) Prepare();
    // Only the change from released to pressed counts, so a held finger enters one digit.
    if (pressed && !down) {
        float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
        int column = static_cast<int>(std::floor(3 * position.x / w));
        int row = static_cast<int>(std::floor(3 * position.y / h));
        if (w > 0 && h > 0 && column >= 0 && column <= 2 && row >= 0 && row <= 2) {
            // On a 1080 × 2400 screen a press at (900, 1300) is column 2, row 1, which gives '6'.
            // The oldest digit drops out, so wrong presses before the code do no harm.
            word = word.substr(1) + static_cast<char>('1' + column + 3 * row);
            if (word == password && onMatch) onMatch();
        }
    }
    down = pressed;
}

} // namespace Pelmo
