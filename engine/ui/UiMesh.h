// The vertices a graphic contributes to its canvas: quads in target pixels, with texture coordinates and
// a colour each.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct UiVertex {
    Vector2 position; // pixels, origin bottom left
    Vector2 uv;
    Color color;
};

class UiMesh {
public:
    // Two triangles; corners in the order bottom left, top left, top right, bottom right.
    void AddQuad(const Rect& r, const Rect& uv, const Color& c);
    void AddQuad(const Vector2 (&corners)[4], const Vector2 (&uvs)[4], const Color& c);
    void Clear() { vertices.clear(); }
    std::vector<UiVertex> vertices; // triangle list
};

} // namespace engine
