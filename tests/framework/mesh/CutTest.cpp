#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

#include "engine/core/Log.h"
#include "framework/mesh/MeshGenerator.h"
#include "tests/framework/mesh/CutChecks.h"

namespace Pelmo::testing {
namespace {

using engine::Plane;

struct CutResult {
    std::unique_ptr<Model> front = std::make_unique<Model>("m_f");
    std::unique_ptr<Model> back = std::make_unique<Model>("m_b");
};

CutResult CutChecked(const Model& src, const Plane& plane, float tol, float uvScale = 0.0f) {
    CutResult r;
    const std::string before = Fingerprint(src);
    src.Cut(*r.front, *r.back, plane, tol, kCapIndex, Vector2(0.5f, 0.5f), uvScale);
    EXPECT_EQ(Fingerprint(src), before) << "the source changed";
    EXPECT_EQ(CheckCut(src, *r.front, *r.back, plane, tol), "");
    return r;
}

int CountFaces(const Model& m, int listIndex) {
    int n = 0;
    for (const Face* f : m.faces()) n += f->PrimitiveListIndex == listIndex;
    return n;
}

TEST(ModelCut, CubeAtMidHeightClosesBothPiecesWithEightPointCaps) {
    auto cube = MakeCube();
    CutResult r = CutChecked(*cube, Plane(Vector3(0, 1, 0), 0.0f), 0.0f);
    for (const Model* piece : {r.front.get(), r.back.get()}) {
        EXPECT_EQ(CountFaces(*piece, kCapIndex), 6) << piece->Name;
        EXPECT_EQ(CountFaces(*piece, 0), 2 + 8) << piece->Name;
        EXPECT_EQ(CapPositions(*piece).size(), 8u);
        EXPECT_NEAR(Measure(*piece).volume, 0.5, 1e-6);
    }
    // Each side triangle gives a triangle to one piece and a quad to the other.
    int quads = 0;
    for (const Face* f : r.front->faces()) quads += f->PrimitiveListIndex == 0 && f->EdgeCount == 4;
    EXPECT_EQ(quads, 4);
    for (const Face* f : r.front->faces())
        if (f->PrimitiveListIndex == kCapIndex) { EXPECT_EQ(f->normal, Vector3(0, -1, 0)); }
    for (const Face* f : r.back->faces())
        if (f->PrimitiveListIndex == kCapIndex) { EXPECT_EQ(f->normal, Vector3(0, 1, 0)); }
}

// The cube's cap runs straight through the four corners it crosses on the side diagonals. Its triangles all
// have area, so a second cut through the cap meets no face without one.
TEST(ModelCut, CapsThatRunStraightAreCarvedIntoTrianglesWithArea) {
    auto cube = MakeCube();
    CutResult r = CutChecked(*cube, Plane(Vector3(0, 1, 0), 0.0f), 0.0f);
    for (const Model* piece : {r.front.get(), r.back.get()})
        for (const Face* f : piece->faces())
            if (f->PrimitiveListIndex == kCapIndex) { EXPECT_GT(f->CalcSurfaceArea(), 1e-3f) << piece->Name; }
    // Cut again across the cap, then once more: every piece of every generation stays sound.
    std::shared_ptr<const Model> current = std::move(r.back);
    const Plane planes[] = {Plane(Vector3(1, 0.2f, 0.1f), Vector3(0.05f, 0, 0)),
                            Plane(Vector3(0.1f, 0.3f, 1), Vector3(0, 0, -0.1f))};
    int generation = 2;
    for (const Plane& plane : planes) {
        auto front = std::make_shared<Model>("f"), back = std::make_shared<Model>("b");
        current->Cut(*front, *back, plane, 0.0f, generation, Vector2(), 0.0f);
        EXPECT_EQ(CheckCut(*current, *front, *back, plane, 0.0f, generation), "") << "generation " << generation;
        current = front->FaceCount() >= back->FaceCount() ? front : back;
        ++generation;
    }
}

struct PlaneCase {
    const char* name;
    Vector3 normal;
    float distance;
    float tolerance;
    int frontFaces; // -1: any non-zero count
    int backFaces;
};

class CubePlanes : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(CubePlanes, KeepsEveryPieceClosed) {
    const PlaneCase& c = GetParam();
    auto cube = MakeCube();
    CutResult r = CutChecked(*cube, Plane(c.normal, c.distance), c.tolerance);
    auto expectCount = [](int want, const Model& m) {
        if (want < 0)
            EXPECT_GT(m.FaceCount(), 0) << m.Name;
        else
            EXPECT_EQ(m.FaceCount(), want) << m.Name;
    };
    expectCount(c.frontFaces, *r.front);
    expectCount(c.backFaces, *r.back);
}

INSTANTIATE_TEST_SUITE_P(
    ModelCut, CubePlanes,
    ::testing::Values(PlaneCase{"misses_above", {0, 1, 0}, -2.0f, 0.0f, 0, 12},
                      PlaneCase{"misses_below", {0, 1, 0}, 2.0f, 0.0f, 12, 0},
                      // The top face lies on the plane: along the normal it goes to the back piece.
                      PlaneCase{"top_face_on_plane", {0, 1, 0}, -0.5f, 0.0f, 0, 12},
                      PlaneCase{"top_face_against_normal", {0, -1, 0}, 0.5f, 0.0f, 12, 0},
                      PlaneCase{"within_tolerance_of_top", {0, 1, 0}, -0.49f, 0.02f, 0, 12},
                      PlaneCase{"just_beyond_tolerance", {0, 1, 0}, -0.49f, 0.001f, -1, -1},
                      PlaneCase{"through_four_vertices", {1, 0, -1}, 0.0f, 0.0f, -1, -1},
                      PlaneCase{"through_one_vertex", {1, 1, 1}, -0.866025f, 1e-6f, 0, 12},
                      PlaneCase{"through_an_edge", {1, 1, 0}, -0.7071068f, 1e-6f, 0, 12},
                      PlaneCase{"corner_slice", {1, 1, 1}, -0.6f, 0.0f, -1, -1},
                      PlaneCase{"diagonal_through_centre", {1, 2, 3}, 0.0f, 0.0f, -1, -1},
                      PlaneCase{"wide_tolerance", {0, 1, 0}, 0.1f, 0.05f, -1, -1}),
    [](const ::testing::TestParamInfo<PlaneCase>& info) { return std::string(info.param.name); });

TEST(ModelCut, TriangleWithOneVertexOnThePlaneMakesOneCrossing) {
    std::vector<Vector3> p{{0, 0, 0}, {1, 0, 1}, {-1, 0, 1}};
    auto m = std::make_unique<Model>("tri", p, std::vector<Vector3>{}, std::vector<engine::Vector4>{},
                                     std::vector<Vector2>{}, std::vector<engine::Color32>{},
                                     std::vector<PrimitiveList>{PrimitiveList(PrimitiveType::Triangles, {0, 2, 1})});
    Model front("f"), back("b");
    m->Cut(front, back, Plane(Vector3(1, 0, 0), 0.0f), 0.0f, 0, Vector2(), 0.0f);
    ASSERT_EQ(front.FaceCount(), 1);
    ASSERT_EQ(back.FaceCount(), 1);
    EXPECT_EQ(front.faces()[0]->EdgeCount, 3);
    EXPECT_EQ(back.faces()[0]->EdgeCount, 3);
    EXPECT_NE(front.FindVertexPosition(Vector3(0, 0, 0)), nullptr);
    EXPECT_NE(back.FindVertexPosition(Vector3(0, 0, 0)), nullptr);
    EXPECT_NE(front.FindVertexPosition(Vector3(0, 0, 1)), nullptr);
    EXPECT_NE(back.FindVertexPosition(Vector3(0, 0, 1)), nullptr);
    EXPECT_EQ(front.VertexPositions().size(), 3u);
}

TEST(ModelCut, OpenQuadGetsNoCap) {
    std::vector<Vector3> p{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    auto m = std::make_unique<Model>("quad", p, std::vector<Vector3>{}, std::vector<engine::Vector4>{},
                                     std::vector<Vector2>{}, std::vector<engine::Color32>{},
                                     std::vector<PrimitiveList>{PrimitiveList(PrimitiveType::Quads, {0, 1, 2, 3})});
    Model front("f"), back("b");
    m->Cut(front, back, Plane(Vector3(1, 0, 0), -0.5f), 0.0f, kCapIndex, Vector2(), 0.0f);
    EXPECT_EQ(front.FaceCount(), 1);
    EXPECT_EQ(back.FaceCount(), 1);
    EXPECT_EQ(front.faces()[0]->EdgeCount, 4);
    EXPECT_EQ(CountFaces(front, kCapIndex), 0);
    EXPECT_EQ(CountFaces(back, kCapIndex), 0);
}

TEST(ModelCut, CapTextureProjection) {
    auto cube = MakeCube();
    Model front("f"), back("b");
    cube->Cut(front, back, Plane(Vector3(0, 1, 0), 0.0f), 0.0f, kCapIndex, Vector2(0.25f, 0.75f), 0.0f);
    for (const Face* f : front.faces()) {
        if (f->PrimitiveListIndex != kCapIndex) continue;
        const HalfEdge* e = f->firstEdge;
        for (int i = 0; i < 3; ++i, e = e->next) {
            EXPECT_EQ(e->begin->uv, Vector2(0.25f, 0.75f));
            EXPECT_EQ(e->begin->normal, Vector3(0, -1, 0));
        }
    }
    // With scale 1 the cap of the back piece spans the cube's width around the centre.
    Model f2("f"), b2("b");
    cube->Cut(f2, b2, Plane(Vector3(0, 1, 0), 0.0f), 0.0f, kCapIndex, Vector2(0.5f, 0.5f), 1.0f);
    float umin = 9, umax = -9;
    for (const Face* f : b2.faces()) {
        if (f->PrimitiveListIndex != kCapIndex) continue;
        const HalfEdge* e = f->firstEdge;
        for (int i = 0; i < 3; ++i, e = e->next) {
            umin = std::min(umin, e->begin->uv.x);
            umax = std::max(umax, e->begin->uv.x);
        }
    }
    EXPECT_NEAR(umin, 0.0f, 1e-6f);
    EXPECT_NEAR(umax, 1.0f, 1e-6f);
}

TEST(ModelCut, ConvertedPiecesHaveTheCapMaterialSlot) {
    auto cube = MakeCube();
    Model front("f"), back("b");
    cube->Cut(front, back, Plane(Vector3(0, 1, 0), 0.0f), 0.0f, 2, Vector2(0.5f, 0.5f), 0.0f);
    engine::Mesh mesh;
    front.FillMeshPNTT(mesh);
    ASSERT_EQ(mesh.subMeshCount(), 3);
    EXPECT_TRUE(mesh.GetTriangles(1).empty());
    EXPECT_EQ(mesh.GetTriangles(2).size(), 18u);
}

TEST(ModelCut, RejectsPlanesThatAreNotFinite) {
    auto cube = MakeCube();
    Model front("f"), back("b");
    Plane nan;
    nan.normal = Vector3(std::nanf(""), 1, 0);
    EXPECT_THROW(cube->Cut(front, back, nan, 0.0f, 0, Vector2(), 0.0f), std::invalid_argument);
    Plane far(Vector3(0, 1, 0), engine::Mathf::Infinity);
    EXPECT_THROW(cube->Cut(front, back, far, 0.0f, 0, Vector2(), 0.0f), std::invalid_argument);
    EXPECT_THROW(cube->Cut(front, back, Plane(Vector3(0, 1, 0), 0.0f), -1.0f, 0, Vector2(), 0.0f),
                 std::invalid_argument);
    EXPECT_EQ(front.FaceCount() + back.FaceCount(), 0);
}

TEST(ModelCut, RejectsPiecesThatAreNotTwoEmptyModels) {
    auto cube = MakeCube();
    const Plane plane(Vector3(0, 1, 0), 0.1f);
    Model used("used"), other("other");
    cube->Cut(used, other, plane, 0.0f, kCapIndex, Vector2(), 0.0f);
    Model front("f"), back("b");
    EXPECT_THROW(cube->Cut(used, back, plane, 0.0f, kCapIndex, Vector2(), 0.0f), std::invalid_argument);
    EXPECT_THROW(cube->Cut(front, front, plane, 0.0f, kCapIndex, Vector2(), 0.0f), std::invalid_argument);
    EXPECT_EQ(front.FaceCount() + back.FaceCount(), 0);
}

// Pieces carry their twins into the next cut: a piece cut again, and its piece again, stays closed, each
// twin running back between exactly the same two positions.
TEST(ModelCut, PiecesCutAgainStayClosedWithExactTwins) {
    std::mt19937 rng(99u);
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() >> 8) / float(1u << 24); };
    for (int round = 0; round < 20; ++round) {
        std::vector<std::unique_ptr<Model>> chain;
        chain.push_back(round % 2 ? MakeSphere(6) : MakeCapsule(10, 3));
        for (int depth = 0; depth < 4; ++depth) {
            Vector3 n(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
            if (n.magnitude() < 0.1f) n = Vector3(0, 0, 1);
            const Plane plane(n, Vector3(uniform(-0.2f, 0.2f), uniform(-0.2f, 0.2f), uniform(-0.2f, 0.2f)));
            auto front = std::make_unique<Model>("f"), back = std::make_unique<Model>("b");
            chain.back()->Cut(*front, *back, plane, depth % 2 ? 1e-4f : 0.0f, kCapIndex + depth, Vector2(), 0.0f);
            SCOPED_TRACE("round " + std::to_string(round) + " depth " + std::to_string(depth));
            int badTwins = 0;
            for (const Model* piece : {front.get(), back.get()}) {
                EXPECT_TRUE(piece->IsClosed(true) && piece->IsClosed(false));
                for (const Face* f : piece->faces()) {
                    const HalfEdge* e = f->firstEdge;
                    for (int i = 0; i < f->EdgeCount; ++i, e = e->next)
                        badTwins += e->pair && (e->pair->pair != e || !(e->pair->BeginPosition() == e->EndPosition()) ||
                                                !(e->pair->EndPosition() == e->BeginPosition()));
                }
            }
            EXPECT_EQ(badTwins, 0);
            chain.push_back(std::move(front->FaceCount() >= back->FaceCount() ? front : back));
        }
    }
}

TEST(ModelCut, CrossingOfASharedEdgeIsOnePositionRecordPerPiece) {
    auto tetra = MakeTetrahedron();
    CutResult r = CutChecked(*tetra, Plane(Vector3(0, 1, 0), 0.1f), 0.0f);
    // Distinct positions on the cap are distinct records: no duplicate values by construction, and as
    // many cap corners as the plane crosses edges.
    EXPECT_EQ(CapPositions(*r.front).size(), 4u);
    EXPECT_EQ(CapPositions(*r.back).size(), 4u);
}

TEST(ModelCut, EarlierCutsOnTheThreadLeaveNoTrace) {
    // The cut keeps its tables from one cut to the next on a thread: a small cut after a large one must
    // give what the same cut gives on a fresh thread.
    auto cube = MakeCube(), sphere = MakeSphere(12);
    const Plane cubePlane(Vector3(0.3f, 1, 0.1f), Vector3(0, 0.1f, 0)), spherePlane(Vector3(1, 0.2f, 0), Vector3());
    std::string fresh[2];
    std::thread([&] {
        Model f("f"), b("b");
        cube->Cut(f, b, cubePlane, 0.0f, kCapIndex, Vector2(0.5f, 0.5f), 1.0f);
        fresh[0] = Fingerprint(f);
        fresh[1] = Fingerprint(b);
    }).join();
    for (int round = 0; round < 2; ++round) {
        Model bigFront("f"), bigBack("b");
        sphere->Cut(bigFront, bigBack, spherePlane, 0.0f, kCapIndex, Vector2(), 0.0f);
        CutResult r = CutChecked(*cube, cubePlane, 0.0f, 1.0f);
        EXPECT_EQ(Fingerprint(*r.front), fresh[0]);
        EXPECT_EQ(Fingerprint(*r.back), fresh[1]);
    }
}

TEST(ModelCut, PiecesFindTheirPositionsByValue) {
    // A piece's index of positions is made when first asked for; it must hold every record once.
    auto sphere = MakeSphere(5);
    CutResult r = CutChecked(*sphere, Plane(Vector3(0, 1, 0.2f), Vector3(0, 0.05f, 0)), 0.0f);
    for (Model* piece : {r.front.get(), r.back.get()}) {
        for (const VertexPosition* p : piece->VertexPositions()) EXPECT_EQ(piece->FindVertexPosition(p->value), p);
        const size_t records = piece->VertexPositions().size();
        Vertex* v = piece->vertices().front();
        EXPECT_EQ(piece->GetOrCreateVertexPositionCopy(v->Position(), v), v->position);
        EXPECT_EQ(piece->VertexPositions().size(), records);
    }
}

// Closed generated meshes under planes through random points of their bounds.
struct RandomSource {
    const char* name;
    std::unique_ptr<Model> (*make)();
};

TEST(ModelCut, CornerJustBeyondTheToleranceLeavesNoCapEdgeTooShort) {
    // A corner of this limb lies 5.4e-5 beyond the plane, and the crossings on its two edges fall 1e-5
    // apart: the cap edge between them would be shorter than an edge may be, so the corner counts as on
    // the plane.
    auto capsule = ModelGenerator::GenerateCapsule("limb", Vector3(0, 1, 0), 0.5f, 1.0f, 0.2f, 16, 7, Vector2(0, 1),
                                                   Vector2(0, 1));
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<PrimitiveList> lists;
    capsule->ToArrays(positions, &normals, nullptr, &uvs, nullptr, lists);
    const Model limb("limb", positions, normals, {}, uvs, {}, lists);
    Plane plane;
    plane.normal = Vector3(-0.825202167f, 0.434194803f, -0.361270338f);
    plane.distance = -0.160726488f;
    CutResult r = CutChecked(limb, plane, 0.0f);
    EXPECT_GT(r.front->FaceCount(), 0);
    EXPECT_GT(r.back->FaceCount(), 0);
}

TEST(ModelCut, CrossingBesideACornerOnThePlaneBecomesThatCorner) {
    // A box whose top is a fan around a corner 5e-6 inside one of its edges, as earlier cuts leave slivers.
    // The plane runs through that corner and crosses the edge 5e-6 from it; no corner near enough can be moved
    // onto the plane, so the crossing itself becomes the corner: no piece keeps an edge that short.
    struct Case {
        const char* name;
        Vector3 normal; // the plane through the fan's corner, either way round
    };
    for (const Case& k : {Case{"+x", {1, 0, 0}}, Case{"-x", {-1, 0, 0}}, Case{"tilted", {1, 0.3f, 0}}}) {
        SCOPED_TRACE(k.name);
        const Vector3 fan(0.4f, 2, -2 + 5e-6f);
        std::vector<Vector3> p{{-2, -2, -2}, {2, -2, -2}, {2, -2, 2}, {-2, -2, 2}, {-2, 2, -2},
                               {2, 2, -2},   {2, 2, 2},   {-2, 2, 2}, fan};
        std::vector<int> tri{0, 1, 2, 0, 2, 3, 0, 4, 5, 0, 5, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7,
                             2, 7, 3, 3, 7, 4, 3, 4, 0, 4, 8, 5, 5, 8, 6, 6, 8, 7, 7, 8, 4};
        // Wind every face outward: its normal (A−P)×(B−A) away from the box's centre.
        for (size_t t = 0; t < tri.size(); t += 3) {
            const Vector3 a = p[size_t(tri[t])], b = p[size_t(tri[t + 1])], c = p[size_t(tri[t + 2])];
            if (Vector3::Dot(Vector3::Cross(b - a, c - b), (a + b + c) / 3.0f) < 0) std::swap(tri[t + 1], tri[t + 2]);
        }
        const Model box("sliver top", p, {}, {}, {}, {}, {PrimitiveList(PrimitiveType::Triangles, tri)});
        std::string why;
        ASSERT_TRUE(box.Validate(&why)) << why;
        CutResult r = CutChecked(box, Plane(k.normal.normalized(), fan), 0.0f);
        EXPECT_GT(r.front->FaceCount(), 0);
        EXPECT_GT(r.back->FaceCount(), 0);
    }
}

TEST(ModelCut, PiecesWithoutAnIndexFindCrossingsOnTheirRecordsAsIndexedOnesDo) {
    // Far from the origin positions are coarse, so crossings often round onto a record of the piece. A
    // piece cut again looks such records up without indexing all of its positions; the pieces it gives must
    // be those of a piece whose positions were indexed first.
    auto sphere = MakeSphere(6);
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<PrimitiveList> lists;
    sphere->ToArrays(positions, &normals, nullptr, &uvs, nullptr, lists);
    const Vector3 offset(2048, -1024, 512);
    for (Vector3& p : positions) p += offset;
    const Model far("far", positions, normals, {}, uvs, {}, lists);
    const Plane first(Vector3(0.2f, 1, 0.1f), offset);

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    int coinciding = 0;
    for (int i = 0; i < 150; ++i) {
        Model plainFront("p_f"), plainBack("p_b"), indexedFront("i_f"), indexedBack("i_b");
        far.Cut(plainFront, plainBack, first, 0.0f, kCapIndex, Vector2(0.5f, 0.5f), 0.0f);
        far.Cut(indexedFront, indexedBack, first, 0.0f, kCapIndex, Vector2(0.5f, 0.5f), 0.0f);
        ASSERT_FALSE(plainBack.positionsIndexed()) << "the first cut already found a record at a crossing";
        indexedBack.FindVertexPosition(offset);
        const Plane again(Vector3(unit(rng), unit(rng), unit(rng)),
                          offset + Vector3(unit(rng), unit(rng), unit(rng)) * 0.3f);
        CutResult plain, indexed;
        plainBack.Cut(*plain.front, *plain.back, again, 0.0f, kCapIndex, Vector2(0.5f, 0.5f), 0.0f);
        indexedBack.Cut(*indexed.front, *indexed.back, again, 0.0f, kCapIndex, Vector2(0.5f, 0.5f), 0.0f);
        EXPECT_EQ(Fingerprint(*plain.front), Fingerprint(*indexed.front)) << "plane " << i;
        EXPECT_EQ(Fingerprint(*plain.back), Fingerprint(*indexed.back)) << "plane " << i;
        // A crossing on a record makes the cut match every edge by position, which leaves the pieces indexed.
        coinciding += indexed.front->positionsIndexed();
    }
    EXPECT_GT(coinciding, 0) << "no crossing fell on a record: the case is not exercised";
}

std::unique_ptr<Model> CubeSphere() {
    engine::MeshPtr mesh = MeshGenerator::GenerateCubeBasedSphere("cs", {}, {}, 3);
    return std::make_unique<Model>("cubesphere", *mesh);
}

TEST(ModelCut, RandomPlanesKeepPiecesClosedAndConserveVolume) {
    const RandomSource sources[] = {
        {"cube", [] { return MakeCube(); }},       {"tetra", [] { return MakeTetrahedron(); }},
        {"capsule", [] { return MakeCapsule(); }}, {"capsule_coarse", [] { return MakeCapsule(5, 1); }},
        {"sphere", [] { return MakeSphere(); }},   {"cubesphere", CubeSphere},
    };
    std::mt19937 rng(20240611u);
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() >> 8) / float(1u << 24); };
    int cut = 0;
    for (const RandomSource& s : sources) {
        auto src = s.make();
        ASSERT_TRUE(src->IsClosed(true)) << s.name;
        for (int i = 0; i < 60; ++i) {
            Vector3 n(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
            if (n.magnitude() < 0.1f) continue;
            Vector3 through(uniform(-0.5f, 0.5f), uniform(-0.5f, 0.5f), uniform(-0.5f, 0.5f));
            const float tol = (i % 3 == 0) ? 0.0f : (i % 3 == 1 ? 1e-4f : 1e-2f);
            Plane plane(n, through);
            SCOPED_TRACE(std::string(s.name) + " case " + std::to_string(i));
            CutResult r = CutChecked(*src, plane, tol);
            cut += r.front->FaceCount() > 0 && r.back->FaceCount() > 0;
        }
    }
    EXPECT_GT(cut, 200);
}

} // namespace
} // namespace Pelmo::testing
