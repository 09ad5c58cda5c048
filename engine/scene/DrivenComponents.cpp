/*
 * Keeps handles to engine-driven components in marking order. Clearing a component's flag removes
 * nothing at once; the next Snapshot prunes it.
 */
#include "engine/scene/DrivenComponents.h"

#include "engine/scene/Component.h"

namespace engine::DrivenComponents {
namespace {
std::vector<Handle<Component>>& List() {
    static std::vector<Handle<Component>> list;
    return list;
}
} // namespace

void Add(Component* c) { List().emplace_back(c); }

std::vector<Component*> Snapshot() {
    auto& list = List();
    std::erase_if(list, [](const Handle<Component>& h) { return !h || !h->engineDriven(); });
    // The result is a separate vector, so Add can grow the list while a caller walks it.
    std::vector<Component*> out;
    out.reserve(list.size());
    for (auto& h : list) out.push_back(h.get());
    return out;
}

void Clear() { List().clear(); }
} // namespace engine::DrivenComponents
