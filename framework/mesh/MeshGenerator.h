// Procedural engine meshes that are never cut: the tyre cylinder, the shop's curved shelf and the
// colour-picker sphere. Deterministic: the same arguments give the same mesh.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace Pelmo {

class MeshGenerator {
public:
    // A prism of `division` sides along axis; caps and sides share vertices, so the normals are smooth.
    static engine::MeshPtr GenerateCylinder(const std::string& name, float radius, const engine::Vector3& axis,
                                            int division, float height);
    // A strip bent along y = a2·x² with a U-shaped profile (thickness, width, thickness), 2·halfSteps sections.
    static engine::MeshPtr GenerateQuadraticCurve(const std::string& name, const engine::Vector3& center,
                                                  const engine::Quaternion& orientation, float a2, float thickness,
                                                  float width, float divideStepX, int halfSteps);
    // A sphere of radius 0.5 from six subdivided cube faces; the uv lists, when given, hold one offset and
    // size per face.
    static engine::MeshPtr GenerateCubeBasedSphere(const std::string& name,
                                                   const std::vector<engine::Vector2>& faceUvOffsets,
                                                   const std::vector<engine::Vector2>& faceUvSizes, int division);
};

} // namespace Pelmo
