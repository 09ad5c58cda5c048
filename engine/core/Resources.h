// Resources by path ("Men/ManDefault", "LevelTables/42", "Pelmo/buildVersion"), searched in the resource
// roots in order: every --content folder, then content/ of the source tree, then the build's generated
// content. A file is found under the path itself or with one of the extensions the loader tries.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Json.h"

namespace engine {

class GameObject;

class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Resources {
void SetRoots(std::vector<std::string> roots);
// Searched before the others (the --content flag).
void AddRootFirst(const std::string& root);
const std::vector<std::string>& Roots();

// The file for a resource path, trying each extension ("" = as given) in every root.
std::optional<std::string> FindFile(const std::string& path, const std::vector<std::string>& extensions);
// Text resources: "<path>", "<path>.txt", "<path>.json". Throws ResourceError naming the path.
std::string LoadText(const std::string& path);
bool TryLoadText(const std::string& path, std::string& out);
// JSON resources ("<path>.json"); syntax errors name the file with line and column.
JsonValue LoadJson(const std::string& path);

// Templates (object trees), loaded once into the template store. Throws ResourceError.
GameObject* LoadTemplate(const std::string& path);

// Typed resources through loaders that subsystems register (materials, meshes, audio clips, ...).
using ErasedLoader = std::function<std::shared_ptr<void>(const std::string& path)>;
void RegisterLoader(std::type_index type, ErasedLoader loader);
// Cached per type and path. Throws ResourceError for a missing loader or file.
std::shared_ptr<void> LoadErased(std::type_index type, const std::string& path);

template <class T> void RegisterLoader(std::function<std::shared_ptr<T>(const std::string&)> loader) {
    RegisterLoader(typeid(T), [loader](const std::string& p) -> std::shared_ptr<void> { return loader(p); });
}
template <class T> std::shared_ptr<T> Load(const std::string& path) {
    return std::static_pointer_cast<T>(LoadErased(typeid(T), path));
}
// Loads on the next frame and calls `done` then, with the resource or nullptr (the error is logged).
void LoadAsync(std::type_index type, const std::string& path, std::function<void(std::shared_ptr<void>)> done);
// Completes queued asynchronous loads; the app calls it once per frame.
void ProcessAsyncLoads();
// Lets go of the cached typed resources that only the cache still holds: nothing in a scene uses them any
// more. What a live object holds stays cached, and so do templates. Returns how many were let go.
size_t ReleaseUnused();
// The same as an operation that runs with the next frame's loads, once this frame's destructions have
// taken effect; `done` turns true then.
struct UnloadOperation {
    bool done = false;
    size_t released = 0;
};
std::shared_ptr<const UnloadOperation> UnloadUnusedAssets();
// Forgets cached resources and templates (tests).
void ClearCache();
} // namespace Resources

} // namespace engine
