// The triangle meshes both cutters work on, built once from our generators and handed over as arrays so
// that ours and the peer cut exactly the same triangles.
#pragma once

#include <string>
#include <vector>

#include "framework/mesh/Model.h"
#include "framework/mesh/ModelGenerator.h"

namespace cutbench {

using engine::Vector2;
using engine::Vector3;

struct TriangleMesh {
    std::string name;
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<int> indices;
    int FaceCount() const { return static_cast<int>(indices.size() / 3); }
};

inline TriangleMesh Triangulate(const Pelmo::Model& model) {
    TriangleMesh m;
    m.name = model.Name;
    std::vector<Pelmo::Model::PrimitiveList> lists;
    model.ToArrays(m.positions, &m.normals, nullptr, &m.uvs, nullptr, lists);
    for (const auto& l : lists) m.indices.insert(m.indices.end(), l.indices().begin(), l.indices().end());
    return m;
}

// 0: the default body part (3 × 1 divisions, flat-shaded); 1: a limb of 512 triangles; 2..5: octahedron
// spheres of 128, 2048, 5000 and 8192 triangles.
inline TriangleMesh BenchMesh(int which) {
    using Pelmo::ModelGenerator;
    switch (which) {
    case 0: {
        auto m = ModelGenerator::GenerateCapsule("body_part", Vector3(0, 1, 0), 0.5f, 1.0f, 0.2f, 3, 1, Vector2(0, 1),
                                                 Vector2(0, 1));
        m->SharpenEdges();
        return Triangulate(*m);
    }
    case 1:
        return Triangulate(*ModelGenerator::GenerateCapsule("limb", Vector3(0, 1, 0), 0.5f, 1.0f, 0.2f, 16, 7,
                                                            Vector2(0, 1), Vector2(0, 1)));
    default: {
        static const int divisions[] = {4, 16, 25, 32};
        int n = divisions[which - 2];
        return Triangulate(*ModelGenerator::GenerateOctahedoronBasedSphere("sphere" + std::to_string(8 * n * n), 0.5f,
                                                                           n, Vector2(0, 1), Vector2(0, 1)));
    }
    }
}

inline constexpr int kBenchMeshCount = 6;

// Through the centre, tilted so that no vertex lies on it.
inline engine::Plane BenchPlane() { return engine::Plane(Vector3(0.31f, 0.9f, 0.17f), Vector3(0.01f, 0.02f, 0.003f)); }

} // namespace cutbench
