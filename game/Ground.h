// Marks a collider (or the object tree above it) as ground that characters walk on and crash into.
#pragma once

#include "engine/scene/Component.h"

class Ground final : public engine::Component {
    HP_COMPONENT(Ground)
public:
    void Fields(engine::FieldVisitor& v) override { engine::Field(v, "soft", soft); }

    // Soft ground never hurts: impacts on it count no speed change.
    bool soft = false;
};
