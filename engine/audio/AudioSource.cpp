/*
 * Keeps a sound's settings in the component and mirrors them to a device voice that is created
 * only when Play or setTime first needs one. Setters store the value and forward it if a voice
 * exists; ConfigureVoice hands all stored settings to a new voice. The source is registered with
 * the audio system from its first voice until ReleaseVoice. For a device change, DetachFromDevice
 * must run while the old device is open and AttachToDevice once the new one is.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioDevice.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"

namespace engine {

HP_REGISTER_COMPONENT(AudioSource);

AudioSource::~AudioSource() { ReleaseVoice(); }

void AudioSource::Fields(FieldVisitor& v) {
    Field(v, "clip", clip_);
    Field(v, "volume", volume_);
    Field(v, "pitch", pitch_);
    Field(v, "loop", loop_);
    Field(v, "spatial", spatial_);
    // Reading writes the fields directly, past the setters, so their limits are applied here: a
    // volume of 1.5 becomes 1.
    if (v.IsReading()) {
        volume_ = std::clamp(volume_, 0.0f, 1.0f);
        pitch_ = std::clamp(pitch_, kMinPitch, kMaxPitch);
    }
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { ReleaseVoice(); }

int AudioSource::EnsureVoice() {
    if (voice_ >= 0) return voice_;
    voice_ = Audio::Device().CreateVoice();
    ConfigureVoice();
    Audio::RegisterSource(this);
    return voice_;
}

void AudioSource::ConfigureVoice() {
    AudioDevice& d = Audio::Device();
    d.SetClip(voice_, clip_.shared());
    d.SetGain(voice_, volume_);
    d.SetPitch(voice_, pitch_);
    d.SetLoop(voice_, loop_);
    SyncPosition();
}

void AudioSource::ReleaseVoice() {
    // OnDestroy and the destructor both come here; the second call finds no voice and does
    // nothing.
    if (voice_ < 0) return;
    Audio::Device().DestroyVoice(voice_);
    voice_ = -1;
    Audio::UnregisterSource(this);
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_.shared()) return;
    clip_ = std::move(clip);
    paused_ = false;
    if (voice_ >= 0) Audio::Device().SetClip(voice_, clip_.shared());
}

void AudioSource::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (voice_ >= 0) Audio::Device().SetGain(voice_, volume_);
}

void AudioSource::setPitch(float p) {
    pitch_ = std::clamp(p, kMinPitch, kMaxPitch);
    if (voice_ >= 0) Audio::Device().SetPitch(voice_, pitch_);
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    if (voice_ >= 0) Audio::Device().SetLoop(voice_, loop_);
}

void AudioSource::setSpatial(bool spatial) {
    spatial_ = spatial;
    SyncPosition();
}

void AudioSource::Play() {
    if (!clip_ || isDestroying()) return;
    AudioDevice& d = Audio::Device();
    int v = EnsureVoice();
    // The device's Play continues from the current position, so the Stop is what makes a playing
    // or paused source restart.
    d.Stop(v);
    d.Play(v);
    paused_ = false;
}

void AudioSource::Stop() {
    paused_ = false;
    if (voice_ >= 0) Audio::Device().Stop(voice_);
}

void AudioSource::Pause() {
    // Only a playing source becomes paused, so a later UnPause cannot start one that was stopped
    // or had ended.
    if (voice_ < 0 || !Audio::Device().IsPlaying(voice_)) return;
    Audio::Device().Pause(voice_);
    paused_ = true;
}

void AudioSource::UnPause() {
    if (voice_ < 0 || !paused_) return;
    Audio::Device().Play(voice_);
    paused_ = false;
}

bool AudioSource::isPlaying() const { return voice_ >= 0 && Audio::Device().IsPlaying(voice_); }

float AudioSource::time() const { return voice_ >= 0 ? static_cast<float>(Audio::Device().Time(voice_)) : 0.0f; }

void AudioSource::setTime(float seconds) {
    if (clip_) Audio::Device().SetTime(EnsureVoice(), seconds);
}

void AudioSource::DetachFromDevice() {
    if (voice_ < 0) return;
    AudioDevice& d = Audio::Device();
    // State and position have to be read before the voice is destroyed. The source stays
    // registered.
    resumePlaying_ = d.IsPlaying(voice_);
    resumeTime_ = static_cast<float>(d.Time(voice_));
    d.DestroyVoice(voice_);
    voice_ = -1;
}

void AudioSource::AttachToDevice() {
    if (voice_ >= 0) return;
    AudioDevice& d = Audio::Device();
    voice_ = d.CreateVoice();
    ConfigureVoice();
    // A source paused at 2.5 seconds gets its position back but no Play; UnPause then continues
    // from 2.5. A stopped source starts at 0.
    if (resumePlaying_ || paused_) d.SetTime(voice_, resumeTime_);
    if (resumePlaying_) d.Play(voice_);
    resumePlaying_ = false;
}

void AudioSource::SyncPosition() {
    if (voice_ < 0) return;
    Vector3 p = spatial_ && gameObject() ? transform()->position() : Vector3{};
    Audio::Device().SetSpatial(voice_, spatial_, p);
}

} // namespace engine
