/*
 * Starts the character and its parts, then on each physics step keeps the inputs it was handed and
 * refreshes the mass centre, driving no joints here.
 */
#include "tests/game/Level/TestMan.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

HP_REGISTER_COMPONENT(TestMan);

void TestMan::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    engine::Field(v, "center", center);
}

void TestMan::ManualStart(IManLevel* level, const std::vector<engine::MaterialPtr>* materials,
                          std::optional<Vector3> rgb) {
    StartCharacter(level, materials, rgb);
    ManPart::ManualStartRecursive(transform(), this);
    UpdateMassCenter();
}

void TestMan::ManualFixedUpdate(float deltaTime, bool down, float right, float up, const Quaternion& roadPose,
                                const Vector3& roadCenter, float goalHeight) {
    // The counter adds up over the run, while the fields below hold the latest step's values only.
    ++fixedSteps;
    pointerDown = down;
    deltaRight = right;
    deltaUp = up;
    goalHeightForDeathCheck = goalHeight;
    UpdateMassCenter();
}

void TestMan::EnumerateBodies(std::vector<engine::ArticulationBody*>& out) const {
    // Assignment replaces whatever the caller's list held.
    out = gameObject()->GetComponentsInChildren<engine::ArticulationBody>();
}
