// Per-scene lighting and fog, read from the scene file's "settings":
//   "fog": true, "fogColor": [r, g, b], "fogDensity": 0.01, "ambientLight": [r, g, b],
//   "ambientGroundLight": [r, g, b] (from below; the ambient light when absent),
//   "skyColor": [r, g, b] (overhead, for cameras that clear to the sky; the fog colour when absent)
// The renderer uses the settings of the active scene, with an enabled Environment's colours over them.
// Exponential fog: visibility = exp(-density × distance); the sky meets the fog colour at the horizon.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Scene;

class RenderSettings {
public:
    // Throws ResourceError naming the scene when a value has the wrong type.
    explicit RenderSettings(Scene& scene);

    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1};
    Color ambientGroundLight{0.2f, 0.2f, 0.2f, 1};
    Color skyColor{0.5f, 0.5f, 0.5f, 1};

    // The active scene's settings (made on first use); nullptr when no scene is loaded.
    static RenderSettings* Active();
    static RenderSettings& Of(Scene& scene);
};

} // namespace engine
