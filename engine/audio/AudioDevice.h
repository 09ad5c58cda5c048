// An audio output back end. Sources talk to it through voices (one per audio source); the device answers
// for play state and play position, because a real device advances them on its own clock.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

namespace engine {

class AudioDevice {
public:
    using Voice = int;

    virtual ~AudioDevice() = default;
    // "OpenAL Soft (<device name>)" or "null".
    virtual std::string Name() const = 0;

    virtual Voice CreateVoice() = 0;
    virtual void DestroyVoice(Voice v) = 0;
    // Stops the voice and gives it another clip (nullptr: none).
    virtual void SetClip(Voice v, std::shared_ptr<const AudioClip> clip) = 0;
    // Linear gain 0..1, pitch > 0 (a play-rate factor).
    virtual void SetGain(Voice v, float gain) = 0;
    virtual void SetPitch(Voice v, float pitch) = 0;
    virtual void SetLoop(Voice v, bool loop) = 0;
    // Spatial voices are attenuated by their distance from the listener; others play as they are.
    virtual void SetSpatial(Voice v, bool spatial, const Vector3& position) = 0;

    // Play starts from the current position (0 after Stop or the clip's end); Pause keeps it.
    virtual void Play(Voice v) = 0;
    virtual void Pause(Voice v) = 0;
    virtual void Stop(Voice v) = 0;
    // Playing and not paused.
    virtual bool IsPlaying(Voice v) const = 0;
    // Seconds into the clip.
    virtual double Time(Voice v) const = 0;
    virtual void SetTime(Voice v, double seconds) = 0;

    virtual void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up) = 0;
    virtual void SetMasterGain(float gain) = 0;
    // Holds every voice where it is without changing its play state (an advertisement is on screen).
    virtual void SetAllPaused(bool paused) = 0;

    // Once per frame with the frame's unscaled length; the null device moves play positions by it.
    virtual void Advance(double dt) = 0;
    // True when the output went away (unplugged); the audio system then opens a device again.
    virtual bool Lost() const { return false; }
};

} // namespace engine
