/*
 * Writes a 44-byte header and then the samples, low byte first whatever the host's byte order,
 * with floats clamped to the 16-bit range.
 */
#include "tools/synth/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace synth {

namespace {
void U32(std::ofstream& o, uint32_t v) {
    char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    o.write(b, 4);
}
void U16(std::ofstream& o, uint16_t v) {
    char b[2] = {char(v), char(v >> 8)};
    o.write(b, 2);
}
} // namespace

bool WriteWav(const std::string& path, const Buffer& samples) {
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    if (!o) return false;
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    o.write("RIFF", 4);
    // This size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the samples.
    U32(o, 36 + dataBytes);
    o.write("WAVEfmt ", 8);
    U32(o, 16);
    U16(o, 1); // PCM
    U16(o, 1); // mono
    U32(o, kRate);
    U32(o, kRate * 2);
    U16(o, 2);
    U16(o, 16);
    o.write("data", 4);
    U32(o, dataBytes);
    for (float v : samples)
        U16(o, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
    // A stream error sticks, so this one test also reports failures seen by the earlier writes.
    return static_cast<bool>(o);
}

} // namespace synth
