/*
 * Registers the Ground marker and exposes its authored softness flag.
 */
#include "game/Level/Ground.h"

#include "engine/scene/ComponentRegistry.h"

HP_REGISTER_COMPONENT(Ground);

void Ground::Fields(engine::FieldVisitor& v) {
    Component::Fields(v);
    engine::Field(v, "soft", soft);
}
