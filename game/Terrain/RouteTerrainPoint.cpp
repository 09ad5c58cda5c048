/*
 * Registers the marker component and ties each of its seven authored fields to a name string, once
 * the base class has handled its own fields.
 */
#include "game/Terrain/RouteTerrainPoint.h"

#include "engine/scene/ComponentRegistry.h"

HP_REGISTER_COMPONENT(RouteTerrainPoint);

void RouteTerrainPoint::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Component::Fields(v);
    Field(v, "sectorAngle", sectorAngle);
    Field(v, "width", width);
    Field(v, "tangentGridSize", tangentGridSize);
    Field(v, "bumpFactor", bumpFactor);
    Field(v, "meshUpOffset", meshUpOffset);
    Field(v, "isGap", isGap);
    Field(v, "usesUpVector", usesUpVector);
}
