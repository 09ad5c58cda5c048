/*
 * Tracks the enabled lights in the order they were enabled, so that the renderer can ask for the
 * main one.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/scene/ComponentRegistry.h"

namespace engine {
HP_REGISTER_COMPONENT(Light);

namespace {
std::vector<Light*>& Registry() {
    static std::vector<Light*> lights;
    return lights;
}
} // namespace

void Light::Fields(FieldVisitor& v) {
    Field(v, "color", color);
    Field(v, "intensity", intensity);
    Field(v, "shadows", shadows);
    Field(v, "shadowStrength", shadowStrength);
    Field(v, "shadowBias", shadowBias);
}

void Light::OnEnable() { Registry().push_back(this); }
// When the front light goes, the next oldest becomes main; enabling it again puts it at the back.
void Light::OnDisable() { std::erase(Registry(), this); }
Light* Light::main() { return Registry().empty() ? nullptr : Registry().front(); }

} // namespace engine
