/*
 * Builds the four basic meshes in code. Each function fills lists of corners, uvs and triangle
 * indices, then passes them to Finish, which turns them into a Mesh with one sub-mesh and derives
 * normals and tangents. Every call makes a new mesh.
 */
#include "engine/render/Primitives.h"

namespace engine::Primitives {

namespace {
// The size has to be read before v is moved away. Positions and triangles go in before the normals
// are computed from them, and the tangents come last because they build on the rest.
MeshPtr Finish(const char* name, std::vector<Vector3> v, std::vector<Vector2> uv, std::vector<int> tris) {
    auto m = std::make_shared<Mesh>(name);
    if (v.size() > 65535) m->SetIndexFormat(IndexFormat::UInt32);
    m->SetVertices(std::move(v));
    m->SetUVs(std::move(uv));
    m->SetSubMeshCount(1);
    m->SetTriangles(std::move(tris), 0);
    m->RecalculateNormals();
    m->RecalculateTangents();
    return m;
}
} // namespace

MeshPtr Cube() {
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<int> t;
    // Each face: its normal and two in-plane axes chosen so (right, up) looks clockwise from outside.
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        // The top and bottom faces need another up axis: with y, up and n would be parallel and
        // the cross product zero.
        Vector3 up = std::fabs(n.y) > 0.5f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
        Vector3 right = Vector3::Cross(up, -n); // seen from outside (looking along -n)
        // Faces share no vertices, so each keeps a flat normal and its own uv square: 24 vertices
        // in all. The third face starts at base 8 and adds triangles 8, 9, 10 and 8, 10, 11.
        int base = static_cast<int>(v.size());
        Vector3 c = n * 0.5f;
        v.push_back(c - right * 0.5f - up * 0.5f);
        v.push_back(c - right * 0.5f + up * 0.5f);
        v.push_back(c + right * 0.5f + up * 0.5f);
        v.push_back(c + right * 0.5f - up * 0.5f);
        uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return Finish("Cube", std::move(v), std::move(uv), std::move(t));
}

MeshPtr Sphere() {
    const int seg = 24, rings = 16;
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<int> t;
    for (int r = 0; r <= rings; ++r) {
        float phi = Mathf::PI * r / rings; // from the top
        // Runs to seg inclusive: the last column repeats the first one's positions but has u = 1
        // instead of 0, so the texture closes without running backwards. That makes 17 × 25 = 425
        // vertices.
        for (int s = 0; s <= seg; ++s) {
            float theta = 2 * Mathf::PI * s / seg;
            v.emplace_back(0.5f * std::sin(phi) * std::cos(theta), 0.5f * std::cos(phi),
                           0.5f * std::sin(phi) * std::sin(theta));
            uv.emplace_back(static_cast<float>(s) / seg, 1.0f - static_cast<float>(r) / rings);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < seg; ++s) {
            // a is the cell's upper left corner seen from outside and b the one below it. For r =
            // 1, s = 2, a is 27 and b is 52, giving 27, 28, 52 and 28, 53, 52.
            int a = r * (seg + 1) + s, b = a + seg + 1;
            t.insert(t.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    return Finish("Sphere", std::move(v), std::move(uv), std::move(t));
}

MeshPtr Plane() {
    const int n = 10;
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<int> t;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            v.emplace_back(-5.0f + 10.0f * x / n, 0.0f, -5.0f + 10.0f * z / n);
            uv.emplace_back(static_cast<float>(x) / n, static_cast<float>(z) / n);
        }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // b is one row further in z. For x = 3, z = 2, a is 25 and b is 36, giving 25, 36, 37
            // and 25, 37, 26, clockwise from above.
            int a = z * (n + 1) + x, b = a + n + 1;
            t.insert(t.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    return Finish("Plane", std::move(v), std::move(uv), std::move(t));
}

MeshPtr Quad() {
    return Finish("Quad", {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}},
                  {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {0, 1, 2, 0, 2, 3});
}

} // namespace engine::Primitives
