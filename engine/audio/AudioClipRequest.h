// Asynchronous clip load: the file is found on the calling thread and decoded on a worker thread, so a
// play can wait for its clip without stalling the frame.
#pragma once

#include <future>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioClipRequest {
public:
    // Starts loading the clip at a resource path ("Sounds/打撃2"), tried as .wav, .ogg and as given.
    static std::shared_ptr<AudioClipRequest> Start(const std::string& path);
    ~AudioClipRequest();

    const std::string& path() const { return path_; }
    // True once decoding has finished, with a clip or an error. Call from the main thread; the first call
    // that sees a failure logs it.
    bool isDone();
    // The clip, or nullptr while loading or after a failure.
    std::shared_ptr<AudioClip> clip() const { return clip_; }
    // Why the load failed (names the path or file), empty otherwise.
    const std::string& error() const { return error_; }
    // Waits for the worker (tests, shutdown).
    void Wait();

private:
    explicit AudioClipRequest(std::string path) : path_(std::move(path)) {}
    void Collect();

    std::string path_;
    std::future<std::shared_ptr<AudioClip>> pending_;
    bool done_ = false;
    std::shared_ptr<AudioClip> clip_;
    std::string error_;
};

} // namespace engine
