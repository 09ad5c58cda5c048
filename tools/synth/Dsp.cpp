/*
 * Builds sounds by adding decaying sines and filtered noise into a float buffer. The Add functions
 * hand a per-sample function to Render, which picks the sample range and mixes with +=, so layers
 * can overlap in one buffer. Decay shapes the loudness of each layer. Finish rescales the whole
 * buffer, so it belongs after the last layer.
 */
#include "tools/synth/Dsp.h"

#include <algorithm>
#include <cmath>

namespace synth {

// Dividing by a0 here lets Process leave that term out. The past samples stay untouched, so a
// filter can be retuned in the middle of a sound.
void Biquad::Set(float b0, float b1, float b2, float a0, float a1, float a2) {
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = a1 / a0;
    a2_ = a2 / a0;
}

void Biquad::SetLowPass(float freq, float q) {
    // The cap of 19845 Hz keeps w below pi, so alpha stays positive for a positive freq and q.
    float w = 2 * kPi * std::min(freq, 0.45f * kRate) / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::SetHighPass(float freq, float q) {
    float w = 2 * kPi * std::min(freq, 0.45f * kRate) / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::SetBandPass(float freq, float q) {
    float w = 2 * kPi * std::min(freq, 0.45f * kRate) / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

float Biquad::Process(float x) {
    float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

float Decay(float t, float attack, float tau) {
    if (t < 0) return 0;
    float a = attack > 0 ? std::min(t / attack, 1.0f) : 1.0f;
    return a * std::exp(-std::max(t - attack, 0.0f) / tau);
}

// Both ends must be non-zero and of the same sign. Halfway from 160 to 40 gives 160 * 0.25^0.5 =
// 80.
float Glide(float t, float from, float to, float seconds) {
    if (t >= seconds) return to;
    return from * std::pow(to / from, t / seconds);
}

namespace {
// Samples from `start` until the envelope has died away (about 7 time constants) or the buffer ends.
template <class F> void Render(Buffer& out, float start, float tau, F&& sample) {
    int begin = std::max(0, Samples(start));
    int end = std::min(static_cast<int>(out.size()), begin + Samples(7 * tau) + 1);
    for (int i = begin; i < end; ++i) out[i] += sample(static_cast<float>(i - begin) / kRate);
}
} // namespace

void AddMode(Buffer& out, float start, float freq, float amp, float tau, float attack) {
    Render(out, start, tau + attack,
           [&](float t) { return amp * Decay(t, attack, tau) * std::sin(2 * kPi * freq * t); });
}

void AddNoiseBurst(Buffer& out, Rng& rng, float start, float freq, float q, float amp, float attack, float tau) {
    Biquad f;
    f.SetBandPass(freq, q);
    Render(out, start, tau + attack, [&](float t) { return amp * Decay(t, attack, tau) * f.Process(rng.Noise()); });
}

void AddThump(Buffer& out, float start, float fromHz, float toHz, float glide, float amp, float tau) {
    float phase = 0;
    Render(out, start, tau, [&](float t) {
        // Phase is summed step by step because the frequency moves, which relies on Render calling
        // in time order.
        phase += 2 * kPi * Glide(t, fromHz, toHz, glide) / kRate;
        return amp * Decay(t, 0.001f, tau) * std::sin(phase);
    });
}

void Finish(Buffer& b, float peak) {
    float max = 0;
    for (float v : b) max = std::max(max, std::abs(v));
    // A silent or empty buffer gets gain 0 instead of a division by zero.
    float gain = max > 0 ? peak / max : 0;
    int fade = std::min(static_cast<int>(b.size()), Samples(0.005f));
    for (size_t i = 0; i < b.size(); ++i) {
        size_t fromEnd = b.size() - i;
        float f = fromEnd < static_cast<size_t>(fade) ? static_cast<float>(fromEnd) / fade : 1.0f;
        b[i] *= gain * f;
    }
}

} // namespace synth
