// Sound levels in decibels: 0 dB is full scale, linear = 10^(dB / 20).
#pragma once

namespace Pelmo {

// 20 log10(x) for x > 0, the most negative float otherwise.
float ToDecibel(float linear);
float FromDecibel(float decibel);

} // namespace Pelmo
