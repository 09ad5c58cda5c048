/*
 * Runs a looping finger animation on a clock that only advances while the object is active. Show
 * restarts the clock, ManualUpdate advances it, and both call Place to turn the time into a
 * position.
 */
#include "framework/ui/Instruction.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Pelmo::HyperCasual {

HP_REGISTER_COMPONENT(Instruction);

void Instruction::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Field(v, "finger", finger);
    Field(v, "start", start);
    Field(v, "end", end);
    Field(v, "moveDuration", moveDuration);
}

float Instruction::Ease(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

void Instruction::Show() {
    elapsed = 0;
    gameObject()->SetActive(true);
    Place();
}

void Instruction::Hide() { gameObject()->SetActive(false); }

bool Instruction::Visible() const { return gameObject()->activeSelf(); }

void Instruction::ManualUpdate(float deltaTime) {
    if (!Visible()) return;
    elapsed += deltaTime;
    // Keeps the remainder rather than restarting at zero: with a duration of 1, 1.05 becomes 0.05.
    if (moveDuration > 0) elapsed = std::fmod(elapsed, moveDuration);
    Place();
}

void Instruction::Place() {
    auto* f = finger.get();
    if (!f) return;
    // Without a positive duration the finger rests at the end point.
    float t = moveDuration > 0 ? Ease(elapsed / moveDuration) : 1;
    f->anchoredPosition = start + (end - start) * t;
}

} // namespace Pelmo::HyperCasual
