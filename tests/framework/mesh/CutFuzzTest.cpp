// Long run of the cut properties over many random planes and meshes; not part of the unit run.
// Run: framework_tests --gtest_also_run_disabled_tests --gtest_filter='DISABLED_CutFuzz*'
// (HP_CUT_FUZZ_CASES sets the number of cases, 100000 by default).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "framework/mesh/MeshGenerator.h"
#include "framework/mesh/ModelGenerator.h"
#include "tests/framework/mesh/CutChecks.h"

namespace Pelmo::testing {
namespace {

TEST(DISABLED_CutFuzz, RandomPlanesOnClosedMeshes) {
    const char* env = std::getenv("HP_CUT_FUZZ_CASES");
    const long cases = env ? std::atol(env) : 100000;
    std::vector<std::unique_ptr<Model>> sources;
    sources.push_back(MakeCube());
    sources.push_back(MakeTetrahedron());
    sources.push_back(MakeCapsule(3, 1));
    sources.push_back(MakeCapsule(8, 2));
    sources.push_back(MakeCapsule(16, 7));
    sources.push_back(MakeSphere(1));
    sources.push_back(MakeSphere(4));
    sources.push_back(MakeSphere(9));
    sources.push_back(std::make_unique<Model>("cubesphere", *MeshGenerator::GenerateCubeBasedSphere("cs", {}, {}, 2)));
    // As the game builds them from meshes: triangles from arrays.
    for (auto* shape : {sources[4].get(), sources[7].get()}) {
        std::vector<Vector3> p, n;
        std::vector<Vector2> uv;
        std::vector<PrimitiveList> lists;
        shape->ToArrays(p, &n, nullptr, &uv, nullptr, lists);
        sources.push_back(std::make_unique<Model>(shape->Name + "_arrays", p, n, std::vector<engine::Vector4>{}, uv,
                                                  std::vector<engine::Color32>{}, lists));
    }
    std::vector<std::string> before;
    for (auto& s : sources) before.push_back(Fingerprint(*s));

    std::mt19937 rng(7u);
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() >> 8) / float(1u << 24); };
    long failures = 0, twoPieces = 0;
    for (long i = 0; i < cases; ++i) {
        const Model& src = *sources[size_t(i) % sources.size()];
        Vector3 n(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        // A share of axis-aligned planes through grid values hits vertices, edges and faces exactly.
        if (i % 4 == 0) n = Vector3(float(int(rng() % 3) - 1), float(int(rng() % 3) - 1), float(int(rng() % 3) - 1));
        if (n.magnitude() < 0.1f) n = Vector3(0, 1, 0);
        Vector3 through(uniform(-0.6f, 0.6f), uniform(-0.6f, 0.6f), uniform(-0.6f, 0.6f));
        if (i % 4 == 0) through = Vector3(float(int(rng() % 5) - 2) * 0.25f, float(int(rng() % 5) - 2) * 0.25f, 0);
        const float tols[] = {0.0f, 1e-6f, 1e-4f, 1e-3f};
        const float tol = tols[rng() % 4];
        const engine::Plane plane(n, through);
        Model front("f"), back("b");
        std::string err;
        try {
            src.Cut(front, back, plane, tol, kCapIndex, Vector2(0.5f, 0.5f), 1.0f);
            err = CheckCut(src, front, back, plane, tol);
        } catch (const std::exception& e) { err = std::string("threw ") + e.what(); }
        twoPieces += front.FaceCount() > 0 && back.FaceCount() > 0;
        if (!err.empty() && ++failures <= 10)
            ADD_FAILURE() << "case " << i << " " << src.Name << " n=" << FormatVector(plane.normal, 7)
                          << " d=" << plane.distance << " tol=" << tol << ": " << err;
    }
    for (size_t k = 0; k < sources.size(); ++k) EXPECT_EQ(Fingerprint(*sources[k]), before[k]);
    EXPECT_EQ(failures, 0);
    std::printf("%ld cases, %ld cut into two pieces, %ld failures\n", cases, twoPieces, failures);
}

} // namespace
} // namespace Pelmo::testing

namespace Pelmo::testing {
namespace {

// Pieces of pieces: three generations of random planes through what is left, as blades cut a ball or a
// limb again and again, over the launched balls' spheres and the limbs' capsules (also rebuilt from arrays,
// as the game rebuilds a piece from its mesh). Every piece of every generation must be a valid closed solid.
TEST(DISABLED_CutFuzz, ThreeGenerationsOfPiecesStayValidClosedSolids) {
    const char* env = std::getenv("HP_CUT_FUZZ_CASES");
    const long cases = env ? std::atol(env) : 20000;
    std::vector<std::unique_ptr<Model>> sources;
    for (int division : {2, 3, 4, 6})
        sources.push_back(ModelGenerator::GenerateOctahedoronBasedSphere("ball", 0.45f, division, {0, 1}, {0, 1}));
    sources.push_back(MakeCapsule(8, 2));
    sources.push_back(MakeCapsule(3, 1));
    {
        std::vector<Vector3> p, n;
        std::vector<Vector2> uv;
        std::vector<PrimitiveList> lists;
        sources[2]->ToArrays(p, &n, nullptr, &uv, nullptr, lists);
        sources.push_back(std::make_unique<Model>("ball_arrays", p, n, std::vector<engine::Vector4>{}, uv,
                                                  std::vector<engine::Color32>{}, lists));
    }
    std::mt19937 rng(11u);
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() >> 8) / float(1u << 24); };
    long failures = 0, pieces = 0;
    for (long i = 0; i < cases; ++i) {
        std::shared_ptr<const Model> current(sources[size_t(i) % sources.size()].get(), [](const Model*) {});
        for (int generation = 1; generation <= 3; ++generation) {
            // A plane through a point near the middle of what is left.
            Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
            for (const Vertex* v : current->vertices()) {
                lo = Vector3::Min(lo, v->Position());
                hi = Vector3::Max(hi, v->Position());
            }
            const Vector3 mid = (lo + hi) * 0.5f, half = (hi - lo) * 0.35f;
            Vector3 n(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
            if (n.magnitude() < 0.1f) n = Vector3(0, 1, 0);
            const Vector3 through(mid.x + uniform(-1, 1) * half.x, mid.y + uniform(-1, 1) * half.y,
                                  mid.z + uniform(-1, 1) * half.z);
            const engine::Plane plane(n, through);
            auto front = std::make_shared<Model>("f"), back = std::make_shared<Model>("b");
            std::string err;
            try {
                // Each generation's caps in a list of their own, so that each cut's caps can be checked.
                current->Cut(*front, *back, plane, 0, generation, Vector2(0.5f, 0.5f), 0);
                err = CheckCut(*current, *front, *back, plane, 0, generation);
            } catch (const std::exception& e) { err = std::string("threw ") + e.what(); }
            if (!err.empty()) {
                if (++failures <= 10)
                    ADD_FAILURE() << "case " << i << " generation " << generation << " " << current->Name
                                  << " n=" << FormatVector(plane.normal, 7) << " d=" << plane.distance << ": " << err;
                break;
            }
            pieces += (front->FaceCount() > 0) + (back->FaceCount() > 0);
            // Go on with one of the pieces, as a blade meets one of them again.
            const bool takeFront = back->FaceCount() == 0 || (front->FaceCount() > 0 && (rng() & 1));
            current = takeFront ? front : back;
            if (current->FaceCount() == 0) break;
        }
    }
    EXPECT_EQ(failures, 0);
    std::printf("%ld chains of three cuts, %ld pieces, %ld failures\n", cases, pieces, failures);
}

} // namespace
} // namespace Pelmo::testing
