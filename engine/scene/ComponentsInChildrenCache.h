// A GetComponentsInChildren list kept between calls and collected again only after the scenes' structure
// changed: for lists asked for every step.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/StructureVersion.h"

namespace engine {

// The T components of `root` and below, depth first, active objects only, as GetComponentsInChildren<T>.
template <class T> class ComponentsInChildrenCache {
public:
    const std::vector<T*>& Get(const GameObject& root) {
        if (root_ != &root || version_ != StructureVersion::Current()) {
            list_ = root.GetComponentsInChildren<T>();
            root_ = &root;
            version_ = StructureVersion::Current();
        }
        return list_;
    }

private:
    const GameObject* root_ = nullptr;
    uint64_t version_ = 0;
    std::vector<T*> list_;
};

} // namespace engine
