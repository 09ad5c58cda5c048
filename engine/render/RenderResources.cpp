// Resource loaders of the renderer: meshes ("Primitives/…"), textures (PNG), render textures and
// materials (JSON). A path names one object whichever type asks for it: a texture loaded as a Texture
// and as a Texture2D is the same texture.
#include <map>

#include "engine/core/Json.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderTexture.h"

namespace engine {

namespace {
// Returns the file found for a resource path, or throws an error naming the path and the kind of
// resource that was wanted.
std::string Need(const std::string& path, const std::vector<std::string>& exts, const char* what) {
    auto f = Resources::FindFile(path, exts);
    if (!f) throw ResourceError("no " + std::string(what) + " at resource path \"" + path + "\"");
    return *f;
}

// The size test guards the subtraction, which would wrap round for an s shorter than end.
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Width and height are read without a fallback, while "hdr", "depth" and "mipmaps" are optional.
// The file name from Need serves only the error text below; the JSON itself is loaded by resource
// path.
std::shared_ptr<RenderTexture> LoadRenderTexture(const std::string& path) {
    std::string file = Need(path, {".json"}, "render texture");
    try {
        JsonValue j = Resources::LoadJson(path);
        auto format = RenderTextureFormat::Default;
        if (auto* f = j.find("hdr"); f && f->asBool()) format = RenderTextureFormat::DefaultHDR;
        int depth = j.find("depth") ? static_cast<int>(j.find("depth")->asInt()) : 24;
        auto rt = std::make_shared<RenderTexture>(static_cast<int>(j["width"].asInt()),
                                                  static_cast<int>(j["height"].asInt()), depth, format);
        if (auto* m = j.find("mipmaps")) rt->useMipMap = m->asBool();
        rt->name = path;
        return rt;
    } catch (const ResourceError&) { throw; } catch (const std::exception& e) {
        // Other errors, such as those from reading a value, get the file name in front. A
        // ResourceError passes through unchanged.
        throw ResourceError(file + ": " + e.what());
    }
}

// The initialiser runs for its side effect, registering the loaders while static objects are set
// up. RegisterLoader therefore cannot rely on globals of other source files being constructed
// already.
[[maybe_unused]] const bool registered = [] {
    Resources::RegisterLoader<Mesh>([](const std::string& path) -> MeshPtr {
        // The table holds functions, not meshes, so a primitive is built only when its path is
        // asked for. The match is exact and case-sensitive.
        static const std::map<std::string, MeshPtr (*)()> primitives = {{"Primitives/Cube", Primitives::Cube},
                                                                        {"Primitives/Sphere", Primitives::Sphere},
                                                                        {"Primitives/Plane", Primitives::Plane},
                                                                        {"Primitives/Quad", Primitives::Quad}};
        auto it = primitives.find(path);
        if (it == primitives.end()) throw ResourceError("no mesh at resource path \"" + path + "\"");
        return it->second();
    });
    Resources::RegisterLoader<Texture2D>([](const std::string& path) {
        auto t = Texture2D::LoadFile(Need(path, {".png", ".jpg"}, "image"));
        t->name = path;
        return t;
    });
    Resources::RegisterLoader<RenderTexture>(LoadRenderTexture);
    // Looks at the extension only to choose the concrete type, then loads the path again as that
    // type instead of building the object here. That keeps it the same object that a direct
    // request for the concrete type gets.
    Resources::RegisterLoader<Texture>([](const std::string& path) -> std::shared_ptr<Texture> {
        std::string file = Need(path, {".png", ".jpg", ".json"}, "texture");
        if (EndsWith(file, ".json")) return Resources::Load<RenderTexture>(path);
        return Resources::Load<Texture2D>(path);
    });
    Resources::RegisterLoader<Material>([](const std::string& path) {
        std::string file = Need(path, {".json"}, "material");
        auto m = Material::FromJson(Resources::LoadText(path), file);
        // A material whose JSON gives no name is named after its path, while one with a name keeps
        // it.
        if (m->name.empty()) m->name = path;
        return m;
    });
    return true;
}();
} // namespace

} // namespace engine
