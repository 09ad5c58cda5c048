// Plane cut: splits the faces the plane crosses, copies the rest to their side, then closes each piece's
// holes with cap faces traced along the open edges and carved into triangles by ear clipping.
#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "framework/mesh/CutData.h"
#include "framework/mesh/Model.h"

namespace Pelmo {

using engine::Quaternion;

namespace {
constexpr int kMaxRingWalk = 9999;
constexpr int kMaxCloseRounds = 100;
constexpr int kMaxTurns = 1000;
constexpr int kMaxCarvings = 999;
} // namespace

void Model::Cut(Model& front, Model& back, const engine::Plane& plane, float onPlaneTorrelance,
                int cutFacePrimitiveListIndex, const Vector2& cutFaceUvCenter, float cutFaceUvScale) const {
    if (!plane.normal.IsFinite() || !std::isfinite(plane.distance))
        throw std::invalid_argument("Model.Cut(" + Name + "): the plane is not finite");
    if (!(onPlaneTorrelance >= 0.0f))
        throw std::invalid_argument("Model.Cut(" + Name + "): the on-plane tolerance must be zero or positive");

    CutData data(plane, onPlaneTorrelance);
    data.signedDistances.Reserve(positionList_.size() + 64);
    for (Model* piece : {&front, &back}) {
        piece->vertexDic_.Reserve(vertices_.size() / 2 + 16);
        piece->vertexPositions_.Reserve(positionList_.size() / 2 + 16);
        piece->openEdges_.Reserve(64);
    }

    for (const Face* face : faces_) {
        bool anyFront = false, anyBack = false;
        const HalfEdge* e = face->firstEdge;
        for (int i = 0; i < face->EdgeCount; ++i, e = e->next) {
            float s = data.GetSignedDistance(e);
            anyFront |= data.IsInFront(s);
            anyBack |= data.IsBehind(s);
        }
        if (anyFront && anyBack)
            CutFaceConvex(front, back, *face, data);
        else if (anyFront)
            AddCopy(front, *face, data);
        else if (anyBack)
            AddCopy(back, *face, data);
        else
            AddCopy(Vector3::Dot(plane.normal, face->normal) > 0.0f ? back : front, *face, data);
    }

    front.Close(true, data, cutFacePrimitiveListIndex, cutFaceUvCenter, cutFaceUvScale);
    back.Close(false, data, cutFacePrimitiveListIndex, cutFaceUvCenter, cutFaceUvScale);
}

void Model::AddCopy(Model& target, const Face& srcFace, CutData& data) {
    Face* face = target.CreateEmptyFace(srcFace);
    const HalfEdge* e = srcFace.firstEdge;
    for (int i = 0; i < srcFace.EdgeCount; ++i, e = e->next) target.AddVertexCopyToFace(face, e->begin);
    target.CloseFace(face);
}

void Model::CutFaceConvex(Model& front, Model& back, const Face& srcFace, CutData& data) {
    const HalfEdge* start = srcFace.firstEdge;
    int i = 0;
    for (; i < srcFace.EdgeCount; ++i, start = start->next)
        if (data.IsInFront(data.GetSignedDistance(start))) break;
    if (i == srcFace.EdgeCount) return;

    int steps = 0;
    auto step = [&steps](const HalfEdge*& e) {
        e = e->next;
        if (++steps > kMaxRingWalk) throw std::runtime_error("BAKANA");
    };
    const HalfEdge* e2 = start;
    while (!data.IsBehind(data.GetSignedDistance(e2->next))) step(e2);
    const HalfEdge* e3 = e2->next;
    while (!data.IsInFront(data.GetSignedDistance(e3->next))) step(e3);

    const float b = data.GetSignedDistance(e2), s2 = data.GetSignedDistance(e2->next);
    const float a = data.GetSignedDistance(e3), s3 = data.GetSignedDistance(e3->next);
    const Vertex* x2 = b <= data.tolerance ? nullptr : data.CreateLerpVertex(e2->begin, e2->next->begin, b / (b - s2));
    const Vertex* x3 = a >= -data.tolerance ? nullptr : data.CreateLerpVertex(e3->begin, e3->next->begin, a / (a - s3));

    Face* backFace = back.CreateEmptyFace(srcFace);
    back.AddVertexCopyToFace(backFace, x2 ? x2 : e2->begin);
    for (const HalfEdge* e = e2->next;; step(e)) {
        back.AddVertexCopyToFace(backFace, e->begin);
        if (e == e3) break;
    }
    if (x3) back.AddVertexCopyToFace(backFace, x3);
    back.CloseFace(backFace);

    Face* frontFace = front.CreateEmptyFace(srcFace);
    front.AddVertexCopyToFace(frontFace, x3 ? x3 : e3->begin);
    for (const HalfEdge* e = e3->next;; step(e)) {
        front.AddVertexCopyToFace(frontFace, e->begin);
        if (e == e2) break;
    }
    if (x2) front.AddVertexCopyToFace(frontFace, x2);
    front.CloseFace(frontFace);
}

void Model::Close(bool againstPlane, CutData& data, int primitiveListIndex, const Vector2& uvCenter, float uvScale) {
    data.cutEdges.clear();
    data.cutEdgeCursor = 0;
    data.takenCutEdges.Clear();
    data.traceCount = 0;
    for (const Face* f : faces_) {
        HalfEdge* e = f->firstEdge;
        for (int i = 0; i < f->EdgeCount; ++i, e = e->next)
            if (!e->pair) data.cutEdges.push_back(e);
    }
    for (int round = 0;; ++round) {
        while (data.cutEdgeCursor < data.cutEdges.size() && data.takenCutEdges.Find(data.cutEdges[data.cutEdgeCursor]))
            ++data.cutEdgeCursor;
        if (data.cutEdgeCursor == data.cutEdges.size()) return;
        if (round == kMaxCloseRounds) throw std::runtime_error("Infinite loop in Close()");
        AddCutFace(againstPlane, data, primitiveListIndex, uvCenter, uvScale);
    }
}

void Model::AddCutFace(bool againstPlane, CutData& data, int primitiveListIndex, const Vector2& uvCenter,
                       float uvScale) {
    if (FindCutEdgeLoop(data))
        DivideToConvex(CreateCutFace(primitiveListIndex, againstPlane, uvCenter, uvScale, data), data);
}

bool Model::FindCutEdgeLoop(CutData& data) {
    HalfEdge* const s = data.cutEdges[data.cutEdgeCursor];
    const int trace = ++data.traceCount;
    data.faceVertices.clear();
    int turns = 0;
    for (HalfEdge* e = s;;) {
        data.faceVertices.push_back(e->begin);
        data.takenCutEdges.TryEmplace(e, trace);
        HalfEdge* f = e->next;
        while (f->pair) {
            if (turns == kMaxTurns) throw std::runtime_error("Infinite loop detected.");
            ++turns;
            f = f->pair->next;
            if (f == e->next) {
                engine::Log::Error("BAKANA というか来るの?ここ");
                break;
            }
        }
        if (f == s) return true;
        // Coming back onto this trace away from its start would repeat the same lap for ever; an edge of an
        // earlier trace leads where that trace went, which this one cannot close.
        if (const int* taken = data.takenCutEdges.Find(f)) {
            if (*taken == trace) throw std::runtime_error("Infinite loop detected.");
            return false;
        }
        float d = data.GetSignedDistance(f->BeginPosition());
        if (data.IsInFront(d) || data.IsBehind(d)) return false;
        e = f;
    }
}

Face* Model::CreateCutFace(int primitiveListIndex, bool againstPlane, const Vector2& uvCenter, float uvScale,
                           CutData& data) {
    const Vector3 c = againstPlane ? -data.plane.normal : data.plane.normal;
    Face* face = CreateEmptyFace(primitiveListIndex, c);

    // Project the loop onto the cap plane: turn c onto the up axis and use x and z.
    const Quaternion r = Quaternion::FromToRotation(c, Vector3::up());
    data.projected.clear();
    Vector2 mn(engine::Mathf::MaxValue, engine::Mathf::MaxValue),
        mx(-engine::Mathf::MaxValue, -engine::Mathf::MaxValue);
    for (const Vertex* v : data.faceVertices) {
        Vector3 p = r * v->Position();
        Vector2 q(p.x, p.z);
        data.projected.push_back(q);
        mn = Vector2(std::fmin(mn.x, q.x), std::fmin(mn.y, q.y));
        mx = Vector2(std::fmax(mx.x, q.x), std::fmax(mx.y, q.y));
    }
    const Vector2 mid = (mn + mx) * 0.5f;

    // Reversed order: the cap winds opposite to the loop, which is the winding of c for this piece.
    data.faceEdges.clear();
    for (size_t i = data.faceVertices.size(); i-- > 0;) {
        Vertex* v = GetOrCreateVertexCopy(data.faceVertices[i]);
        v->normal = c;
        v->uv = uvCenter + (data.projected[i] - mid) * uvScale;
        data.faceEdges.push_back(face->AddEdge(v));
    }
    for (HalfEdge* e : data.faceEdges) ConnectEdges(e);
    return face;
}

void Model::DivideToConvex(Face* face, CutData& data) {
    for (int carvings = 0; face->EdgeCount > 3; ++carvings) {
        if (carvings == kMaxCarvings) throw std::runtime_error("Infinite loop");
        if (!CarveTriangleFrom(face, data)) return;
    }
}

bool Model::CarveTriangleFrom(Face* face, CutData& data) {
    HalfEdge* centre = face->firstEdge;
    for (int i = 0, n = face->EdgeCount; i < n; ++i, centre = centre->next)
        if (TryCarveTriangleFrom(face, centre, data)) return true;
    return false;
}

bool Model::TryCarveTriangleFrom(Face* face, HalfEdge* centre, CutData&) {
    HalfEdge* ea = centre->prev;
    HalfEdge* ec = centre->next;
    const Vector3& a = ea->BeginPosition();
    const Vector3& b = centre->BeginPosition();
    const Vector3& c = ec->BeginPosition();
    const Vector3& n = face->normal;
    if (CutData::GetCrossValue(n, a, b, c) < 0.0f) return false;
    for (const HalfEdge* p = ec->next; p != ea; p = p->next) {
        const Vector3& q = p->BeginPosition();
        if (CutData::IsInFrontOfEdge(q, a, b, n) && CutData::IsInFrontOfEdge(q, b, c, n) &&
            CutData::IsInFrontOfEdge(q, c, a, n))
            return false;
    }

    Face* t = CreateEmptyFace(face->PrimitiveListIndex, n);
    HalfEdge* ab = t->AddEdge(ea->begin);
    HalfEdge* bc = t->AddEdge(centre->begin);
    HalfEdge* ca = t->AddEdge(ec->begin);
    // A cap edge that found no twin stays open on the carved triangle, still registered as waiting.
    if (ea->pair)
        HalfEdge::ConnectFace(ab, ea->pair);
    else
        ReplaceOpenEdge(ea, ab);
    if (centre->pair)
        HalfEdge::ConnectFace(bc, centre->pair);
    else
        ReplaceOpenEdge(centre, bc);
    face->Cut(ea, ec, ca);
    return true;
}

void Model::ReplaceOpenEdge(HalfEdge* from, HalfEdge* to) {
    if (HalfEdge** slot = openEdges_.Find(PositionPair(from->BeginPosition(), from->EndPosition())))
        if (*slot == from) *slot = to;
}

} // namespace Pelmo
