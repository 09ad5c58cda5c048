// Builds a course in the active scene: a terrain object with one marker child per control point.
#pragma once

#include <vector>

#include "engine/scene/GameObject.h"
#include "game/Terrain/RouteTerrain.h"
#include "game/Terrain/RouteTerrainPoint.h"

struct CoursePoint {
    engine::Vector3 position;
    float width = 128;
    float sectorAngle = 180;
    float tangentGridSize = 10;
    bool isGap = false;
    float meshUpOffset = 0;
    float bumpFactor = 1;
    // Set with usesUpVector: the point's own up.
    bool usesUpVector = false;
    engine::Vector3 up = engine::Vector3::up();
};

// The terrain is not started, so a test can set its fields first.
inline RouteTerrain* MakeCourse(const std::vector<CoursePoint>& points) {
    engine::GameObject* root = engine::GameObject::Create("Terrain");
    auto* terrain = root->AddComponent<RouteTerrain>();
    int index = 0;
    for (const CoursePoint& p : points) {
        engine::GameObject* node = engine::GameObject::Create("Point" + std::to_string(index++));
        node->transform()->SetParent(root->transform());
        node->transform()->setPosition(p.position);
        if (p.usesUpVector)
            node->transform()->setRotation(engine::Quaternion::FromToRotation(engine::Vector3::up(), p.up));
        auto* marker = node->AddComponent<RouteTerrainPoint>();
        marker->width = p.width;
        marker->sectorAngle = p.sectorAngle;
        marker->tangentGridSize = p.tangentGridSize;
        marker->isGap = p.isGap;
        marker->meshUpOffset = p.meshUpOffset;
        marker->bumpFactor = p.bumpFactor;
        marker->usesUpVector = p.usesUpVector;
    }
    return terrain;
}
