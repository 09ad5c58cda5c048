// Delivery of an event to the handlers on an object (active and enabled components implementing the
// handler interface), or to the first object up the hierarchy that has one. A handler that throws is
// logged and the others still run.
#pragma once

#include <exception>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventHandlers.h"

namespace engine::ExecuteEvents {

template <class H> std::vector<H*> Handlers(const GameObject* go) {
    std::vector<H*> out;
    if (!go || !go->activeInHierarchy()) return out;
    for (auto& c : go->components())
        if (auto* h = dynamic_cast<H*>(c.get()); h && !c->isDestroying() && c->isActiveAndEnabled()) out.push_back(h);
    return out;
}

template <class H> bool CanHandle(const GameObject* go) { return !Handlers<H>(go).empty(); }

// Calls `fn` on every handler of kind H on `go`; false when there was none.
template <class H, class D> bool Execute(GameObject* go, D& data, void (H::*fn)(D&)) {
    auto handlers = Handlers<H>(go);
    for (H* h : handlers) {
        try {
            (h->*fn)(data);
        } catch (const std::exception& e) { Log::Exception(e, "UI event"); }
    }
    return !handlers.empty();
}

// The object itself or its nearest ancestor with a handler of kind H, or nullptr.
template <class H> GameObject* GetEventHandler(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (CanHandle<H>(t->gameObject())) return t->gameObject();
    return nullptr;
}

// Delivers to GetEventHandler<H>(root); returns the object that handled it, or nullptr.
template <class H, class D> GameObject* ExecuteHierarchy(GameObject* root, D& data, void (H::*fn)(D&)) {
    GameObject* target = GetEventHandler<H>(root);
    if (target) Execute<H>(target, data, fn);
    return target;
}

} // namespace engine::ExecuteEvents
