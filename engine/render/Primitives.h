// Built-in meshes, also loadable as resources "Primitives/Cube", "Primitives/Sphere", "Primitives/Plane"
// and "Primitives/Quad". Faces wind clockwise seen from their front (the left-handed convention).
#pragma once

#include "engine/render/Mesh.h"

namespace engine::Primitives {
MeshPtr Cube();   // 1 × 1 × 1, centred, one uv square per face
MeshPtr Sphere(); // diameter 1, 24 segments × 16 rings
MeshPtr Plane();  // 10 × 10 in x and z, facing up, 10 × 10 cells
MeshPtr Quad();   // 1 × 1 in x and y, facing −z (towards a camera looking along +z), uv (0,0) bottom left
} // namespace engine::Primitives
