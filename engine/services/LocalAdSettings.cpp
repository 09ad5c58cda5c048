/*
 * Starts from the struct's defaults and replaces a field only where the resource supplies a
 * number, which is checked for type and range before it is narrowed to the field's type.
 */
#include "engine/services/LocalAdSettings.h"

#include "engine/core/Resources.h"

namespace engine {

namespace {
// Both bounds are inclusive: a fillRate of 1 passes, 1.01 throws. A missing key returns the
// fallback unchecked.
double Number(const JsonValue& section, const char* key, double fallback, double min, double max) {
    const JsonValue* v = section.find(key);
    if (!v) return fallback;
    if (!v->isNumber())
        throw ResourceError(std::string(LocalAdSettings::kResource) + ": localAdNetwork." + key +
                            ": expected a number, got " + v->typeName());
    double d = v->asDouble();
    if (d < min || d > max)
        throw ResourceError(std::string(LocalAdSettings::kResource) + ": localAdNetwork." + key + ": " + v->Dump() +
                            " is outside [" + JsonValue(min).Dump() + ", " + JsonValue(max).Dump() + "]");
    return d;
}
} // namespace

LocalAdSettings LocalAdSettings::Load() {
    LocalAdSettings s;
    std::string text;
    // Serves only to tell whether the resource exists; the text is dropped and LoadJson reads it
    // again.
    if (!Resources::TryLoadText(kResource, text)) return s;
    const JsonValue root = Resources::LoadJson(kResource);
    const JsonValue* section = root.find("localAdNetwork");
    if (!section) return s;
    if (!section->isObject())
        throw ResourceError(std::string(kResource) + ": localAdNetwork: expected an object, got " +
                            section->typeName());
    s.fillRate = static_cast<float>(Number(*section, "fillRate", s.fillRate, 0, 1));
    s.loadLatency = static_cast<float>(Number(*section, "loadLatency", s.loadLatency, 0, 3600));
    // The bounds keep the value inside a 32-bit int. The cast drops a fraction, so 204.9 becomes
    // 204.
    s.failureCode = static_cast<int>(Number(*section, "failureCode", s.failureCode, -1e9, 1e9));
    s.adLength = static_cast<float>(Number(*section, "adLength", s.adLength, 0, 3600));
    s.revenue = Number(*section, "revenue", s.revenue, 0, 1e6);
    return s;
}

} // namespace engine
