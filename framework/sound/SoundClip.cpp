/*
 * Polls a pending load and ends it with either audio or a recorded failure; both make IsLoading
 * false.
 */
#include "framework/sound/SoundClip.h"

#include "engine/core/Log.h"

namespace Pelmo {

void SoundClip::TryFinishLoad() {
    if (!IsLoading() || !loadRequest || !loadRequest->isDone()) return;
    audioClip_ = loadRequest->clip();
    loadRequest.reset();
    if (!audioClip_) {
        exception_ = "can't load asset name=" + name_;
        engine::Log::Exception(*exception_);
    }
}

} // namespace Pelmo
