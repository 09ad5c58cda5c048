// The look of the world around a level: sky, fog colour and ambient light. A level carries one so that each
// group of courses has its own colours; while one is enabled it stands in for those values of the scene's
// settings (the last one enabled wins). Whether there is fog, and how dense, stays with the scene.
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class Environment final : public Component {
    HP_COMPONENT(Environment)
public:
    Color skyColor{0.35f, 0.55f, 0.85f, 1};          // overhead; the sky runs down to the fog colour at the horizon
    Color fogColor{0.72f, 0.82f, 0.93f, 1};          // also the sky at the horizon
    Color ambientLight{0.45f, 0.5f, 0.6f, 1};        // from above
    Color ambientGroundLight{0.3f, 0.28f, 0.26f, 1}; // from below

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    static Environment* active(); // the last enabled one, or nullptr
};

} // namespace engine
