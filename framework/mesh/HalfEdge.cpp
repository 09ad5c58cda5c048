/*
 * Checks one half-edge against its ring and its twin, and writes it or its whole ring as text.
 * Validate tests the edge's own links before it reads positions through them, while the two text
 * methods read at once and so need a ring whose vertices have positions.
 */
#include "framework/mesh/HalfEdge.h"

#include <cstdio>

#include "framework/mesh/KeyTypes.h"

namespace Pelmo {

namespace {
float SqrDistance(const engine::Vector3& a, const engine::Vector3& b) { return (a - b).sqrMagnitude(); }
std::string IdentityHash(const void* p) { return FormatHex(static_cast<int32_t>(PointerHash{}(p))); }
} // namespace

bool HalfEdge::Validate() const {
    if (!begin || !next || !prev || !face) return false;
    if (next->prev != this || prev->next != this) return false;
    if (!begin->position || !next->begin || !next->begin->position) return false;
    // The negated >= also rejects a NaN length, which a plain < would let pass.
    if (!(SqrDistance(BeginPosition(), EndPosition()) >= kDegenerateSqrLength)) return false;
    if (!pair) return true;
    if (pair->pair != this || pair->face == face || !pair->next) return false;
    // Twins run in opposite directions, so the twin must begin where this edge ends, within the
    // degenerate length.
    return SqrDistance(pair->BeginPosition(), EndPosition()) < kDegenerateSqrLength &&
           SqrDistance(pair->EndPosition(), BeginPosition()) < kDegenerateSqrLength;
}

std::string HalfEdge::ToString() const {
    return "HalfEdge " + FormatVector(BeginPosition(), 2) + ":" + FormatVector(EndPosition(), 2) +
           " Pair: " + FormatBool(pair != nullptr) + "  ID:" + IdentityHash(this);
}

std::string HalfEdge::DumpPolygon() const {
    std::string s = "[Polygon]\n";
    // A ring broken into a loop that never returns here still ends the dump.
    const HalfEdge* e = this;
    int steps = 0;
    do {
        s += "\t" + FormatVector(e->BeginPosition(), 8) + " P:" + FormatBool(e->pair != nullptr) +
             " ID:" + FormatHex(DumpHash(e->BeginPosition())) + "\n";
        e = e->next;
    } while (e && e != this && ++steps < 100000);
    return s;
}

} // namespace Pelmo
