// Where the ears are: the device hears spatial sources from this object's position and facing. The most
// recently enabled listener is the one in use.
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class AudioListener final : public Component {
    HP_COMPONENT(AudioListener)
public:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~AudioListener() override;
    // Hands this object's pose to the device.
    void SyncPose();
};

} // namespace engine
