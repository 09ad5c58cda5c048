// Cuttable procedural shapes: the capsule of body parts without a mesh of their own and the sphere of
// launched obstacles. Deterministic: the same arguments give the same model.
#pragma once

#include <memory>
#include <string>

#include "framework/mesh/Model.h"

namespace Pelmo {

class ModelGenerator {
public:
    // A cylinder of the given radius and height along axis with ellipsoidal ends (semi-axes radius and
    // roundingHeight); horizontalDivision segments around, roundingDivision rings per rounded end.
    static std::unique_ptr<Model> GenerateCapsule(const std::string& name, const Vector3& axis, float radius,
                                                  float height, float roundingHeight, int horizontalDivision,
                                                  int roundingDivision, const Vector2& uRange, const Vector2& vRange);
    // Eight subdivided octants of an octahedron pushed out to the sphere; division 0 gives no triangles.
    static std::unique_ptr<Model> GenerateOctahedoronBasedSphere(const std::string& name, float radius, int division,
                                                                 const Vector2& uRange, const Vector2& vRange);
};

} // namespace Pelmo
