// A canvas turned into triangles: its graphics in hierarchy order (depth first, children in order), each
// tinted by its colour, selection tint and canvas-group alpha, batched while texture and material stay
// the same. The render device draws the batches in order; the null device keeps them for inspection.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/ui/UiMesh.h"

namespace engine {

class Canvas;
class Graphic;

struct UiBatch {
    std::shared_ptr<Texture> texture; // never null (white when the graphic has none)
    MaterialPtr material;             // nullptr: the UI shader
    size_t firstVertex = 0;
    size_t vertexCount = 0;
};

struct UiDrawList {
    Vector2 targetSize;
    std::vector<UiVertex> vertices;
    std::vector<UiBatch> batches;

    static UiDrawList Build(Canvas& canvas);
    // Active, enabled graphics under the canvas, in draw order.
    static std::vector<Graphic*> GraphicsInDrawOrder(Canvas& canvas);
};

} // namespace engine
