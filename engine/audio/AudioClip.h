// Decoded sound: interleaved 16-bit samples, one or two channels. Clips are shared by every source that
// plays them; a device makes its own copy of the samples (an OpenAL buffer) the first time one is played.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples);

    // The resource path it was loaded from ("Sounds/ビープ音2").
    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames (one value per channel each).
    int64_t frames() const { return static_cast<int64_t>(samples_.size()) / channels_; }
    // Seconds at pitch 1.
    float length() const { return static_cast<float>(static_cast<double>(frames()) / frequency_); }
    const std::vector<int16_t>& samples() const { return samples_; }

private:
    std::string name_;
    int channels_;
    int frequency_;
    std::vector<int16_t> samples_;
};

} // namespace engine
