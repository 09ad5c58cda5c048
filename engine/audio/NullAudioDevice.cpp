/*
 * Simulates playback with numbers alone: Play marks a voice as playing, and Advance moves its time
 * by the frame length times its pitch.
 */
#include "engine/audio/NullAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioDevice::Voice NullAudioDevice::CreateVoice() {
    // A voice is an index into voices_, so freed slots are reused and never erased, which would
    // renumber the others.
    for (size_t i = 0; i < voices_.size(); ++i)
        if (!voices_[i].used) {
            voices_[i] = State{.used = true};
            return static_cast<Voice>(i);
        }
    voices_.push_back(State{.used = true});
    return static_cast<Voice>(voices_.size() - 1);
}

void NullAudioDevice::DestroyVoice(Voice v) { voices_[v] = State{}; }

void NullAudioDevice::SetClip(Voice v, std::shared_ptr<const AudioClip> clip) {
    Stop(v);
    voices_[v].clip = std::move(clip);
}

void NullAudioDevice::Play(Voice v) {
    State& s = voices_[v];
    // A clip without frames never plays, which keeps a zero length out of the fmod in Advance.
    s.playing = s.clip && s.clip->frames() > 0;
}

void NullAudioDevice::Stop(Voice v) {
    voices_[v].playing = false;
    voices_[v].time = 0;
}

void NullAudioDevice::SetTime(Voice v, double seconds) {
    State& s = voices_[v];
    s.time = s.clip ? std::clamp(seconds, 0.0, static_cast<double>(s.clip->length())) : 0.0;
}

void NullAudioDevice::Advance(double dt) {
    if (allPaused_ || dt <= 0) return;
    for (State& s : voices_) {
        if (!s.playing) continue;
        double length = s.clip->length();
        s.time += dt * s.pitch;
        if (s.time < length) continue;
        if (s.loop) {
            // Keeps the overshoot: a 1-second loop at 0.9 advanced by 0.25 continues at 0.15.
            s.time = std::fmod(s.time, length);
        } else {
            s.playing = false;
            s.time = 0;
        }
    }
}

} // namespace engine
