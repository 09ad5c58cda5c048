// The directional main light: colour, intensity and shadows. The renderer lights with the first enabled
// light (one directional light plus the scene's ambient colour); it shines along its transform's forward.
#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace engine {

enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

class Light final : public Component {
    HP_COMPONENT(Light)
public:
    Color color = Color::white();
    float intensity = 1;
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 1; // 0 no darkening, 1 full
    float shadowBias = 0.05f; // world units along the light direction

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    static Light* main(); // the first enabled light, or nullptr
};

} // namespace engine
