/*
 * Holds each clip in a map for lookup by name and in a list ordered by last request; the two must
 * change together. Load adds a clip, ManualUpdate finishes loads and trims the list, and Unload
 * removes from both. Clips in use or loading are passed over, so the cache can exceed its size.
 */
#include "framework/sound/SoundClipManager.h"

namespace Pelmo {

SoundClipManager::SoundClipManager(const std::string& assetRootPath, int cacheSize) :
    rootPath_(assetRootPath.empty() ? "" : assetRootPath + "/"), cacheSize_(cacheSize) {}

SoundClipManager::~SoundClipManager() {
    for (auto& clip : rankedClips_) clip->Release();
}

std::shared_ptr<SoundClip> SoundClipManager::Load(const std::string& name, bool useNativeAudio) {
    if (auto it = clips_.find(name); it != clips_.end()) {
        // splice moves the node without invalidating iterators, so ListNode stays correct.
        rankedClips_.splice(rankedClips_.begin(), rankedClips_, it->second->ListNode);
        return it->second;
    }
    auto clip = std::make_shared<SoundClip>(name, useNativeAudio, engine::AudioClipRequest::Start(rootPath_ + name));
    clips_.emplace(name, clip);
    rankedClips_.push_front(clip);
    clip->ListNode = rankedClips_.begin();
    return clip;
}

void SoundClipManager::ManualUpdate() {
    for (auto& clip : rankedClips_) clip->TryFinishLoad();
    auto it = rankedClips_.end();
    // Walks from the oldest clip. With size 2 and A, B, C, D from newest to oldest, D playing and
    // the rest loaded and idle, C and B go, and A and D stay.
    while (static_cast<int>(rankedClips_.size()) > cacheSize_ && it != rankedClips_.begin()) {
        --it;
        // This copy keeps the clip alive while Unload erases both containers' pointers.
        std::shared_ptr<SoundClip> clip = *it;
        if (clip->referenceCount > 0 || clip->IsLoading()) continue;
        it = std::next(it); // Unload erases the node we stand on
        Unload(clip);
    }
}

void SoundClipManager::Unload(const std::shared_ptr<SoundClip>& clip) {
    rankedClips_.erase(clip->ListNode);
    clips_.erase(clip->Name());
    clip->Release();
}

void SoundClipManager::TryUnload(const std::string& name) {
    auto it = clips_.find(name);
    if (it == clips_.end()) return;
    std::shared_ptr<SoundClip> clip = it->second;
    if (clip->referenceCount > 0) --clip->referenceCount;
    if (clip->referenceCount == 0 && !clip->IsLoading()) Unload(clip);
}

void SoundClipManager::UnloadUnused() {
    for (auto it = rankedClips_.begin(); it != rankedClips_.end();) {
        // Steps on first, because Unload erases the node.
        std::shared_ptr<SoundClip> clip = *it++;
        if (clip->referenceCount == 0 && !clip->IsLoading()) Unload(clip);
    }
}

std::shared_ptr<SoundClip> SoundClipManager::Find(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

bool SoundClipManager::IsLoading(const std::string& name) const {
    auto clip = Find(name);
    return clip && clip->IsLoading();
}

} // namespace Pelmo
