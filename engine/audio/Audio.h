// The audio system: the one output device, the sources that have voices on it, the listener, the master
// gain and the global pause. Headless runs use the null device; window runs open OpenAL and fall back to
// the null device when no output device opens.
#pragma once

#include <memory>
#include <string>

#include "engine/app/AppModule.h"

namespace engine {

class AudioDevice;
class AudioSource;
class AudioListener;

namespace Audio {
enum class Output { Null, Device };

// Opens the output (closing any other first); sources keep playing on the new device.
void Open(Output output);
// Closes the output; sources keep their state and get voices again on the next device.
void Close();
// Opens the same kind of output again (the default device changed or was lost), keeping every source's
// clip, settings, play state and position.
void Reinitialize();
// The open device; the null device is opened on first use when nothing was opened.
AudioDevice& Device();
std::string DeviceName();

// Once per frame with the frame's unscaled length: moves positions on the null device, hands the
// listener and spatial sources their poses, and reopens a lost device.
void Advance(double dt);

// Holds every sound where it is (an advertisement is showing); play states are kept.
void SetPaused(bool paused);
bool Paused();
// Master gain 0..1 over every source.
void SetVolume(float volume);
float Volume();

// The per-frame module of the app loop (advances after the frame's work).
std::unique_ptr<AppModule> CreateModule();

// Bookkeeping of the components; they call these themselves.
void RegisterSource(AudioSource* source);
void UnregisterSource(AudioSource* source);
void RegisterListener(AudioListener* listener);
void UnregisterListener(AudioListener* listener);
} // namespace Audio

} // namespace engine
