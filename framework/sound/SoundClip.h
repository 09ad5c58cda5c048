// One clip of the sound manager's cache: its load, its loaded audio or the failure, and the references
// the channels that play it hold.
#pragma once

#include <list>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipRequest.h"

namespace Pelmo {

class SoundClip {
public:
    SoundClip(std::string name, bool useNativeAudio, std::shared_ptr<engine::AudioClipRequest> request) :
        loadRequest(std::move(request)), useNativeAudio(useNativeAudio), name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    // The failure, once the load has ended without a clip.
    const std::optional<std::string>& Exception() const { return exception_; }
    const std::shared_ptr<engine::AudioClip>& AudioClip() const { return audioClip_; }
    bool IsLoading() const { return !audioClip_ && !exception_; }
    // Seconds; 0 while not loaded.
    float Length() const { return audioClip_ ? audioClip_->length() : 0.0f; }

    // Takes the loaded clip once the request is done; a failure is logged as an exception.
    void TryFinishLoad();
    // Lets go of the loaded audio.
    void Release() { audioClip_.reset(); }

    int referenceCount = 0;
    std::shared_ptr<engine::AudioClipRequest> loadRequest;
    // Kept for callers that ask for the platform's own low-latency path; every clip plays through the
    // engine's sources.
    bool useNativeAudio;
    // Its node in the manager's recency list.
    std::list<std::shared_ptr<SoundClip>>::iterator ListNode;

private:
    std::string name_;
    std::optional<std::string> exception_;
    std::shared_ptr<engine::AudioClip> audioClip_;
};

} // namespace Pelmo
