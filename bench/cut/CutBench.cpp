// Our plane cut (both capped pieces) and model construction on the shared meshes.
#include <benchmark/benchmark.h>

#include "bench/cut/BenchMeshes.h"

namespace {

using namespace cutbench;

std::vector<Pelmo::Model::PrimitiveList> Lists(const TriangleMesh& m) {
    return {Pelmo::Model::PrimitiveList(Pelmo::Model::PrimitiveType::Triangles, m.indices)};
}

// Cuts model by plane over and over; the figure per face is per face of model.
void CutRepeatedly(benchmark::State& state, const Pelmo::Model& model, const engine::Plane& plane,
                   const std::string& label) {
    for (auto _ : state) {
        Pelmo::Model front("f"), back("b");
        model.Cut(front, back, plane, 0.0f, 1, Vector2(0.5f, 0.5f), 0.0f);
        benchmark::DoNotOptimize(front.FaceCount() + back.FaceCount());
    }
    state.SetLabel(label + " " + std::to_string(model.FaceCount()) + " faces");
    state.counters["ns_per_face"] = benchmark::Counter(
        double(model.FaceCount()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Cut(benchmark::State& state) {
    const TriangleMesh mesh = BenchMesh(static_cast<int>(state.range(0)));
    const Pelmo::Model src(mesh.name, mesh.positions, mesh.normals, {}, mesh.uvs, {}, Lists(mesh));
    CutRepeatedly(state, src, BenchPlane(), mesh.name);
}
BENCHMARK(BM_Cut)->DenseRange(0, kBenchMeshCount - 1)->Unit(benchmark::kMicrosecond);

// A piece cut again, as a limb already cut once is cut by the next blade: the piece's layout is the
// cut's own, not one built face by face from arrays.
void BM_CutPiece(benchmark::State& state) {
    const TriangleMesh mesh = BenchMesh(static_cast<int>(state.range(0)));
    const Pelmo::Model src(mesh.name, mesh.positions, mesh.normals, {}, mesh.uvs, {}, Lists(mesh));
    Pelmo::Model first("f"), second("b");
    src.Cut(first, second, BenchPlane(), 0.0f, 1, Vector2(0.5f, 0.5f), 0.0f);
    const Pelmo::Model& piece = first.FaceCount() >= second.FaceCount() ? first : second;
    CutRepeatedly(state, piece, engine::Plane(Vector3(-0.7f, 0.2f, 0.68f), Vector3(-0.02f, 0.05f, 0.01f)),
                  mesh.name + " piece");
}
BENCHMARK(BM_CutPiece)->DenseRange(0, kBenchMeshCount - 1)->Unit(benchmark::kMicrosecond);

void BM_ModelFromArrays(benchmark::State& state) {
    const TriangleMesh mesh = BenchMesh(static_cast<int>(state.range(0)));
    const auto lists = Lists(mesh);
    for (auto _ : state) {
        Pelmo::Model m(mesh.name, mesh.positions, mesh.normals, {}, mesh.uvs, {}, lists);
        benchmark::DoNotOptimize(m.FaceCount());
    }
    state.SetLabel(mesh.name + " " + std::to_string(mesh.FaceCount()) + " faces");
}
BENCHMARK(BM_ModelFromArrays)->DenseRange(2, kBenchMeshCount - 1)->Unit(benchmark::kMicrosecond);

} // namespace
