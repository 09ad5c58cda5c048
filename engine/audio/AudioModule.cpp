#include "engine/audio/Audio.h"
#include "engine/core/Time.h"

namespace engine::Audio {

namespace {
// Runs after the frame's work, so sounds started this frame begin moving from the next frame's start.
class AudioModule final : public AppModule {
public:
    void Render() override { Advance(Time::unscaledDeltaTime()); }
};
} // namespace

std::unique_ptr<AppModule> CreateModule() { return std::make_unique<AudioModule>(); }

} // namespace engine::Audio
