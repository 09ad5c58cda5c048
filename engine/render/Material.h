// A shader name plus named properties ("_BaseColor", "_Metallic", "_EmissionColor", "_BaseMap",
// "_Samples", "_ColorOffset", ...). Copying a material copies its property values; textures stay shared.
// Renderers share a material through shared_ptr; MeshRenderer::material() makes the renderer its own copy.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

// The shaders the renderer knows; a material names one.
namespace Shaders {
inline constexpr const char* Lit = "Lit";       // base colour and map, metallic, emission, fog, shadows
inline constexpr const char* Course = "Course"; // the course: floor, wall, lip and line colours, pattern sizes
inline constexpr const char* Unlit = "Unlit";   // base colour and map, fog
inline constexpr const char* UI = "UI";         // texture × vertex colour, for canvases
inline constexpr const char* Blur = "Blur";     // sums "_BaseMap" at 256 "_Samples" offsets plus "_ColorOffset"
bool IsKnown(const std::string& name);
} // namespace Shaders

class Material {
public:
    using Value =
        std::variant<Color, float, Vector4, std::vector<float>, std::vector<Vector4>, std::shared_ptr<Texture>>;

    // Throws std::invalid_argument for an unknown shader name.
    explicit Material(std::string shader = Shaders::Lit);
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    std::string name;
    const std::string& shader() const { return shader_; }
    void setShader(const std::string& shader);
    // 2000 opaque; 3000 and above is drawn blended after the opaque objects, back to front.
    int renderQueue = 2000;
    bool transparent() const { return renderQueue >= 3000; }

    bool HasProperty(const std::string& name) const { return props_.count(name) != 0; }
    // Getters return the property or a neutral default (white, 0, zero vector, empty, none) when it is
    // absent or of another kind.
    void SetColor(const std::string& n, const Color& c) { props_[n] = c; }
    Color GetColor(const std::string& n) const;
    void SetFloat(const std::string& n, float f) { props_[n] = f; }
    float GetFloat(const std::string& n) const;
    void SetVector(const std::string& n, const Vector4& v) { props_[n] = v; }
    Vector4 GetVector(const std::string& n) const;
    void SetFloatArray(const std::string& n, std::vector<float> a) { props_[n] = std::move(a); }
    std::vector<float> GetFloatArray(const std::string& n) const;
    void SetVectorArray(const std::string& n, std::vector<Vector4> a) { props_[n] = std::move(a); }
    std::vector<Vector4> GetVectorArray(const std::string& n) const;
    const std::vector<Vector4>* FindVectorArray(const std::string& n) const;
    void SetTexture(const std::string& n, std::shared_ptr<Texture> t) { props_[n] = std::move(t); }
    std::shared_ptr<Texture> GetTexture(const std::string& n) const;

    // "_BaseColor" and "_BaseMap".
    Color color() const { return GetColor("_BaseColor"); }
    void setColor(const Color& c) { SetColor("_BaseColor", c); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_BaseMap"); }
    void setMainTexture(std::shared_ptr<Texture> t) { SetTexture("_BaseMap", std::move(t)); }

    const std::map<std::string, Value>& properties() const { return props_; }

    // Material files: { "name": "Skin", "shader": "Lit", "renderQueue": 2000, "properties": { "_BaseColor":
    // [r, g, b, a], "_Metallic": 0.5, "_BaseMap": "Textures/Checker" } }. A material goes by its file's name
    // without folder and extension unless the file names it: material sets that replace each other by name
    // ("Men/Materials/RivalSkin" standing in for "Men/Materials/Skin") share a name. Throws ResourceError
    // naming the file.
    static std::shared_ptr<Material> FromJson(const std::string& text, const std::string& file);

private:
    template <class T> const T* Find(const std::string& n) const {
        auto it = props_.find(n);
        return it == props_.end() ? nullptr : std::get_if<T>(&it->second);
    }
    std::string shader_;
    std::map<std::string, Value> props_;
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace engine
