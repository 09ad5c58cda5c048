/*
 * Turns the bytes of a sound file into an AudioClip of 16-bit samples. DecodeAudioFile reads the
 * whole file into memory, DecodeAudio picks the WAV or the Ogg decoder by the first four bytes,
 * and the chosen decoder either returns a finished clip or throws through Fail. A decode works
 * only on its arguments and local data. Both decoders accept one or two channels and refuse other
 * counts, so a clip made here fits the mono and stereo formats of the output.
 */
#include "engine/audio/AudioDecoder.h"

#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

namespace {
[[noreturn]] void Fail(const std::string& file, const std::string& what) {
    throw ResourceError("audio file \"" + file + "\": " + what);
}

// Assembles the value byte by byte, so neither alignment nor the host's byte order matters. The
// top byte is widened first because shifting it as an int could reach the sign bit. The bytes 44
// AC 00 00 give 0xAC44, which is 44100.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

int16_t FloatToPcm(float v) {
    // Infinities and NaN become silence before the clamp, which would let a NaN through to the
    // integer conversion. After it, 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives 16384.
    if (!std::isfinite(v)) v = 0;
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

std::shared_ptr<AudioClip> DecodeWav(const std::string& name, const std::string& file, const std::vector<uint8_t>& b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        Fail(file, "not a RIFF/WAVE file");
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + pos;
        size_t size = ReadU32(chunk + 4);
        size_t avail = b.size() - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The reads below go up to byte 24 of the chunk, its 8-byte header included, so 16
            // bytes of body must be present.
            if (size < 16 || size > avail) Fail(file, "truncated fmt chunk");
            format = ReadU16(chunk + 8);
            channels = ReadU16(chunk + 10);
            rate = ReadU32(chunk + 12);
            bits = ReadU16(chunk + 22);
            if (format == kFormatExtensible) {
                if (size < 40) Fail(file, "truncated extensible fmt chunk");
                format = ReadU16(chunk + 32); // the sub-format GUID starts with the plain format code
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = std::min(size, avail); // writers that stream leave the size unset or too large
            break;
        }
        // Chunks are padded to an even length that their size leaves out: a size of 5 moves pos by
        // 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    if (!format) Fail(file, "no fmt chunk");
    if (!data) Fail(file, "no data chunk");
    if (channels != 1 && channels != 2) Fail(file, std::to_string(channels) + " channels (only mono and stereo)");
    if (rate < 1000 || rate > 384000) Fail(file, "sample rate " + std::to_string(rate) + " Hz");
    bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == kFormatFloat && bits == 32;
    if (!pcm && !flt)
        Fail(file, "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits");
    size_t bytesPerSample = bits / 8;
    // Drops a trailing partial sample or frame: 11 bytes of 16-bit stereo give 11 / 2 = 5 samples,
    // then 5 / 2 * 2 = 4.
    size_t count = dataSize / bytesPerSample / channels * channels;
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = data + i * bytesPerSample;
        if (flt) {
            float f;
            std::memcpy(&f, s, 4);
            out[i] = FloatToPcm(f);
        } else if (bits == 8) {
            // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            out[i] = static_cast<int16_t>((s[0] - 128) * 256);
        } else { // the top 16 bits of a little-endian sample
            out[i] = static_cast<int16_t>(ReadU16(s + bytesPerSample - 2));
        }
    }
    return std::make_shared<AudioClip>(name, channels, static_cast<int>(rate), std::move(out));
}

std::shared_ptr<AudioClip> DecodeOgg(const std::string& name, const std::string& file, const std::vector<uint8_t>& b) {
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(b.data(), static_cast<int>(b.size()), &error, nullptr);
    if (!v) Fail(file, "not a readable Ogg Vorbis stream (decoder error " + std::to_string(error) + ")");
    stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels != 1 && info.channels != 2) {
        // Fail throws, so the decoder has to be closed before it.
        stb_vorbis_close(v);
        Fail(file, std::to_string(info.channels) + " channels (only mono and stereo)");
    }
    std::vector<int16_t> out;
    std::vector<int16_t> block(4096 * info.channels);
    for (;;) {
        // The size passed in counts shorts, while the result counts frames per channel, hence the
        // multiplication in the insert.
        int frames =
            stb_vorbis_get_samples_short_interleaved(v, info.channels, block.data(), static_cast<int>(block.size()));
        if (frames <= 0) break;
        out.insert(out.end(), block.begin(), block.begin() + frames * info.channels);
    }
    error = stb_vorbis_get_error(v);
    stb_vorbis_close(v);
    // An error after some output keeps what was decoded; only a stream that failed without
    // yielding a sample is refused.
    if (error != VORBIS__no_error && out.empty())
        Fail(file, "Ogg Vorbis stream could not be decoded (decoder error " + std::to_string(error) + ")");
    return std::make_shared<AudioClip>(name, info.channels, static_cast<int>(info.sample_rate), std::move(out));
}
} // namespace

const std::vector<std::string>& AudioFileExtensions() {
    static const std::vector<std::string> exts{".wav", ".ogg", ""};
    return exts;
}

std::shared_ptr<AudioClip> DecodeAudio(const std::string& clipName, const std::string& file,
                                       const std::vector<uint8_t>& bytes) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return DecodeWav(clipName, file, bytes);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return DecodeOgg(clipName, file, bytes);
    if (bytes.empty()) Fail(file, "empty file");
    Fail(file, "neither a WAV nor an Ogg Vorbis file");
}

// When a request runs this, an error thrown here travels through its future to
// AudioClipRequest::Collect.
std::shared_ptr<AudioClip> DecodeAudioFile(const std::string& clipName, const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail(file, "cannot be opened");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodeAudio(clipName, file, bytes);
}

} // namespace engine
