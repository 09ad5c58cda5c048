// The silent device of headless runs, tests and machines without a sound card: it keeps every voice's
// play state and position and advances them with the frame clock, so sound logic behaves as with a device.
#pragma once

#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class NullAudioDevice final : public AudioDevice {
public:
    std::string Name() const override { return "null"; }
    Voice CreateVoice() override;
    void DestroyVoice(Voice v) override;
    void SetClip(Voice v, std::shared_ptr<const AudioClip> clip) override;
    void SetGain(Voice v, float gain) override {}
    void SetPitch(Voice v, float pitch) override { voices_[v].pitch = pitch; }
    void SetLoop(Voice v, bool loop) override { voices_[v].loop = loop; }
    void SetSpatial(Voice v, bool spatial, const Vector3& position) override {}
    void Play(Voice v) override;
    void Pause(Voice v) override { voices_[v].playing = false; }
    void Stop(Voice v) override;
    bool IsPlaying(Voice v) const override { return voices_[v].playing; }
    double Time(Voice v) const override { return voices_[v].time; }
    void SetTime(Voice v, double seconds) override;
    void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up) override {}
    void SetMasterGain(float gain) override {}
    void SetAllPaused(bool paused) override { allPaused_ = paused; }
    void Advance(double dt) override;

private:
    struct State {
        bool used = false;
        std::shared_ptr<const AudioClip> clip;
        bool playing = false;
        bool loop = false;
        float pitch = 1;
        double time = 0;
    };
    std::vector<State> voices_;
    bool allPaused_ = false;
};

} // namespace engine
