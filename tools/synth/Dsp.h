// The synthesizer's building blocks: a seeded noise source, filters whose frequency may move per sample,
// envelopes and mixing into mono buffers at one sample rate.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;
using Buffer = std::vector<float>;

inline int Samples(float seconds) { return static_cast<int>(seconds * kRate); }

// xorshift32: the same seed gives the same sound on every build.
class Rng {
public:
    explicit Rng(uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    float Uniform() { return static_cast<float>(Next() >> 8) / 16777216.0f; } // [0, 1)
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }
    float Noise() { return Uniform() * 2 - 1; }

private:
    uint32_t s_;
};

// Second-order filter (RBJ cookbook forms); call Set* whenever the frequency moves.
class Biquad {
public:
    void SetLowPass(float freq, float q);
    void SetHighPass(float freq, float q);
    // Unit gain at the centre frequency.
    void SetBandPass(float freq, float q);
    float Process(float x);

private:
    void Set(float b0, float b1, float b2, float a0, float a1, float a2);
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// exp(-t / tau) after a linear attack of `attack` seconds.
float Decay(float t, float attack, float tau);
// Exponential glide from `from` to `to` over `seconds`, then held.
float Glide(float t, float from, float to, float seconds);

// A decaying sine (a struck mode) added into `out` at `start` seconds.
void AddMode(Buffer& out, float start, float freq, float amp, float tau, float attack = 0.0005f);
// A burst of noise through a band-pass filter, shaped by Decay.
void AddNoiseBurst(Buffer& out, Rng& rng, float start, float freq, float q, float amp, float attack, float tau);
// A sine whose frequency drops exponentially (kicks, thumps).
void AddThump(Buffer& out, float start, float fromHz, float toHz, float glide, float amp, float tau);

// Scales to the given peak and fades the last few milliseconds to zero, so no clip ends in a click.
void Finish(Buffer& b, float peak);

} // namespace synth
