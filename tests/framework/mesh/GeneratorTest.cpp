/*
 * Builds generated shapes with small parameters, so that the expected vertex, face and index
 * counts can be worked out by hand. ModelGenerator returns a Model that is checked directly, while
 * a MeshGenerator mesh is first turned into a Model where closedness or volume matters. Measure
 * sums signed volumes, so a result above zero shows that the faces wind outward.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/mesh/MeshGenerator.h"
#include "tests/framework/mesh/MeshFixtures.h"

namespace Pelmo::testing {
namespace {

TEST(ModelGenerator, CapsuleCountsAndClosedness) {
    auto m =
        ModelGenerator::GenerateCapsule("c", Vector3(0, 1, 0), 0.5f, 1.0f, 0.25f, 8, 2, Vector2(0, 1), Vector2(0, 1));
    // Two poles plus six rings of nine vertices, eight around and one for the seam: 2 + 6 * 9 =
    // 56.
    EXPECT_EQ(m->vertices().size(), 56u);
    // A fan of eight triangles at each pole and, between the six rings, five bands of eight faces.
    EXPECT_EQ(m->FaceCount(), 8 + 8 * 5 + 8);
    EXPECT_TRUE(m->IsClosed(true));
    EXPECT_TRUE(m->valid());
    EXPECT_GT(Measure(*m).volume, 0.0);
    // Poles and the texture's v range.
    EXPECT_EQ(m->vertices()[0]->Position(), Vector3(0, 0.5f, 0));
    EXPECT_EQ(m->vertices()[0]->uv, Vector2(0.5f, 1));
    EXPECT_EQ(m->vertices()[55]->uv, Vector2(0.5f, 0));
    // Rings start at index 1 and are nine vertices long, so 1 + 9 is the second ring's first
    // vertex.
    EXPECT_GT(m->vertices()[1]->uv.y, m->vertices()[1 + 9]->uv.y);
    EXPECT_LT(m->vertices()[1]->uv.y, 1.0f);
    // The seam vertex repeats the first of its ring with u = 1.
    EXPECT_EQ(m->vertices()[9]->position, m->vertices()[1]->position);
    EXPECT_EQ(m->vertices()[9]->uv.x, 1.0f);
}

TEST(ModelGenerator, OctahedronSphereJoinsItsMirroredOctants) {
    auto m = ModelGenerator::GenerateOctahedoronBasedSphere("s", 1.0f, 1, Vector2(0, 1), Vector2(0, 1));
    // Each octant keeps its own three vertices, 8 * 3 = 24, but they share the octahedron's six
    // corner positions, which lets the faces join.
    EXPECT_EQ(m->vertices().size(), 24u);
    EXPECT_EQ(m->VertexPositions().size(), 6u);
    EXPECT_EQ(m->FaceCount(), 8);
    EXPECT_TRUE(m->IsClosed(true));
    EXPECT_GT(Measure(*m).volume, 0.0);
    auto fine = MakeSphere(8);
    EXPECT_TRUE(fine->IsClosed(true));
    EXPECT_TRUE(fine->valid());
    // Division n splits each octant into n * n triangles.
    EXPECT_EQ(fine->FaceCount(), 8 * 64);
    EXPECT_EQ(ModelGenerator::GenerateOctahedoronBasedSphere("z", 1.0f, 0, Vector2(0, 1), Vector2(0, 1))->FaceCount(),
              0);
}

TEST(ModelGenerator, SameArgumentsGiveTheSameModel) {
    EXPECT_EQ(MakeCapsule()->Dump().substr(0, 4000), MakeCapsule()->Dump().substr(0, 4000));
    auto a = MakeSphere(5), b = MakeSphere(5);
    // Stops the test on a mismatch, since the loop indexes b by a's size.
    ASSERT_EQ(a->vertices().size(), b->vertices().size());
    for (size_t i = 0; i < a->vertices().size(); ++i) {
        EXPECT_EQ(a->vertices()[i]->Position(), b->vertices()[i]->Position());
        EXPECT_EQ(a->vertices()[i]->uv, b->vertices()[i]->uv);
    }
}

TEST(MeshGenerator, CylinderCapsAndSides) {
    EXPECT_EQ(MeshGenerator::GenerateCylinder("t", 1, Vector3(0, 1, 0), 3, 0)->GetTriangles(0).size(), 6u);
    auto tyre = MeshGenerator::GenerateCylinder("t", 1, Vector3(0, 1, 0), 3, 0.5f);
    // Eight triangles: one for each three-sided cap and two for each of the three sides.
    EXPECT_EQ(tyre->GetTriangles(0).size(), 24u);
    EXPECT_EQ(tyre->vertexCount(), 6);
    EXPECT_EQ(tyre->normals().size(), 6u);
    Model closed("tyre", *tyre);
    EXPECT_TRUE(closed.IsClosed(true));
    EXPECT_GT(Measure(closed).volume, 0.0);
}

TEST(MeshGenerator, CubeSphereIsClosedAtHalfUnitRadius) {
    auto mesh = MeshGenerator::GenerateCubeBasedSphere("s", {}, {}, 1);
    // Each of the six sides has its own 3 x 3 grid: 6 * 9 vertices and 6 * 4 cells of two
    // triangles, so 48 * 3 = 144 indices.
    EXPECT_EQ(mesh->vertexCount(), 54);
    EXPECT_EQ(mesh->GetTriangles(0).size(), 144u);
    for (const Vector3& p : mesh->vertices()) EXPECT_NEAR(p.magnitude(), 0.5f, 1e-6f);
    Model m("s", *MeshGenerator::GenerateCubeBasedSphere("s", {}, {}, 4));
    EXPECT_TRUE(m.IsClosed(true));
    EXPECT_GT(Measure(m).volume, 0.0);
}

TEST(MeshGenerator, FlatQuadraticCurveOffsetsAlongMinusY) {
    auto mesh =
        MeshGenerator::GenerateQuadraticCurve("c", Vector3(), engine::Quaternion::identity(), 0.0f, 4, 2, 0.125f, 64);
    // 64 steps give 2 * 64 + 1 = 129 sections of six vertices, which makes section 64 the middle
    // one.
    EXPECT_EQ(mesh->vertexCount(), 6 * 129);
    EXPECT_EQ(mesh->GetTriangles(0).size(), 36u * 64u);
    const auto& p = mesh->vertices();
    for (int s = 0; s < 129; ++s) {
        Vector3 offset = p[size_t(6 * s + 3)] - p[size_t(6 * s + 1)];
        EXPECT_NEAR(offset.x, 0, 1e-6f);
        EXPECT_NEAR(offset.y, -2, 1e-6f);
    }
    // The centre section has v = 0, the sides ±(steps × step / profile width).
    EXPECT_EQ(mesh->uv()[size_t(6 * 64)].y, 0.0f);
    // Here 64 * 0.125 = 8, and 8 / 10 gives v = -0.8 at the first section.
    EXPECT_NEAR(mesh->uv()[0].y, -64 * 0.125f / 10.0f, 1e-5f);
}

} // namespace
} // namespace Pelmo::testing
