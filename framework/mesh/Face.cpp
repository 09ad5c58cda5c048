/*
 * Builds, measures and shortens a polygon's ring of half-edges. AddEdge grows the ring and Cut
 * shrinks it, both keeping EdgeCount in step, because the other walks are bounded by that count.
 */
#include "framework/mesh/Face.h"

#include "framework/mesh/KeyTypes.h"
#include "framework/mesh/Model.h"

namespace Pelmo {

using engine::Vector3;

HalfEdge* Face::AddEdge(Vertex* v) {
    HalfEdge* e = owner->NewHalfEdge();
    e->face = this;
    e->begin = v;
    v->firstEdge = e;
    // A lone edge links to itself, so the next call finds the last edge through firstEdge->prev.
    if (!firstEdge) {
        firstEdge = e;
        e->next = e;
        e->prev = e;
    } else {
        HalfEdge* last = firstEdge->prev;
        HalfEdge::Link(last, e);
        HalfEdge::Link(e, firstEdge);
    }
    ++EdgeCount;
    return e;
}

// Uses only the corner at firstEdge and its two neighbours, so that corner must turn with the face
// and not be straight.
void Face::CalcNormal() {
    if (!firstEdge) {
        normal = Vector3();
        return;
    }
    const Vector3& p = firstEdge->prev->BeginPosition();
    const Vector3& a = firstEdge->BeginPosition();
    const Vector3& b = firstEdge->EndPosition();
    normal = Vector3::Cross(a - p, b - a).normalized();
}

bool Face::Validate() const {
    // The negated comparison also refuses a NaN normal.
    if (!(normal.sqrMagnitude() > 0.0f) || EdgeCount <= 2 || !firstEdge) return false;
    const HalfEdge* e = firstEdge;
    for (int i = 0; i < EdgeCount; ++i) {
        if (!e || !e->Validate()) return false;
        e = e->next;
    }
    return e == firstEdge;
}

float Face::CalcSurfaceArea() const {
    if (!firstEdge || EdgeCount < 3) return 0.0f;
    float area = 0.0f;
    const HalfEdge* e = firstEdge;
    Vector3 v0 = e->BeginPosition();
    Vector3 v1 = e->EndPosition();
    // Now the edge that begins at the third corner. A unit square takes two rounds, 0.5 + 0.5 = 1.
    e = e->next->next;
    for (int i = 2; i < EdgeCount; ++i, e = e->next) {
        Vector3 v2 = e->BeginPosition();
        area += Vector3::Cross(v1 - v0, v2 - v1).magnitude() * 0.5f;
        v0 = v1;
        v1 = v2;
    }
    return area;
}

void Face::Dump(std::string& sb) const {
    sb += "[Face:" + std::to_string(EdgeCount) + "] N=" + FormatVector(normal, 2) + "\n";
    const HalfEdge* e = firstEdge;
    for (int i = 0; e && i < EdgeCount; ++i, e = e->next) {
        sb += "\t" + std::to_string(i) + "\t" + FormatVector(e->BeginPosition(), 2) +
              "N:" + FormatVector(e->begin->normal, 2) + "\t" + std::to_string(PrimitiveListIndex) + "\n";
    }
}

std::string Face::Dump() const {
    std::string sb;
    Dump(sb);
    return sb;
}

// In a ring e0 to e3, cutting from e0 to e2 drops e1: EdgeCount goes from 4 to 3.
void Face::Cut(HalfEdge* removedBegin, HalfEdge* removedEnd, HalfEdge* pairOfNewEdge) {
    int removed = 0;
    // Counted before Link, which overwrites the next pointer this walk starts from.
    for (HalfEdge* e = removedBegin->next; e != removedEnd && removed < EdgeCount; e = e->next) ++removed;
    EdgeCount -= removed;
    HalfEdge::Link(removedBegin, removedEnd);
    HalfEdge::ConnectFace(removedBegin, pairOfNewEdge);
    // The old firstEdge may be among the dropped edges.
    firstEdge = removedBegin;
}

} // namespace Pelmo
