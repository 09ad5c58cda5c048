// The ear test of cap carving.
#include <gtest/gtest.h>

#include "framework/mesh/EarRing.h"
#include "framework/mesh/Vertex.h"
#include "framework/mesh/VertexPosition.h"

namespace Pelmo::testing {
namespace {

using engine::Vector3;

// A cap ring that passes one point twice, as where a cut runs through a point at which two parts of a piece
// touch: the corner between the two visits is no ear, for its triangle's third side would have no length.
TEST(EarRing, ACornerWhoseNeighboursMeetIsNoEar) {
    const std::vector<Vector3> points{{0, 0, 0}, {1, 0, 1}, {0, 0, 0}, {-1, 0, 1}, {-1, 0, -0.5f}};
    std::vector<VertexPosition> positions(points.size());
    std::vector<Vertex> vertices(points.size());
    std::vector<HalfEdge> edges(points.size());
    std::vector<HalfEdge*> ring;
    for (size_t i = 0; i < points.size(); ++i) {
        positions[i].value = points[i];
        vertices[i].position = &positions[i];
        edges[i].begin = &vertices[i];
        ring.push_back(&edges[i]);
    }
    EarRing ears;
    ears.Reset(ring);
    // The lobe (0, 3, 4) turns one way or the other about y; take the normal it turns with.
    const Vector3 up(0, 1, 0);
    const Vector3 normal = EarRing::GetCrossValue(up, points[2], points[3], points[4]) > 0 ? up : -up;
    EXPECT_FALSE(ears.IsEar(1, normal, 0.0f));
}

} // namespace
} // namespace Pelmo::testing
