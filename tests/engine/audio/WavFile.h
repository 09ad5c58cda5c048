// Test clips: writes small PCM WAV files (and raw bytes) into a scratch resource root.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testaudio {

// The defaults describe a valid one-second mono file, so a test names just the fields it cares
// about.
struct WavFormat {
    int channels = 1;
    int rate = 8000;
    int bits = 16; // 8, 16 or 32 (float when `isFloat`)
    bool isFloat = false;
    float seconds = 1.0f;
    float value = 0.5f; // every sample
};

// Builds the whole file in memory: a 44-byte header, then the same value for each sample of each
// channel. Nothing is validated, which lets tests ask for odd formats such as three channels.
inline std::vector<uint8_t> MakeWav(const WavFormat& s) {
    std::vector<uint8_t> b;
    // WAV numbers are little-endian, so the low byte goes first whatever the byte order of the
    // host.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    // Fractions of a frame are cut off: 0.1 s at 44100 gives about 4410 frames.
    uint32_t frames = static_cast<uint32_t>(s.seconds * s.rate);
    uint32_t bytes = frames * s.channels * (s.bits / 8);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36, plus the
    // samples.
    u32(36 + bytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    // Format tag 3 marks IEEE float samples and 1 marks integer PCM.
    u16(s.isFloat ? 3 : 1);
    u16(static_cast<uint16_t>(s.channels));
    u32(s.rate);
    u32(s.rate * s.channels * (s.bits / 8));
    u16(static_cast<uint16_t>(s.channels * (s.bits / 8)));
    u16(static_cast<uint16_t>(s.bits));
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(bytes);
    for (uint32_t i = 0; i < frames * s.channels; ++i) {
        if (s.isFloat) {
            // Copies the bits of the float, since a cast would convert 0.5 to the integer 0.
            uint32_t raw;
            static_assert(sizeof(float) == 4);
            std::memcpy(&raw, &s.value, 4);
            u32(raw);
        } else if (s.bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128, so 0.5 is stored as 128 + 63 =
            // 191.
            b.push_back(static_cast<uint8_t>(128 + static_cast<int>(s.value * 127)));
        } else {
            u16(static_cast<uint16_t>(static_cast<int16_t>(s.value * 32767)));
        }
    }
    return b;
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read at once.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the system's temp directory, removed with the object.
class ScratchRoot {
public:
    // The process id keeps test processes running side by side apart, and the tag separates
    // folders within one process.
    explicit ScratchRoot(const std::string& tag) :
        dir_(std::filesystem::temp_directory_path() / ("hp_" + tag + "_" + std::to_string(::getpid()))) {
        // Clears what an earlier process with the same id may have left behind.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~ScratchRoot() { std::filesystem::remove_all(dir_); }
    const std::filesystem::path& dir() const { return dir_; }
    void Wav(const std::string& path, const WavFormat& s) const { WriteBytes(dir_ / (path + ".wav"), MakeWav(s)); }

private:
    std::filesystem::path dir_;
};

} // namespace testaudio
