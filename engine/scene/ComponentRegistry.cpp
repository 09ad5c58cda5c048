/*
 * Maps type names to factory functions. Registering a name again replaces its factory.
 */
#include "engine/scene/ComponentRegistry.h"

#include <algorithm>
#include <unordered_map>

namespace engine::ComponentRegistry {
namespace {
std::unordered_map<std::string, Factory>& Map() {
    // Built on first call, so registrations that run during static initialisation in other files
    // find a ready map whatever their order.
    static std::unordered_map<std::string, Factory> map;
    return map;
}
} // namespace

bool Register(const char* typeName, Factory factory) {
    Map()[typeName] = factory;
    return true;
}

std::unique_ptr<Component> Create(const std::string& typeName) {
    auto it = Map().find(typeName);
    return it == Map().end() ? nullptr : it->second();
}

bool Has(const std::string& typeName) { return Map().count(typeName) != 0; }

std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Map()) out.push_back(k);
    // The map's iteration order is unspecified; sorting makes the result stable.
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace engine::ComponentRegistry
