// Small closed meshes and measures shared by the model and cut tests.
#pragma once

#include <memory>
#include <vector>

#include "framework/mesh/Model.h"
#include "framework/mesh/ModelGenerator.h"

namespace Pelmo::testing {

using engine::Vector2;
using engine::Vector3;
using PrimitiveList = Model::PrimitiveList;
using PrimitiveType = Model::PrimitiveType;

// Unit cube centred at the origin as 24 vertices (4 per side, own normals) and 12 triangles.
inline std::unique_ptr<Model> MakeCube(float half = 0.5f) {
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Vector3> p, n;
    std::vector<Vector2> uv;
    std::vector<int> tri;
    for (const Vector3& nrm : normals) {
        // Two axes across the side, chosen so that (u × v) points along the normal (outward winding).
        Vector3 u = std::fabs(nrm.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        Vector3 v = Vector3::Cross(nrm, u);
        const int base = static_cast<int>(p.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& c : corners) {
            p.push_back((nrm + u * c[0] + v * c[1]) * half);
            n.push_back(nrm);
            uv.emplace_back((c[0] + 1) / 2, (c[1] + 1) / 2);
        }
        // Faces wind so that the face normal (A−P)×(B−A) points outward.
        tri.insert(tri.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    std::vector<PrimitiveList> lists{PrimitiveList(PrimitiveType::Triangles, tri)};
    return std::make_unique<Model>("cube", p, n, std::vector<engine::Vector4>{}, uv, std::vector<engine::Color32>{},
                                   lists);
}

inline std::unique_ptr<Model> MakeTetrahedron() {
    std::vector<Vector3> p{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    std::vector<int> tri{0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2};
    std::vector<PrimitiveList> lists{PrimitiveList(PrimitiveType::Triangles, tri)};
    return std::make_unique<Model>("tetra", p, std::vector<Vector3>{}, std::vector<engine::Vector4>{},
                                   std::vector<Vector2>{}, std::vector<engine::Color32>{}, lists);
}

inline std::unique_ptr<Model> MakeCapsule(int h = 12, int r = 4) {
    return ModelGenerator::GenerateCapsule("capsule", Vector3(0, 1, 0), 0.5f, 1.0f, 0.25f, h, r, Vector2(0, 1),
                                           Vector2(0, 1));
}

inline std::unique_ptr<Model> MakeSphere(int division = 6) {
    return ModelGenerator::GenerateOctahedoronBasedSphere("sphere", 0.5f, division, Vector2(0, 1), Vector2(0, 1));
}

struct Measures {
    double volume = 0; // signed, positive for outward winding
    double area = 0;   // true area of the fan triangles
};

inline Measures Measure(const Model& m) {
    std::vector<Vector3> p;
    std::vector<PrimitiveList> lists;
    m.ToArrays(p, nullptr, nullptr, nullptr, nullptr, lists);
    Measures r;
    for (const PrimitiveList& l : lists) {
        const std::vector<int>& t = l.indices();
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const Vector3 &a = p[size_t(t[i])], &b = p[size_t(t[i + 1])], &c = p[size_t(t[i + 2])];
            double ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z, cx = c.x, cy = c.y, cz = c.z;
            r.volume += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6.0;
            double ux = bx - ax, uy = by - ay, uz = bz - az, vx = cx - ax, vy = cy - ay, vz = cz - az;
            double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            r.area += std::sqrt(nx * nx + ny * ny + nz * nz) / 2.0;
        }
    }
    return r;
}

// Area of the cap faces (those on the cap primitive list index) only.
inline double CapArea(const Model& m, int capIndex) {
    double area = 0;
    for (const Face* f : m.faces()) {
        if (f->PrimitiveListIndex != capIndex) continue;
        const HalfEdge* e = f->firstEdge;
        const Vector3 v0 = e->BeginPosition();
        for (int j = 2; j < f->EdgeCount; ++j) {
            e = e->next;
            area += Vector3::Cross(e->BeginPosition() - v0, e->EndPosition() - v0).magnitude() / 2.0;
        }
    }
    return area;
}

} // namespace Pelmo::testing
