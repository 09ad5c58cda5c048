// One audio source of the sound manager: a play request that may wait for its delay or its clip, a fade
// in decibels, and the volume last written to the source (it is written only when the level changes).
#pragma once

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "framework/sound/SoundClip.h"

namespace Pelmo {

class SoundChannel {
public:
    explicit SoundChannel(engine::AudioSource* source) : source_(source) {}
    ~SoundChannel();
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    engine::AudioSource* source() const { return source_.get(); }
    // Started and not stopped since.
    bool Playing() const { return playing_; }
    // Playing or waiting to start.
    bool Busy() const { return playRequested_ || playing_; }
    const std::shared_ptr<SoundClip>& Clip() const { return clip_; }
    float BaseVolume() const { return baseVolume_; }
    // The level last applied to the source: fade + group + master.
    float Volume() const { return volume_; }
    // When the clip should end on the clock of realtimeSinceStartup; the largest value while looping.
    double EstimatedEndTime() const { return estimatedEndTime_; }
    bool IsLooping() const;

    // A paused channel is not advanced at all (a reserved music track waits this way).
    bool paused = false;

    // Plays `clip` once its delay has passed and it has loaded. A clip that failed to load is ignored.
    void RequestPlay(std::shared_ptr<SoundClip> clip, float baseVolume, float volumeModifier, bool loop, float pitch,
                     float delay, float fadeDuration, bool startWithPaused, float silenceDb);
    void ManualUpdate(float deltaTime, float volumeModifier, float silenceDb);
    // Stops at once and lets go of the clip.
    void Stop();
    // Fades from the base level to silence over `duration` seconds; 0 stops at the next update that moves time.
    void FadeOut(float duration, float silenceDb);
    void SetPitch(float pitch);
    // Sets the faded level in decibels.
    void SetFadedVolume(float volume) { fadedVolume_ = volume; }

private:
    engine::Handle<engine::AudioSource> source_;
    std::shared_ptr<SoundClip> clip_;
    bool playing_ = false;
    bool playRequested_ = false;
    bool actuallyStarted_ = false;
    float baseVolume_ = 0;
    float volume_ = 0;
    double estimatedEndTime_ = 0;
    float delay_ = 0;
    float fadeSpeed_ = 0; // dB per second
    float fadedVolume_ = 0;
};

} // namespace Pelmo
