#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioDecoder.h"
#include "engine/core/Resources.h"

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples) :
    name_(std::move(name)), channels_(channels), frequency_(frequency), samples_(std::move(samples)) {}

namespace {
// Resources::Load<AudioClip> (author-set clip fields of templates) decodes on the calling thread; the
// sound manager's loads go through AudioClipRequest instead.
[[maybe_unused]] const bool registered = [] {
    Resources::RegisterLoader<AudioClip>([](const std::string& path) -> std::shared_ptr<AudioClip> {
        auto file = Resources::FindFile(path, AudioFileExtensions());
        if (!file) return nullptr;
        return DecodeAudioFile(path, *file);
    });
    return true;
}();
} // namespace

} // namespace engine
