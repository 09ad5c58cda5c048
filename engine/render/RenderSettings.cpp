#include "engine/render/RenderSettings.h"

#include "engine/core/Resources.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
Color ReadColor(const JsonValue& j) {
    const auto& a = j.asArray();
    if (a.size() != 3 && a.size() != 4) throw JsonError("expected [r, g, b] or [r, g, b, a]");
    return {static_cast<float>(a[0].asDouble()), static_cast<float>(a[1].asDouble()),
            static_cast<float>(a[2].asDouble()), a.size() == 4 ? static_cast<float>(a[3].asDouble()) : 1.0f};
}
} // namespace

RenderSettings::RenderSettings(Scene& scene) {
    const JsonValue& s = scene.settings;
    const char* key = "";
    try {
        if (auto* v = s.find(key = "fog")) fog = v->asBool();
        if (auto* v = s.find(key = "fogColor")) fogColor = ReadColor(*v);
        if (auto* v = s.find(key = "fogDensity")) fogDensity = static_cast<float>(v->asDouble());
        if (auto* v = s.find(key = "ambientLight")) ambientLight = ReadColor(*v);
        auto* ground = s.find(key = "ambientGroundLight");
        ambientGroundLight = ground ? ReadColor(*ground) : ambientLight;
        auto* sky = s.find(key = "skyColor");
        skyColor = sky ? ReadColor(*sky) : fogColor;
    } catch (const std::exception& e) {
        throw ResourceError("scene '" + scene.name() + "': settings." + key + ": " + e.what());
    }
    if (fogDensity < 0) throw ResourceError("scene '" + scene.name() + "': settings.fogDensity must not be negative");
}

RenderSettings& RenderSettings::Of(Scene& scene) { return scene.Extension<RenderSettings>(); }

RenderSettings* RenderSettings::Active() {
    Scene* s = SceneManager::GetActiveScene();
    return s ? &Of(*s) : nullptr;
}

} // namespace engine
