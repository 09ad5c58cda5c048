// The components the engine drives itself (scene roots and a few service windows), in the order they
// were marked.
#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace engine {
class Component;

namespace DrivenComponents {
void Add(Component* c);
// Live, engine-driven components; destroyed ones are dropped.
std::vector<Component*> Snapshot();
void Clear();
} // namespace DrivenComponents
} // namespace engine
