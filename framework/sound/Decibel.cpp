/*
 * Converts amplitudes, where a factor of ten is 20 dB: 0.1 gives -20.
 */
#include "framework/sound/Decibel.h"

#include <cmath>
#include <limits>

namespace Pelmo {

float ToDecibel(float linear) { return linear > 0 ? 20.0f * std::log10(linear) : std::numeric_limits<float>::lowest(); }

float FromDecibel(float decibel) { return std::pow(10.0f, decibel / 20.0f); }

} // namespace Pelmo
