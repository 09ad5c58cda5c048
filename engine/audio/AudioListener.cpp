/*
 * Registers the component with the audio system while it is enabled and passes its transform's
 * pose to the open device.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioDevice.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"

namespace engine {

HP_REGISTER_COMPONENT(AudioListener);

void AudioListener::OnEnable() { Audio::RegisterListener(this); }
void AudioListener::OnDisable() { Audio::UnregisterListener(this); }
// Disabling, destroying and the destructor can each unregister the same listener, so
// UnregisterListener has to accept repeats.
void AudioListener::OnDestroy() { Audio::UnregisterListener(this); }
AudioListener::~AudioListener() { Audio::UnregisterListener(this); }

void AudioListener::SyncPose() {
    Transform* t = transform();
    Audio::Device().SetListener(t->position(), t->forward(), t->up());
}

} // namespace engine
