/*
 * Builds small models from literal positions and index lists, then checks the half-edge structure
 * that results: merged positions, edge pairing, open edges, face normals, validation, text dumps
 * and the trip through an engine mesh. Construction does the linking, so most cases create a model
 * and only read it; SharpenEdges is the one call here that edits an existing model. Several cases
 * compare exact text, so a change to a number format or a message breaks them even when the
 * geometry is right.
 */
#include "framework/mesh/Model.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/framework/mesh/MeshFixtures.h"

namespace Pelmo::testing {
namespace {

// Leaves normals, tangents and UVs empty, which is why the vertex normals and UVs in the dump
// texts below print as zeros. The fixed name "m" also appears in the expected error and dump
// strings.
std::unique_ptr<Model> FromLists(std::vector<Vector3> p, std::vector<PrimitiveList> lists,
                                 std::vector<engine::Color32> colors = {}) {
    return std::make_unique<Model>("m", p, std::vector<Vector3>{}, std::vector<engine::Vector4>{},
                                   std::vector<Vector2>{}, colors, lists);
}

// 0.0f and -0.0f compare equal but differ in their bits, so a hash taken over raw floats would put
// equal keys into different buckets. The pair must also ignore direction, because two neighbouring
// faces run along their common edge in opposite directions.
TEST(PositionPair, KeysBothDirectionsAndSignedZerosAlike) {
    PositionPair a(Vector3(0, 0, 0), Vector3(1, 0, 0));
    PositionPair b(Vector3(1, 0, 0), Vector3(-0.0f, 0, -0.0f));
    EXPECT_EQ(a, b);
    EXPECT_EQ(PositionPairHash{}(a), PositionPairHash{}(b));
    EXPECT_EQ(PositionHash{}(Vector3(-0.0f, 0, 0)), PositionHash{}(Vector3(0, -0.0f, 0)));
    // The y component decides before z: 1 against 0 in y gives 1, although z is 0 against 5.
    EXPECT_EQ(PositionPair::Compare(Vector3(0, 1, 0), Vector3(0, 0, 5)), 1);
    EXPECT_EQ(PositionPair::Compare(Vector3(0, 0, 1), Vector3(0, 0, 1)), 0);
    EXPECT_EQ(a.ToString(), "PositionPair (0.000, 0.000, 0.000):(1.000, 0.000, 0.000)");
}

// The 24 vertices are four per side for six sides, and they collapse to 8 positions, three
// vertices to each. No edge stays open even though neighbouring sides do not share vertices, so
// pairing has to go by position and not by vertex.
TEST(Model, CubeOfSplitNormalsIsOneClosedSurface) {
    auto cube = MakeCube();
    EXPECT_EQ(cube->VertexPositions().size(), 8u);
    EXPECT_EQ(cube->vertices().size(), 24u);
    EXPECT_EQ(cube->FaceCount(), 12);
    EXPECT_TRUE(cube->openEdges().Empty());
    EXPECT_TRUE(cube->IsClosed(false));
    EXPECT_TRUE(cube->IsClosed(true));
    EXPECT_TRUE(cube->valid());
    EXPECT_NEAR(Measure(*cube).volume, 1.0, 1e-6);
    EXPECT_NEAR(cube->CalcSurfaceArea(), 6.0f, 1e-5f);
    EXPECT_GT(Measure(*MakeTetrahedron()).volume, 0.0);
}

// The first two vertices differ only in the sign of zero and must end on one record, leaving 2
// positions for 3 vertices. The record's firstVertex stays the vertex that came first, index 0.
TEST(Model, MirroredZerosShareOnePositionRecord) {
    auto m = FromLists({{0, 0, 0}, {-0.0f, 0, -0.0f}, {1, 0, 0}}, {});
    EXPECT_EQ(m->VertexPositions().size(), 2u);
    EXPECT_EQ(m->vertices()[0]->position, m->vertices()[1]->position);
    EXPECT_EQ(m->vertices()[1]->position->firstVertex, m->vertices()[0]);
    EXPECT_FALSE(m->valid()); // vertices without faces have no first edge
}

TEST(Model, SingleTriangleIsOpenButValid) {
    // The order 0, 2, 1 makes the face point up: (0,0,1) x (1,0,0) = (0,1,0). With 0, 1, 2 the
    // normal would be (0,-1,0).
    auto m = FromLists({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {PrimitiveList(PrimitiveType::Triangles, {0, 2, 1})});
    EXPECT_EQ(m->openEdges().Size(), 3u);
    EXPECT_FALSE(m->IsClosed(false));
    EXPECT_TRUE(m->valid());
    EXPECT_EQ(m->faces()[0]->normal, Vector3(0, 1, 0));
}

TEST(Model, ThirdFaceOnAnEdgeWaitsForAFourth) {
    // Four triangles fanned around the edge (0,0,0)-(0,0,1).
    std::vector<Vector3> p{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    // The first edges run 0->1, 1->0 and 0->1. The first two are opposite and pair up, which
    // leaves the third without a partner. Adding 1, 0, 5 brings another 1->0 edge, and that one
    // pairs with the waiting third edge instead of disturbing the first pair.
    std::vector<int> three{0, 1, 2, 1, 0, 3, 0, 1, 4};
    auto m = FromLists(p, {PrimitiveList(PrimitiveType::Triangles, three)});
    const HalfEdge* e0 = m->faces()[0]->firstEdge;
    const HalfEdge* e1 = m->faces()[1]->firstEdge;
    const HalfEdge* e2 = m->faces()[2]->firstEdge;
    EXPECT_EQ(e0->pair, e1);
    EXPECT_EQ(e2->pair, nullptr);
    std::vector<int> four = three;
    four.insert(four.end(), {1, 0, 5});
    auto m4 = FromLists(p, {PrimitiveList(PrimitiveType::Triangles, four)});
    EXPECT_EQ(m4->faces()[2]->firstEdge->pair, m4->faces()[3]->firstEdge);
}

TEST(Model, PolygonListsAndColoursShorterThanPositions) {
    std::vector<Vector3> p{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {-1, 0, 0.5f}};
    // In a Polygons list each face is its corner count followed by that many indices, so this
    // reads as a quad 0 1 2 3 and a triangle 0 2 4.
    auto m = FromLists(p, {PrimitiveList(PrimitiveType::Polygons, {4, 0, 1, 2, 3, 3, 0, 2, 4})},
                       {engine::Color32(255, 255, 255, 255)});
    ASSERT_EQ(m->FaceCount(), 2);
    EXPECT_EQ(m->faces()[0]->EdgeCount, 4);
    EXPECT_EQ(m->faces()[1]->EdgeCount, 3);
    EXPECT_EQ(m->faces()[1]->PrimitiveListIndex, 0);
    // One colour for five positions does not colour even vertex 0: an array of the wrong length is
    // dropped as a whole and every vertex gets the zero colour.
    for (const Vertex* v : m->vertices()) EXPECT_EQ(v->color, engine::Color32(0, 0, 0, 0));
}

// The message has to give both the place in the list and the value found there: entry 2 holds 7,
// while only 0 to 2 are valid for three vertices.
TEST(Model, IndexOutsideTheVerticesNamesTheModelAndIndex) {
    try {
        FromLists({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {PrimitiveList(PrimitiveType::Triangles, {0, 1, 7})});
        // Reached only if the constructor accepts the bad index.
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Model m: primitive list 0 index 2 = 7 is outside the 3 vertices");
    }
}

// A polygon is fanned from its first corner, so five corners give three triangles: 0 1 2, 0 2 3
// and 0 3 4. The two empty lists must come back as empty lists, since dropping them would move the
// polygon from slot 2 to slot 0. Null is passed for each vertex array that is not wanted.
TEST(Model, ToArraysFansPolygonsAndFollowsTheFaces) {
    std::vector<Vector3> p{{0, 0, 0}, {1, 0, 0}, {1.5f, 0, 1}, {0.5f, 0, 2}, {-0.5f, 0, 1}};
    auto m = FromLists(p, {PrimitiveList(PrimitiveType::Triangles), PrimitiveList(PrimitiveType::Triangles),
                           PrimitiveList(PrimitiveType::Polygons, {5, 0, 1, 2, 3, 4})});
    std::vector<Vector3> out;
    std::vector<PrimitiveList> lists;
    m->ToArrays(out, nullptr, nullptr, nullptr, nullptr, lists);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_TRUE(lists[0].indices().empty());
    EXPECT_TRUE(lists[1].indices().empty());
    EXPECT_EQ(lists[2].indices(), (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    EXPECT_EQ(out, p);
}

// The three points lie on one line, so the cross product of the sides is zero and has no
// direction. The normal must then be exactly zero rather than NaN, and Validate reports the face
// by its index.
TEST(Model, DegenerateFaceHasZeroNormalAndFailsValidation) {
    auto m = FromLists({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {PrimitiveList(PrimitiveType::Triangles, {0, 1, 2})});
    EXPECT_EQ(m->faces()[0]->normal, Vector3());
    std::string sb;
    EXPECT_FALSE(m->Validate(&sb));
    EXPECT_EQ(sb, "faces[0] is invalid.\n");
    EXPECT_FALSE(m->valid());
}

// The fourth position is used by no triangle, so its vertex has no edge to start from. The
// triangle itself is sound, hence a single line naming index 3.
TEST(Model, ValidateNamesEveryBrokenRecord) {
    auto m = FromLists({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {2.5f, 0, 0}},
                       {PrimitiveList(PrimitiveType::Triangles, {0, 2, 1})});
    std::string sb;
    EXPECT_FALSE(m->Validate(&sb));
    EXPECT_EQ(sb, "vertices[3] is invalid.\n");
    // A model with a name and nothing else does not count as valid either.
    Model empty("e");
    EXPECT_FALSE(empty.valid());
}

// A half-edge and its pair run in opposite directions, so the end of one lies at the same position
// as the beginning of the other. After sharpening, these must be different Vertex objects at both
// ends of each edge, so that each side can carry its own normal.
TEST(Model, SharpenEdgesSplitsCornersSharedAcrossEdges) {
    auto sphere = MakeSphere(3);
    sphere->SharpenEdges();
    for (const Face* f : sphere->faces()) {
        const HalfEdge* e = f->firstEdge;
        for (int i = 0; i < f->EdgeCount; ++i, e = e->next) {
            // An assertion and not an expectation, because the next lines dereference the pair.
            ASSERT_NE(e->pair, nullptr);
            EXPECT_NE(e->pair->End(), e->begin);
            EXPECT_NE(e->pair->begin, e->End());
        }
    }
    // Splitting vertices must not cost the pairing: the surface stays closed and passes
    // validation.
    EXPECT_TRUE(sphere->IsClosed(true));
    EXPECT_TRUE(sphere->Validate());
}

TEST(Model, SurfaceAreaIsTheStripSum) {
    // A trapezoid whose strip (v0,v1,v2)+(v1,v2,v3) is not its area.
    auto m =
        FromLists({{0, 0, 0}, {0, 0, 1}, {2, 0, 1}, {4, 0, 0}}, {PrimitiveList(PrimitiveType::Quads, {0, 1, 2, 3})});
    // Each strip triangle has base or height values giving area 1, so the sum is 2. The trapezoid
    // itself has parallel sides 4 and 2 at height 1, an area of 3, which is what Measure returns.
    EXPECT_FLOAT_EQ(m->CalcSurfaceArea(), 1.0f + 1.0f);
    EXPECT_NEAR(Measure(*m).area, 3.0, 1e-6);
}

TEST(Model, DumpTextForms) {
    auto m = FromLists({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {PrimitiveList(PrimitiveType::Triangles, {0, 2, 1})});
    const Face* f = m->faces()[0];
    // The normal's z prints as -0.00 because the format keeps the sign of zero. A comparison with
    // Vector3(0, 1, 0) would not notice it, but this text does.
    EXPECT_EQ(f->Dump(), "[Face:3] N=(0.00, 1.00, -0.00)\n"
                         "\t0\t(0.00, 0.00, 0.00)N:(0.00, 0.00, 0.00)\t0\n"
                         "\t1\t(0.00, 0.00, 1.00)N:(0.00, 0.00, 0.00)\t0\n"
                         "\t2\t(1.00, 0.00, 0.00)N:(0.00, 0.00, 0.00)\t0\n");
    const std::string edge = f->firstEdge->ToString();
    // rfind with start 0 only tests the beginning of the string, so the ID that follows is left
    // out of the comparison.
    EXPECT_EQ(edge.rfind("HalfEdge (0.00, 0.00, 0.00):(0.00, 0.00, 1.00) Pair: False  ID:", 0), 0u);
    // The walk starts at the edge it is called on, here the second one, so the corner (0,0,1)
    // comes first and the origin last. The IDs are compared in full because they follow from the
    // position: (1,0,0) has the same ID here and in the position section of the model dump.
    EXPECT_EQ(f->firstEdge->next->DumpPolygon(), "[Polygon]\n"
                                                 "\t(0.00000000, 0.00000000, 1.00000000) P:False ID:FE00000\n"
                                                 "\t(1.00000000, 0.00000000, 0.00000000) P:False ID:3F800000\n"
                                                 "\t(0.00000000, 0.00000000, 0.00000000) P:False ID:0\n");
    const std::string dump = m->Dump();
    EXPECT_EQ(dump.rfind("MODEL m closed=False\n\n[OpenEdges]\n\tHalfEdge (0.00, 0.00, 0.00):(0.00, 0.00, 1.00)", 0),
              0u);
    // Positions are listed in the order they were given, not in the face order 0, 2, 1.
    EXPECT_NE(dump.find("[Position]\n\t(0.00, 0.00, 0.00) ID:0\n\t(1.00, 0.00, 0.00) ID:3F800000\n"),
              std::string::npos);
    EXPECT_NE(dump.find("[Vertices]\n\t0\tP:(0.00, 0.00, 0.00)\tN:(0.00, 0.00, 0.00)\tUv:(0.00, 0.00)\tID:"),
              std::string::npos);
    EXPECT_EQ(m->DumpOpenEdges(false).rfind("[OpenEdges]\n\tHalfEdge ", 0), 0u);
    // A closed model has no open-edge section, so the faces follow the title line directly.
    EXPECT_EQ(MakeCube()->Dump().rfind("MODEL cube closed=True\n[Face:3]", 0), 0u);
}

// The 24 split vertices are written out as they are, and 12 triangles make 36 indices in one
// submesh. Reading the mesh back must merge the corners into 8 positions again and find the
// surface closed.
TEST(Model, FillMeshKeepsVerticesAndMaterialSlots) {
    auto cube = MakeCube();
    engine::Mesh mesh("cube");
    cube->FillMeshPNTT(mesh);
    EXPECT_EQ(mesh.vertexCount(), 24);
    EXPECT_EQ(mesh.subMeshCount(), 1);
    EXPECT_EQ(mesh.GetTriangles(0).size(), 36u);
    EXPECT_EQ(mesh.tangents().size(), 24u);
    Model back("back", mesh);
    EXPECT_TRUE(back.IsClosed(true));
    EXPECT_EQ(back.VertexPositions().size(), 8u);
    // The same mesh is filled again on purpose: the variant without UVs must leave none behind
    // from an earlier fill, and the next one must bring back all 24.
    cube->FillMeshPN(mesh);
    EXPECT_TRUE(mesh.uv().empty());
    cube->FillMeshPNT(mesh);
    EXPECT_EQ(mesh.uv().size(), 24u);
    EXPECT_EQ(mesh.bounds().size(), Vector3(1, 1, 1));
}

} // namespace
} // namespace Pelmo::testing
