// Who owns a collider: the nearest component of the wanted kind on the collider's object or above it.
// Body parts, obstacles and the level rules all ask this one question of what they touched.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

template <class T> T* GetOwner(const engine::GameObject* node) {
    return node ? node->GetComponentInParent<T>() : nullptr;
}

template <class T> T* GetOwner(const engine::Component* c) { return c ? GetOwner<T>(c->gameObject()) : nullptr; }
