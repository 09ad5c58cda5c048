// A control point of the course, placed by the level author; its world position is a key of the road's
// centre line and its fields shape the road from here to the next point.
#pragma once

#include "engine/scene/Component.h"

class RouteTerrainPoint final : public engine::Component {
    HP_COMPONENT(RouteTerrainPoint)
public:
    // Author-set.
    float sectorAngle = 180;   // degrees of the arc-shaped cross-section (180 is a half-pipe)
    float width = 128;         // arc length of the cross-section
    float tangentGridSize = 1; // distance along the route between mesh rings
    float bumpFactor = 1;      // factor on the noise bumps
    float meshUpOffset = 0;    // height of the surface's centre above the route curve
    bool isGap = false;        // no surface from this point to the next
    bool usesUpVector = false; // this point's own up direction fixes the road's roll here

    void Fields(engine::FieldVisitor& v) override;

    float SectorAngle() const { return sectorAngle; }
    float Width() const { return width; }
    float TangentGridSize() const { return tangentGridSize; }
    float BumpFactor() const { return bumpFactor; }
    bool IsGap() const { return isGap; }
    bool UsesUpVector() const { return usesUpVector; }
    float MeshUpOffset() const { return meshUpOffset; }
};
