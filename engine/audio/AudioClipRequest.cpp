#include "engine/audio/AudioClipRequest.h"

#include "engine/audio/AudioDecoder.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

std::shared_ptr<AudioClipRequest> AudioClipRequest::Start(const std::string& path) {
    std::shared_ptr<AudioClipRequest> r(new AudioClipRequest(path));
    // The resource roots belong to the main thread: the file is looked up here, only decoding moves off it.
    auto file = Resources::FindFile(path, AudioFileExtensions());
    if (!file) {
        r->done_ = true;
        r->error_ = "audio clip not found: \"" + path + "\"";
        Log::Error(r->error_);
        return r;
    }
    r->pending_ = std::async(std::launch::async, [path, f = *file] { return DecodeAudioFile(path, f); });
    return r;
}

AudioClipRequest::~AudioClipRequest() {
    if (pending_.valid()) pending_.wait();
}

void AudioClipRequest::Collect() {
    done_ = true;
    try {
        clip_ = pending_.get();
    } catch (const std::exception& e) {
        error_ = e.what();
        Log::Error(error_);
    }
}

bool AudioClipRequest::isDone() {
    if (!done_ && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) Collect();
    return done_;
}

void AudioClipRequest::Wait() {
    if (!done_) {
        pending_.wait();
        Collect();
    }
}

} // namespace engine
