// 16-bit mono PCM WAV files.
#pragma once

#include <string>

#include "tools/synth/Dsp.h"

namespace synth {

// Returns false when the file cannot be written.
bool WriteWav(const std::string& path, const Buffer& samples);

} // namespace synth
