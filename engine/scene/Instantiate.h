// Copies of object trees. Author-set fields are copied; references into the copied tree are pointed at
// the copy, references outside it stay as they are; run-time fields start fresh (as constructed).
#pragma once

#include <string>
#include <unordered_map>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"

namespace engine {

// Copies `original` with its subtree. With a parent, the copy keeps the original's local placement below
// it unless `instantiateInWorldSpace`, which keeps the world pose. Without one it goes to the root of the
// active scene.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr, bool instantiateInWorldSpace = false);
GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Same, placed in `scene` at its root.
GameObject* InstantiateInScene(GameObject* original, Scene* scene);

// Copies the author-set fields of one component onto another of the same type, remapping references
// through `remap` (source object -> copy).
void CopyFields(Component& source, Component& target, const std::unordered_map<const Object*, Object*>& remap);

// The component of the copy that corresponds to `c` of the original.
template <class T> T* Instantiate(T* c, Transform* parent = nullptr, bool instantiateInWorldSpace = false) {
    GameObject* copyRoot = Instantiate(c->gameObject(), parent, instantiateInWorldSpace);
    auto comps = c->gameObject()->template GetComponents<T>();
    auto copies = copyRoot->template GetComponents<T>();
    for (size_t i = 0; i < comps.size() && i < copies.size(); ++i)
        if (comps[i] == c) return copies[i];
    return nullptr;
}

// Loaded templates are kept until this is called (tests).
void ClearTemplates();

} // namespace engine
