// The properties every cut must keep, checked on one source, plane and pair of pieces.
#pragma once

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "tests/framework/mesh/MeshFixtures.h"

namespace Pelmo::testing {

inline constexpr int kCapIndex = 1;

// A fingerprint of everything a cut could disturb in its source.
inline std::string Fingerprint(const Model& m) {
    std::vector<Vector3> p, n;
    std::vector<engine::Vector4> t;
    std::vector<Vector2> uv;
    std::vector<PrimitiveList> lists;
    m.ToArrays(p, &n, &t, &uv, nullptr, lists);
    std::ostringstream s;
    s.precision(9);
    for (size_t i = 0; i < p.size(); ++i) s << p[i].x << p[i].y << p[i].z << n[i].x << uv[i].y << ';';
    for (auto& l : lists)
        for (int i : l.indices()) s << i << ',';
    s << m.IsClosed(false) << m.IsClosed(true) << m.openEdges().Size() << m.VertexPositions().size();
    return s.str();
}

using BitPosition = std::tuple<uint32_t, uint32_t, uint32_t>;
inline BitPosition Bits(const Vector3& v) { return {CoordinateBits(v.x), CoordinateBits(v.y), CoordinateBits(v.z)}; }

inline std::set<BitPosition> CapPositions(const Model& m, int capIndex = kCapIndex) {
    std::set<BitPosition> out;
    for (const Face* f : m.faces()) {
        if (f->PrimitiveListIndex != capIndex) continue;
        const HalfEdge* e = f->firstEdge;
        for (int i = 0; i < f->EdgeCount; ++i, e = e->next) out.insert(Bits(e->BeginPosition()));
    }
    return out;
}

// Empty when the pieces are sound; otherwise what went wrong. The cut's own caps are those in capIndex.
inline std::string CheckCut(const Model& src, const Model& front, const Model& back, const engine::Plane& plane,
                            float tol, int capIndex = kCapIndex) {
    std::ostringstream err;
    const Measures s = Measure(src), f = Measure(front), b = Measure(back);
    for (const Model* piece : {&front, &back}) {
        if (piece->FaceCount() == 0) continue;
        std::string why;
        if (!piece->IsClosed(true) || !piece->IsClosed(false)) err << piece->Name << " is not closed; ";
        if (!piece->Validate(&why)) err << piece->Name << " is invalid: " << why << "; ";
        const float slack = 1e-5f;
        for (const Vertex* v : piece->vertices()) {
            float d = plane.GetDistanceToPoint(v->Position());
            if (piece == &front ? d < -tol - slack : d > tol + slack) {
                err << piece->Name << " has a vertex on the wrong side (" << d << "); ";
                break;
            }
        }
    }
    // Points within the tolerance count as on the plane and join both pieces, which moves the pieces'
    // surfaces by up to the tolerance: the sums hold to 1e-4 plus that much.
    const double moved = 2.0 * tol * s.area;
    const double scale = std::max(std::fabs(s.volume), 1e-9);
    if (std::fabs(f.volume + b.volume - s.volume) > 1e-4 * scale + moved)
        err << "volumes " << f.volume << " + " << b.volume << " != " << s.volume << "; ";
    const double capF = CapArea(front, capIndex), capB = CapArea(back, capIndex);
    if (std::fabs(capF - capB) > 1e-4 * std::max(capF, 1e-3) + moved)
        err << "cap areas differ: " << capF << " vs " << capB << "; ";
    if (std::fabs(f.area + b.area - (s.area + capF + capB)) > 1e-4 * s.area + 2 * moved)
        err << "areas " << f.area << " + " << b.area << " != " << s.area << " + caps " << capF + capB << "; ";
    if (front.FaceCount() > 0 && back.FaceCount() > 0 && CapPositions(front, capIndex) != CapPositions(back, capIndex))
        err << "the cap borders differ; ";
    return err.str();
}

} // namespace Pelmo::testing
