// Diagnostic text of a model, written only when somebody asks for it.
#include "framework/mesh/Model.h"

namespace Pelmo {

namespace {
// Cuts the pointer hash to 32 bits for a short label, so two objects can in rare cases show the
// same one.
std::string IdentityHash(const void* p) { return FormatHex(static_cast<int32_t>(PointerHash{}(p))); }
} // namespace

std::string Model::DumpOpenEdges(bool fullCheck) const {
    std::string sb = "[OpenEdges]\n";
    if (fullCheck) {
        // Walks the edge rings themselves instead of trusting openEdges_, so it also finds
        // unpaired edges the table lacks. Counting to EdgeCount ends the walk even if the ring
        // does not lead back to firstEdge.
        for (const Face* f : faces_) {
            const HalfEdge* e = f->firstEdge;
            for (int i = 0; i < f->EdgeCount; ++i, e = e->next)
                if (!e->pair) sb += "\t" + e->ToString() + "\n";
        }
    } else {
        openEdges_.ForEach([&](const PositionPair&, HalfEdge* e) { sb += "\t" + e->ToString() + "\n"; });
    }
    return sb;
}

std::string Model::Dump() const {
    bool closed = IsClosed(true);
    std::string sb = "MODEL " + Name + " closed=" + FormatBool(closed) + "\n";
    if (!closed) sb += "\n" + DumpOpenEdges(true);
    for (const Face* f : faces_) f->Dump(sb);
    sb += "[Position]\n";
    // This ID is hashed from the coordinates, whereas PID below comes from the record's address,
    // so the two cannot be matched; equal PIDs point to vertices sharing one record.
    for (const VertexPosition* p : positionList_)
        sb += "\t" + FormatVector(p->value, 2) + " ID:" + FormatHex(DumpHash(p->value)) + "\n";
    sb += "[Vertices]\n";
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const Vertex* v = vertices_[i];
        sb += "\t" + std::to_string(i) + "\tP:" + FormatVector(v->Position(), 2) + "\tN:" + FormatVector(v->normal, 2) +
              "\tUv:" + FormatVector(v->uv, 2) + "\tID:" + IdentityHash(v) + "\tPID:" + IdentityHash(v->position) +
              "\n";
    }
    return sb;
}

} // namespace Pelmo
