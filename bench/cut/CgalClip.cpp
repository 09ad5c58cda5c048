// The peer: CGAL's plane clip of a closed surface mesh (clip_volume keeps the piece closed). CGAL lives in
// this one translation unit, which takes about a minute to compile.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>

#include "bench/cut/BenchMeshes.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

SurfaceMesh ToSurfaceMesh(const cutbench::TriangleMesh& m) {
    // Welded by exact position, as our model joins its seams.
    SurfaceMesh sm;
    std::map<std::tuple<float, float, float>, SurfaceMesh::Vertex_index> welded;
    std::vector<SurfaceMesh::Vertex_index> index;
    for (const auto& p : m.positions) {
        auto key = std::make_tuple(p.x == 0 ? 0.0f : p.x, p.y == 0 ? 0.0f : p.y, p.z == 0 ? 0.0f : p.z);
        auto it = welded.find(key);
        if (it == welded.end()) it = welded.emplace(key, sm.add_vertex(Kernel::Point_3(p.x, p.y, p.z))).first;
        index.push_back(it->second);
    }
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        sm.add_face(index[size_t(m.indices[i])], index[size_t(m.indices[i + 1])], index[size_t(m.indices[i + 2])]);
    return sm;
}

// Clips a copy of the bench mesh per side asked for: clip works in place, so the copy is part of the cost.
void CgalClip(benchmark::State& state, bool bothPieces) {
    const cutbench::TriangleMesh mesh = cutbench::BenchMesh(static_cast<int>(state.range(0)));
    const SurfaceMesh source = ToSurfaceMesh(mesh);
    const engine::Plane p = cutbench::BenchPlane();
    // CGAL keeps the negative side of its plane; ours is the back piece s < 0, so the planes agree.
    const Kernel::Plane_3 plane(p.normal.x, p.normal.y, p.normal.z, p.distance);
    if (!CGAL::is_closed(source)) state.SkipWithError("source mesh is not closed");
    for (auto _ : state) {
        SurfaceMesh back = source;
        PMP::clip(back, plane, CGAL::parameters::clip_volume(true));
        size_t faces = back.number_of_faces();
        if (bothPieces) {
            SurfaceMesh front = source;
            PMP::clip(front, plane.opposite(), CGAL::parameters::clip_volume(true));
            faces += front.number_of_faces();
        }
        benchmark::DoNotOptimize(faces);
    }
    state.SetLabel(mesh.name + " " + std::to_string(mesh.FaceCount()) + " faces");
}

void BM_CgalClip(benchmark::State& state) { CgalClip(state, false); }
BENCHMARK(BM_CgalClip)->DenseRange(0, cutbench::kBenchMeshCount - 1)->Unit(benchmark::kMicrosecond);

// Both closed pieces, as our cut makes them: one clip per side of the plane.
void BM_CgalClipBothPieces(benchmark::State& state) { CgalClip(state, true); }
BENCHMARK(BM_CgalClipBothPieces)->DenseRange(0, cutbench::kBenchMeshCount - 1)->Unit(benchmark::kMicrosecond);

} // namespace
