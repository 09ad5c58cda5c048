// Marks walkable objects: the course, the goal platform. Only colliders under a Ground count as ground
// for the level's height queries and the fall rule, and characters crash against them.
#pragma once

#include "engine/scene/Component.h"

class Ground final : public engine::Component {
    HP_COMPONENT(Ground)
public:
    // Author-set: a hit on soft ground reaches a character as an impact without a change of speed.
    bool soft = false;

    void Fields(engine::FieldVisitor& v) override;
    bool Soft() const { return soft; }
};
