// A sound player on a scene object: one clip with volume, pitch and loop, played, paused and stopped by
// its owner. Non-spatial sources play at their volume; spatial ones fade with the listener's distance.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"

namespace engine {

class AudioSource final : public Component {
    HP_COMPONENT(AudioSource)
public:
    ~AudioSource() override;
    void Fields(FieldVisitor& v) override;
    void OnDisable() override;
    void OnDestroy() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_.shared(); }
    // Another clip stops the source.
    void setClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    void setVolume(float v); // clamped to 0..1
    float pitch() const { return pitch_; }
    void setPitch(float p); // clamped to kMinPitch..kMaxPitch
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    bool spatial() const { return spatial_; }
    void setSpatial(bool spatial);

    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 16.0f;

    // Plays the clip from its start (a playing source restarts).
    void Play();
    void Stop();
    // Keeps the position; UnPause continues from it.
    void Pause();
    void UnPause();
    // Playing and not paused; false once a non-looping clip has played to its end.
    bool isPlaying() const;
    // Seconds into the clip (0 when stopped).
    float time() const;
    void setTime(float seconds);

    // The audio system moves sources between devices (re-initialisation) through these.
    void DetachFromDevice();
    void AttachToDevice();
    // Hands a spatial source's world position to the device.
    void SyncPosition();

private:
    int EnsureVoice();
    // Gives a new voice the clip and settings.
    void ConfigureVoice();
    void ReleaseVoice();

    ResourceRef<AudioClip> clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool spatial_ = false;

    int voice_ = -1;
    bool paused_ = false;
    // Play state carried across a device change.
    bool resumePlaying_ = false;
    float resumeTime_ = 0;
};

} // namespace engine
