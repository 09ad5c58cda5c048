/*
 * Tracks enabled environments in enabling order, so that disabling the newest hands the look back
 * to the one enabled before it.
 */
#include "engine/render/Environment.h"

#include <algorithm>
#include <vector>

#include "engine/scene/ComponentRegistry.h"

namespace engine {
HP_REGISTER_COMPONENT(Environment);

namespace {
std::vector<Environment*>& Registry() {
    static std::vector<Environment*> environments;
    return environments;
}
} // namespace

void Environment::Fields(FieldVisitor& v) {
    Field(v, "skyColor", skyColor);
    Field(v, "fogColor", fogColor);
    Field(v, "ambientLight", ambientLight);
    Field(v, "ambientGroundLight", ambientGroundLight);
}

void Environment::OnEnable() { Registry().push_back(this); }
// Erases by pointer wherever it stands, so environments may be disabled in any order.
void Environment::OnDisable() { std::erase(Registry(), this); }
Environment* Environment::active() { return Registry().empty() ? nullptr : Registry().back(); }

} // namespace engine
