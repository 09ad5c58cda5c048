// The sound manager's clip cache: clips by name, loaded asynchronously from the asset root, ranked by
// their last request. Clips that nobody plays are evicted, least recently requested first, once the cache
// holds more than its size.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "framework/sound/SoundClip.h"

namespace Pelmo {

class SoundClipManager {
public:
    SoundClipManager(const std::string& assetRootPath, int cacheSize);
    ~SoundClipManager();
    SoundClipManager(const SoundClipManager&) = delete;
    SoundClipManager& operator=(const SoundClipManager&) = delete;

    // The cached clip (now the most recent) or a new one whose load starts now.
    std::shared_ptr<SoundClip> Load(const std::string& name, bool useNativeAudio);
    // Finishes loads that are done, then evicts.
    void ManualUpdate();
    // Drops one reference; unloads the clip when none is left and it is not loading.
    void TryUnload(const std::string& name);
    // Unloads every clip without references that is not loading.
    void UnloadUnused();
    // A clip that is not in the cache is not loading.
    bool IsLoading(const std::string& name) const;

    const std::string& rootPath() const { return rootPath_; }
    // The cached clip without touching its rank, or nullptr.
    std::shared_ptr<SoundClip> Find(const std::string& name) const;
    bool Contains(const std::string& name) const { return clips_.count(name) != 0; }
    int Count() const { return static_cast<int>(clips_.size()); }

private:
    void Unload(const std::shared_ptr<SoundClip>& clip);

    std::string rootPath_;
    int cacheSize_;
    std::unordered_map<std::string, std::shared_ptr<SoundClip>> clips_;
    std::list<std::shared_ptr<SoundClip>> rankedClips_; // most recently requested first
};

} // namespace Pelmo
