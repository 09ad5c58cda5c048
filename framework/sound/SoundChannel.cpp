/*
 * Takes a clip from request to end. RequestPlay counts a reference on the clip, ManualUpdate
 * starts it, moves the fade and notices the end, and Stop gives the reference back. Levels add up
 * in decibels and become linear only when written to the source.
 */
#include "framework/sound/SoundChannel.h"

#include <algorithm>
#include <limits>

#include "engine/core/Time.h"
#include "framework/sound/Decibel.h"

namespace Pelmo {

namespace {
constexpr double kNever = std::numeric_limits<double>::max();
}

SoundChannel::~SoundChannel() { Stop(); }

bool SoundChannel::IsLooping() const { return source_ && source_->loop(); }

void SoundChannel::RequestPlay(std::shared_ptr<SoundClip> clip, float baseVolume, float volumeModifier, bool loop,
                               float pitch, float delay, float fadeDuration, bool startWithPaused, float silenceDb) {
    // Returns before Stop, so a rejected clip leaves the current sound playing.
    if (!clip || clip->Exception()) return;
    Stop();
    baseVolume_ = volume_ = std::min(baseVolume, 0.0f);
    if (engine::AudioSource* s = source_.get()) {
        s->setLoop(loop);
        s->setPitch(pitch);
    }
    clip_ = std::move(clip);
    ++clip_->referenceCount;
    playRequested_ = true;
    if (fadeDuration == 0) {
        fadeSpeed_ = 0;
        fadedVolume_ = baseVolume;
    } else {
        // From a floor of -80 to a base of -10 in 2 s makes 35 dB per second.
        fadeSpeed_ = (baseVolume - silenceDb) / fadeDuration;
        fadedVolume_ = silenceDb;
    }
    if (engine::AudioSource* s = source_.get()) s->setVolume(FromDecibel(fadedVolume_ + volumeModifier));
    delay_ = delay;
    paused = startWithPaused;
    // A zero step starts a loaded clip without delay right away, yet moves neither delay nor fade.
    ManualUpdate(0, volumeModifier, silenceDb);
    estimatedEndTime_ = loop ? kNever : engine::Time::realtimeSinceStartup() + (clip_ ? clip_->Length() : 0.0f);
}

void SoundChannel::ManualUpdate(float deltaTime, float volumeModifier, float silenceDb) {
    engine::AudioSource* s = source_.get();
    if (paused || !s) return;
    if (playRequested_) {
        float before = delay_;
        delay_ -= deltaTime;
        // Tests the delay as it was before this step: 0.1 s in steps of 0.06 runs 0.1, 0.04,
        // -0.02, and the third update starts the clip. The delay also runs down while the clip
        // loads.
        if (before > 0 || clip_->IsLoading()) return;
        playRequested_ = false;
        if (clip_->AudioClip()) {
            s->setClip(clip_->AudioClip());
            s->Play();
            playing_ = true;
        }
    }
    if (!playing_) return;
    // A zero time step leaves the fade alone, so an instant fade-out (infinite speed) waits for real time.
    if (fadeSpeed_ != 0 && deltaTime != 0) {
        fadedVolume_ = std::clamp(fadedVolume_ + fadeSpeed_ * deltaTime, silenceDb, 0.0f);
        if (fadeSpeed_ < 0 && fadedVolume_ <= silenceDb) {
            Stop();
            return;
        }
        // A fade-in ends at the requested level rather than climbing on to full scale.
        if (fadeSpeed_ > 0 && fadedVolume_ >= baseVolume_) {
            fadedVolume_ = baseVolume_;
            fadeSpeed_ = 0;
        }
    }
    if (s->isPlaying()) {
        float level = fadedVolume_ + volumeModifier;
        if (level != volume_) {
            volume_ = level;
            s->setVolume(FromDecibel(level));
        }
        // Until the position has moved, a source that is not playing is not taken for finished.
        if (s->time() != 0) actuallyStarted_ = true;
    } else if (actuallyStarted_) {
        Stop(); // the clip has played to its end
    }
}

// Can be repeated: clip_ is cleared, so the reference is given back once.
void SoundChannel::Stop() {
    if (engine::AudioSource* s = source_.get()) s->Stop();
    if (clip_) --clip_->referenceCount;
    clip_.reset();
    playRequested_ = false;
    actuallyStarted_ = false;
    playing_ = false;
}

// The speed comes from the base level, not the present one, so a channel still fading in reaches
// the floor sooner than `duration`.
void SoundChannel::FadeOut(float duration, float silenceDb) {
    // A level already at or below the floor has nothing to fade through: it stops at the next update.
    if (duration == 0 || baseVolume_ <= silenceDb)
        fadeSpeed_ = -std::numeric_limits<float>::infinity();
    else
        fadeSpeed_ = (silenceDb - baseVolume_) / duration;
}

void SoundChannel::SetPitch(float pitch) {
    if (engine::AudioSource* s = source_.get()) s->setPitch(pitch);
}

} // namespace Pelmo
