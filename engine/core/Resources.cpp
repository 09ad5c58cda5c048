/*
 * Finds files by resource path under an ordered list of roots and turns them into text, JSON or
 * typed objects made by registered loaders. Typed objects stay in a cache keyed by type and path
 * that shares ownership with the callers, so a use count of one marks an entry only the cache
 * holds. Asynchronous loads and unloads are merely queued until ProcessAsyncLoads runs them, loads
 * first. The shared state has no lock, so calls must come from one thread.
 */
#include "engine/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "engine/core/Log.h"

#ifndef HP_SOURCE_CONTENT_DIR
#define HP_SOURCE_CONTENT_DIR "content"
#endif
#ifndef HP_GENERATED_CONTENT_DIR
#define HP_GENERATED_CONTENT_DIR "build/content"
#endif

namespace engine::Resources {
namespace {
struct State {
    std::vector<std::string> roots{HP_SOURCE_CONTENT_DIR, HP_GENERATED_CONTENT_DIR};
    std::unordered_map<std::type_index, ErasedLoader> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
    struct Pending {
        std::type_index type;
        std::string path;
        std::function<void(std::shared_ptr<void>)> done;
    };
    std::vector<Pending> pending;
    std::vector<std::shared_ptr<UnloadOperation>> unloads;
};
State& S() {
    static State s;
    return s;
}

bool ReadFile(const std::string& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Resource paths are relative and stay inside their root.
bool SafePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    // Compares whole path components: "Men/../x" is refused, while "a..b" passes.
    for (const auto& part : std::filesystem::path(path))
        if (part == "..") return false;
    return true;
}
} // namespace

void SetRoots(std::vector<std::string> roots) { S().roots = std::move(roots); }
void AddRootFirst(const std::string& root) { S().roots.insert(S().roots.begin(), root); }
const std::vector<std::string>& Roots() { return S().roots; }

std::optional<std::string> FindFile(const std::string& path, const std::vector<std::string>& extensions) {
    if (!SafePath(path)) return std::nullopt;
    std::error_code ec;
    // Roots are the outer loop, so an earlier root wins whatever the extension: "a.txt" in the
    // first root is chosen over "a" in the second.
    for (const auto& root : S().roots)
        for (const auto& ext : extensions) {
            std::string file = root + "/" + path + ext;
            if (std::filesystem::is_regular_file(file, ec)) return file;
        }
    return std::nullopt;
}

bool TryLoadText(const std::string& path, std::string& out) {
    auto file = FindFile(path, {"", ".txt", ".json"});
    return file && ReadFile(*file, out);
}

std::string LoadText(const std::string& path) {
    std::string text;
    if (!TryLoadText(path, text)) throw ResourceError("resource not found: \"" + path + "\"");
    return text;
}

JsonValue LoadJson(const std::string& path) {
    auto file = FindFile(path, {".json", ""});
    std::string text;
    if (!file || !ReadFile(*file, text)) throw ResourceError("resource not found: \"" + path + "\"");
    try {
        return JsonValue::Parse(text, *file);
    } catch (const JsonError& e) { throw ResourceError(e.what()); }
}

void RegisterLoader(std::type_index type, ErasedLoader loader) { S().loaders[type] = std::move(loader); }

// A cache hit skips the loader, so callers share one object. A failure throws before anything is
// cached, so a later call tries the loader again.
std::shared_ptr<void> LoadErased(std::type_index type, const std::string& path) {
    auto key = std::make_pair(type, path);
    auto it = S().cache.find(key);
    if (it != S().cache.end()) return it->second;
    auto lit = S().loaders.find(type);
    if (lit == S().loaders.end())
        throw ResourceError(std::string("no loader for resources of type ") + type.name() + " (\"" + path + "\")");
    auto r = lit->second(path);
    if (!r) throw ResourceError("resource not found: \"" + path + "\"");
    S().cache.emplace(key, r);
    return r;
}

void LoadAsync(std::type_index type, const std::string& path, std::function<void(std::shared_ptr<void>)> done) {
    S().pending.push_back({type, path, std::move(done)});
}

void ProcessAsyncLoads() {
    // The queue is taken out first because a `done` callback may call LoadAsync; such a load waits
    // for the next call instead of changing the vector being looped over.
    auto batch = std::move(S().pending);
    S().pending.clear();
    for (auto& p : batch) {
        std::shared_ptr<void> r;
        try {
            r = LoadErased(p.type, p.path);
        } catch (const std::exception& e) { Log::Error(e.what()); }
        if (p.done) p.done(r);
    }
    // Taken only after the load callbacks have run, so an unload one of them requests is carried
    // out in this same call.
    auto unloads = std::move(S().unloads);
    S().unloads.clear();
    for (auto& op : unloads) {
        op->released = ReleaseUnused();
        op->done = true;
    }
}

size_t ReleaseUnused() {
    size_t released = 0;
    // A released material may have been the last holder of a cached texture: sweep until nothing changes.
    for (bool any = true; any;) {
        any = false;
        for (auto it = S().cache.begin(); it != S().cache.end();) {
            // If a cached material holds the last outside reference to a texture, the texture's
            // count is 2 until the material is erased, then 1; this sweep or the next removes it,
            // and `released` ends at 2.
            if (it->second.use_count() == 1) {
                it = S().cache.erase(it);
                ++released;
                any = true;
            } else {
                ++it;
            }
        }
    }
    return released;
}

std::shared_ptr<const UnloadOperation> UnloadUnusedAssets() {
    auto op = std::make_shared<UnloadOperation>();
    S().unloads.push_back(op);
    return op;
}

// Dropped loads never call `done` and dropped unload operations never turn done, so nothing should
// wait on them across this call.
void ClearCache() {
    S().cache.clear();
    S().pending.clear();
    S().unloads.clear();
}

} // namespace engine::Resources
