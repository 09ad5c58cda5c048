/*
 * Reads a scene's fog, ambient and sky settings from its JSON. The constructor looks up each key
 * in turn, keeps the field's default where most are missing, and turns a bad value into a
 * ResourceError. Active() gives the render pipeline the active scene's settings, or nullptr when
 * no scene is active.
 */
#include "engine/render/RenderSettings.h"

#include <cmath>

#include "engine/core/Resources.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
// Three numbers give an opaque colour: [0.5, 0.6, 0.7] gets alpha 1.
Color ReadColor(const JsonValue& j) {
    const auto& a = j.asArray();
    if (a.size() != 3 && a.size() != 4) throw JsonError("expected [r, g, b] or [r, g, b, a]");
    return {static_cast<float>(a[0].asDouble()), static_cast<float>(a[1].asDouble()),
            static_cast<float>(a[2].asDouble()), a.size() == 4 ? static_cast<float>(a[3].asDouble()) : 1.0f};
}
} // namespace

RenderSettings::RenderSettings(Scene& scene) {
    const JsonValue& s = scene.settings;
    // fail reads key and v by reference, so each lookup sets both before its value is converted.
    const char* key = "";
    const JsonValue* v = nullptr;
    // The scene's file and the line of the value, so the author finds it.
    auto fail = [&](const std::string& what) {
        const std::string file =
            Resources::FindFile(scene.name(), {".json", ""}).value_or("scene '" + scene.name() + "'");
        const std::string line = v && v->line() > 0 ? ":" + std::to_string(v->line()) : "";
        throw ResourceError(file + line + ": settings." + key + ": " + what);
    };
    try {
        if ((v = s.find(key = "fog"))) fog = v->asBool();
        if ((v = s.find(key = "fogColor"))) fogColor = ReadColor(*v);
        if ((v = s.find(key = "fogDensity"))) fogDensity = static_cast<float>(v->asDouble());
        if ((v = s.find(key = "ambientLight"))) ambientLight = ReadColor(*v);
        v = s.find(key = "ambientGroundLight");
        // The fallback needs ambientLight read first, just as skyColor below needs fogColor.
        ambientGroundLight = v ? ReadColor(*v) : ambientLight;
        v = s.find(key = "skyColor");
        skyColor = v ? ReadColor(*v) : fogColor;
    } catch (const std::exception& e) { fail(e.what()); }
    // Looks the key up again because key and v now refer to skyColor, and fail would name the
    // wrong setting.
    v = s.find(key = "fogDensity");
    // Written as a negated >= so that NaN fails too.
    if (!(fogDensity >= 0) || !std::isfinite(fogDensity)) fail("must be a finite number, not negative");
}

RenderSettings& RenderSettings::Of(Scene& scene) { return scene.Extension<RenderSettings>(); }

RenderSettings* RenderSettings::Active() {
    Scene* s = SceneManager::GetActiveScene();
    return s ? &Of(*s) : nullptr;
}

} // namespace engine
