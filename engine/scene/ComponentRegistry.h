// Component types by name, so templates can create them. Register each type once in its .cpp with
// HP_REGISTER_COMPONENT(Type).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

namespace ComponentRegistry {
using Factory = std::unique_ptr<Component> (*)();
bool Register(const char* typeName, Factory factory);
// nullptr for an unknown name.
std::unique_ptr<Component> Create(const std::string& typeName);
bool Has(const std::string& typeName);
std::vector<std::string> Names();
} // namespace ComponentRegistry

} // namespace engine

#define HP_REGISTER_COMPONENT(Type)                                                                                    \
    [[maybe_unused]] static const bool hp_registered_##Type = ::engine::ComponentRegistry::Register(                   \
        Type::kTypeName, []() -> std::unique_ptr<::engine::Component> { return std::make_unique<Type>(); })
