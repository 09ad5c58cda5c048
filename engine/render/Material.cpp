/*
 * Stores a material's properties by name as variants and reads materials from JSON. Setting a
 * property replaces whatever kind of value the name held. The getters go through Find, which
 * yields null both for a missing name and for a value of another kind, so a mismatch gives a
 * fallback and no error. FromJson fills the material through the same setters, choosing the kind
 * from the JSON value's type.
 */
#include "engine/render/Material.h"

#include <stdexcept>

#include "engine/core/Json.h"
#include "engine/core/Resources.h"

namespace engine {

// A new shader name has to be added here too, or setShader refuses it.
bool Shaders::IsKnown(const std::string& n) { return n == Lit || n == Course || n == Unlit || n == UI || n == Blur; }

Material::Material(std::string shader) { setShader(std::move(shader)); }

void Material::setShader(const std::string& shader) {
    // Checked before the assignment, so a refused name leaves the old shader in place.
    if (!Shaders::IsKnown(shader)) throw std::invalid_argument("unknown shader '" + shader + "'");
    shader_ = shader;
}

Color Material::GetColor(const std::string& n) const {
    const Color* c = Find<Color>(n);
    return c ? *c : Color::white();
}
float Material::GetFloat(const std::string& n) const {
    const float* f = Find<float>(n);
    return f ? *f : 0.0f;
}
Vector4 Material::GetVector(const std::string& n) const {
    const Vector4* v = Find<Vector4>(n);
    return v ? *v : Vector4();
}
std::vector<float> Material::GetFloatArray(const std::string& n) const {
    const auto* a = Find<std::vector<float>>(n);
    return a ? *a : std::vector<float>();
}
std::vector<Vector4> Material::GetVectorArray(const std::string& n) const {
    const auto* a = Find<std::vector<Vector4>>(n);
    return a ? *a : std::vector<Vector4>();
}
// Gives access to the stored array without copying it; the pointer holds only until the property
// is set again or the material is assigned to or destroyed.
const std::vector<Vector4>* Material::FindVectorArray(const std::string& n) const {
    return Find<std::vector<Vector4>>(n);
}
std::shared_ptr<Texture> Material::GetTexture(const std::string& n) const {
    const auto* t = Find<std::shared_ptr<Texture>>(n);
    return t ? *t : nullptr;
}

std::shared_ptr<Material> Material::FromJson(const std::string& text, const std::string& file) {
    try {
        JsonValue j = JsonValue::Parse(text, file);
        auto m = std::make_shared<Material>();
        if (auto* n = j.find("name")) m->name = n->asString();
        if (auto* s = j.find("shader")) m->setShader(s->asString());
        // A replacement set (a rival's look) names the material it stands in for.
        if (auto* n = j.find("name")) m->name = n->asString();
        if (auto* q = j.find("renderQueue")) m->renderQueue = static_cast<int>(q->asInt());
        if (auto* props = j.find("properties")) {
            for (const auto& [key, v] : props->asObject()) {
                if (v.isString()) {
                    // A string is taken as a resource path, so loading a material loads its
                    // textures too.
                    m->SetTexture(key, Resources::Load<Texture>(v.asString()));
                } else if (v.isArray()) {
                    const auto& a = v.asArray();
                    if (a.size() != 3 && a.size() != 4)
                        throw JsonError("property '" + key + "': expected [r, g, b] or [r, g, b, a]");
                    // Three numbers get alpha 1: [1, 0.5, 0] becomes (1, 0.5, 0, 1). The array is
                    // stored as a Color, so GetVector does not find it and returns the zero
                    // vector.
                    Color c(static_cast<float>(a[0].asDouble()), static_cast<float>(a[1].asDouble()),
                            static_cast<float>(a[2].asDouble()),
                            a.size() == 4 ? static_cast<float>(a[3].asDouble()) : 1.0f);
                    m->SetColor(key, c);
                } else {
                    m->SetFloat(key, static_cast<float>(v.asDouble()));
                }
            }
        }
        return m;
    } catch (const ResourceError&) { throw; } catch (const std::exception& e) {
        // Other errors, such as setShader's for an unknown name, gain the file name here; a
        // ResourceError, for instance from a texture, is rethrown unchanged above.
        throw ResourceError(file + ": " + e.what());
    }
}

} // namespace engine
