/*
 * Checks how a mesh divides a submesh's triangles into runs and when it forgets them. Runs must
 * cover the index list from start to end without gaps or overlaps, and may carry coarser or
 * regrouped index lists that are split into parts. A refused set throws and leaves the mesh
 * without runs, and replacing the triangles or clearing the mesh discards the ones it had.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using engine::Mesh;
using engine::MeshRun;

// Two quads side by side (four triangles) over six vertices.
Mesh TwoQuads() {
    Mesh mesh("Quads");
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}});
    mesh.SetSubMeshCount(1);
    // The first six indices form the left quad and the last six the right one, so a split at index
    // 6 falls between the quads.
    mesh.SetTriangles({0, 3, 1, 3, 4, 1, 1, 4, 2, 4, 5, 2}, 0);
    return mesh;
}

TEST(MeshRunsTest, RunsMustHoldEveryTriangleOnceInOrder) {
    struct Case {
        const char* what;
        std::vector<MeshRun> runs;
        bool accepted;
    };
    // The coarse list spans both quads with two triangles and skips the middle vertices 1 and 4.
    MeshRun coarse{0, 12, {{{0, 3, 2, 3, 5, 2}, 0.0f}}};
    // Starts and lengths count indices, not triangles: {6, 6} covers indices 6 to 11. Parts are
    // given by their end offsets, so {3, 3, 6} means sizes 3, 0 and 3; ends must not decrease,
    // must fall on whole triangles and must finish at the list's length.
    const Case cases[] = {
        {"one run over all", {{0, 12, {}}}, true},
        {"two runs, the second with a coarse list", {{0, 6, {}}, {6, 6, {{{1, 4, 2}, 0.1f}}}}, true},
        {"a coarse list over the whole", {coarse}, true},
        {"none", {}, true},
        {"a gap between runs", {{0, 3, {}}, {6, 6, {}}}, false},
        {"an overlap", {{0, 9, {}}, {6, 6, {}}}, false},
        {"triangles left at the end", {{0, 6, {}}}, false},
        {"past the end", {{0, 15, {}}}, false},
        {"not whole triangles", {{0, 4, {}}, {4, 8, {}}}, false},
        {"a coarse index past the vertices", {{0, 12, {{{0, 3, 6}, 0.0f}}}}, false},
        {"the run regrouped in two parts", {{0, 12, {}, {{1, 4, 2, 4, 5, 2, 0, 3, 1, 3, 4, 1}, 0.0f, {6, 12}}}}, true},
        {"a coarse list in three parts, one empty", {{0, 12, {{{0, 3, 2, 3, 5, 2}, 0.1f, {3, 3, 6}}}}}, true},
        {"regrouped with a triangle missing", {{0, 12, {}, {{1, 4, 2, 4, 5, 2, 0, 3, 1}, 0.0f, {}}}}, false},
        {"parts that stop short of the list", {{0, 12, {{{0, 3, 2, 3, 5, 2}, 0.1f, {3}}}}}, false},
        {"parts out of order", {{0, 12, {{{0, 3, 2, 3, 5, 2}, 0.1f, {6, 3}}}}}, false},
        {"a part that splits a triangle", {{0, 12, {{{0, 3, 2, 3, 5, 2}, 0.1f, {4, 6}}}}}, false},
        {"more parts than the course paints", {{0, 12, {{{0, 3, 2, 3, 5, 2}, 0.1f, {0, 0, 3, 6}}}}}, false},
    };
    for (const Case& c : cases) {
        // A new mesh for each case, so runs accepted earlier cannot hide what a refused set leaves
        // behind.
        Mesh mesh = TwoQuads();
        if (c.accepted) {
            EXPECT_NO_THROW(mesh.SetRuns(c.runs, 0)) << c.what;
            EXPECT_EQ(mesh.GetRuns(0).size(), c.runs.size()) << c.what;
        } else {
            EXPECT_ANY_THROW(mesh.SetRuns(c.runs, 0)) << c.what;
            EXPECT_TRUE(mesh.GetRuns(0).empty()) << c.what;
        }
    }
    Mesh mesh = TwoQuads();
    // An empty set is accepted for submesh 0, so the exception here comes from the index 1, past
    // the only submesh.
    EXPECT_THROW(mesh.SetRuns({}, 1), std::out_of_range);
}

TEST(MeshRunsTest, NewTrianglesDropTheRunsAndSettingThemBumpsTheVersion) {
    Mesh mesh = TwoQuads();
    const uint64_t before = mesh.version();
    mesh.SetRuns({{0, 12, {}}}, 0);
    EXPECT_GT(mesh.version(), before);
    // The old run spans 12 indices and would reach past the new list of three.
    mesh.SetTriangles({0, 3, 1}, 0);
    EXPECT_TRUE(mesh.GetRuns(0).empty());
    mesh.SetRuns({{0, 3, {}}}, 0);
    // The submesh is rebuilt under the same index, and the run stored before the clear must not
    // come back with it.
    mesh.Clear();
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    mesh.SetSubMeshCount(1);
    EXPECT_TRUE(mesh.GetRuns(0).empty());
}

} // namespace
