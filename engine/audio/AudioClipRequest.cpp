#include "engine/audio/AudioClipRequest.h"

#include "engine/audio/AudioDecoder.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/platform/Application.h"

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
    // Without worker threads (the browser) the decode is deferred to the first poll of the request.
    auto launch = Application::workerThreadsAvailable() ? std::launch::async : std::launch::deferred;
    r->pending_ = std::async(launch, [path, f = *file] { return DecodeAudioFile(path, f); });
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
    if (!done_ && pending_.wait_for(std::chrono::seconds(0)) != std::future_status::timeout) Collect();
    return done_;
}

void AudioClipRequest::Wait() {
    if (!done_) {
        pending_.wait();
        Collect();
    }
}

} // namespace engine
