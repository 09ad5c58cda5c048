/*
 * Keeps one shared audio state: the current device, the registered sources and listeners, and the
 * pause and volume settings. The settings and lists outlive the device, so a new one can be
 * brought to the same state when it replaces the old. Advance, called with the elapsed time,
 * replaces a lost device, passes on the poses and then steps the device.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/OpenAlAudioDevice.h"
#include "engine/core/Log.h"

namespace engine::Audio {

namespace {
struct State {
    std::unique_ptr<AudioDevice> device;
    Output output = Output::Null;
    // Raw pointers, not owned: a source or listener has to be unregistered before it is destroyed.
    std::vector<AudioSource*> sources;
    std::vector<AudioListener*> listeners; // the last one is in use
    bool paused = false;
    float volume = 1;
    bool fallbackLogged = false;
};
State& S() {
    static State s;
    return s;
}

std::unique_ptr<AudioDevice> MakeDevice(Output output) {
    if (output == Output::Device) {
        std::string error;
        if (auto d = OpenOpenAlDevice(error)) return d;
        // Logged once per process, since each reopening may fail in the same way.
        if (!S().fallbackLogged) {
            S().fallbackLogged = true;
            Log::Warning("audio: " + error + "; sounds keep their timing on the silent null device");
        }
    }
    return std::make_unique<NullAudioDevice>();
}

void Detach() {
    if (!S().device) return;
    // Sources let go while the device still exists; they stay registered, so the next Attach
    // reaches them again.
    for (AudioSource* s : S().sources) s->DetachFromDevice();
    S().device.reset();
}

void Attach(Output output) {
    State& s = S();
    // Holds the output asked for, not the one obtained: after a fallback to the null device,
    // Reinitialize still tries the real one.
    s.output = output;
    s.device = MakeDevice(output);
    s.device->SetMasterGain(s.volume);
    s.device->SetAllPaused(s.paused);
    for (AudioSource* src : s.sources) src->AttachToDevice();
    if (!s.listeners.empty()) s.listeners.back()->SyncPose();
    Log::Info("audio output: " + s.device->Name());
}
} // namespace

void Open(Output output) {
    Detach();
    Attach(output);
}

void Close() { Detach(); }

void Reinitialize() { Open(S().output); }

AudioDevice& Device() {
    // This also sets the stored output to Null, so a later Reinitialize stays silent until Open
    // asks for a device.
    if (!S().device) Attach(Output::Null);
    return *S().device;
}

std::string DeviceName() { return Device().Name(); }

void Advance(double dt) {
    State& s = S();
    if (!s.device) return;
    if (s.device->Lost()) {
        Log::Warning("audio: the output device was lost; opening it again");
        // Replaces s.device, so the lines below already work on the new one.
        Reinitialize();
    }
    if (!s.listeners.empty()) s.listeners.back()->SyncPose();
    for (AudioSource* src : s.sources)
        if (src->spatial()) src->SyncPosition();
    s.device->Advance(dt);
}

void SetPaused(bool paused) {
    S().paused = paused;
    if (S().device) S().device->SetAllPaused(paused);
}
bool Paused() { return S().paused; }

void SetVolume(float volume) {
    S().volume = std::clamp(volume, 0.0f, 1.0f);
    if (S().device) S().device->SetMasterGain(S().volume);
}
float Volume() { return S().volume; }

void RegisterSource(AudioSource* source) {
    auto& v = S().sources;
    if (std::find(v.begin(), v.end(), source) == v.end()) v.push_back(source);
}
void UnregisterSource(AudioSource* source) { std::erase(S().sources, source); }

void RegisterListener(AudioListener* listener) {
    // Removing it first avoids a duplicate and moves a listener registered earlier to the end,
    // where it becomes the one in use.
    UnregisterListener(listener);
    S().listeners.push_back(listener);
    listener->SyncPose();
}
void UnregisterListener(AudioListener* listener) { std::erase(S().listeners, listener); }

} // namespace engine::Audio
