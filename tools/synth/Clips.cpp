#include "tools/synth/Clips.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {
// Button clicks: a short tonal blip with a tiny noise transient in front.
Buffer Click(Rng& rng, int variant) {
    Buffer b(Samples(variant == 19 ? 0.3f : 0.16f));
    AddNoiseBurst(b, rng, 0, 4000, 0.7f, 0.25f, 0.0002f, 0.0015f);
    if (variant == 7) { // a plain "pock"
        AddThump(b, 0, 1600, 1000, 0.03f, 1.0f, 0.018f);
    } else if (variant == 10) { // two rising tones: something was bought
        AddMode(b, 0, 880, 0.8f, 0.025f, 0.002f);
        AddMode(b, 0.055f, 1320, 0.9f, 0.035f, 0.002f);
        AddMode(b, 0.055f, 2640, 0.2f, 0.02f, 0.002f);
    } else { // a bright bell-like "ping"
        AddMode(b, 0, 2093, 0.8f, 0.07f, 0.001f);
        AddMode(b, 0, 3136, 0.35f, 0.05f, 0.001f);
        AddMode(b, 0, 5274, 0.12f, 0.025f, 0.001f);
    }
    Finish(b, 0.85f);
    return b;
}

// Scene change: noise through a band-pass sweeping upwards, a rising shimmer under it.
Buffer SceneChange(Rng& rng, int) {
    const float T = 1.0f;
    Buffer b(Samples(T));
    Biquad bp;
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float f = Glide(t, 250, 5000, 0.9f * T);
        bp.SetBandPass(f, 2.0f);
        float env = std::pow(std::sin(kPi * t / T), 1.5f);
        phase += 2 * kPi * Glide(t, 400, 1600, T) / kRate;
        b[i] = env * (bp.Process(rng.Noise()) * 1.6f + 0.15f * std::sin(phase));
    }
    Finish(b, 0.8f);
    return b;
}

// Glass: a sharp crack, then shards ringing at high, unrelated frequencies, densest at first.
Buffer GlassBreak(Rng& rng, int variant) {
    const bool heavy = variant == 2;
    Buffer b(Samples(heavy ? 1.2f : 1.4f));
    AddNoiseBurst(b, rng, 0, 3500, 0.6f, 1.0f, 0.0005f, 0.015f);
    AddThump(b, 0, 220, 90, 0.04f, heavy ? 0.7f : 0.35f, heavy ? 0.06f : 0.03f);
    if (heavy) AddNoiseBurst(b, rng, 0, 600, 0.8f, 0.6f, 0.001f, 0.05f);
    const int shards = heavy ? 55 : 75;
    for (int i = 0; i < shards; ++i) {
        float u = rng.Uniform();
        float start = 0.005f + 0.85f * u * u;
        float amp = rng.Range(0.15f, 0.5f) * std::exp(-start / 0.45f);
        float freq = rng.Range(2500, 9500);
        AddMode(b, start, freq, amp, rng.Range(0.015f, 0.12f), 0.0003f);
        AddNoiseBurst(b, rng, start, freq, 3.0f, amp * 0.6f, 0.0002f, 0.004f);
    }
    // the fine glitter of small pieces settling
    Biquad hp;
    hp.SetHighPass(4500, 0.7f);
    float grain = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        if (rng.Uniform() < 0.002f) grain = rng.Uniform();
        grain *= 0.999f;
        b[i] += 0.3f * grain * Decay(t, 0.002f, 0.3f) * hp.Process(rng.Noise());
    }
    Finish(b, 0.9f);
    return b;
}

// A man's scream that fades: a rough voice on a pitch that jumps up and sags, through "ah" formants
// that close towards "oh" as it fades away.
Buffer ScreamFadeOut(Rng& rng, int) {
    const float T = 2.0f;
    Buffer b(Samples(T));
    Biquad f1, f2, f3, breath;
    breath.SetHighPass(1500, 0.7f);
    float phase = 0, jitter = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float f0 = t < 0.15f ? Glide(t, 180, 330, 0.15f) : Glide(t - 0.15f, 330, 190, T - 0.15f);
        jitter = 0.999f * jitter + 0.02f * rng.Noise();
        f0 *= 1 + 0.03f * std::sin(2 * kPi * 5.5f * t) + 0.05f * jitter;
        phase += f0 / kRate;
        phase -= std::floor(phase);
        float source = std::tanh(2.5f * (2 * phase - 1)) + 0.25f * breath.Process(rng.Noise());
        float close = std::min(t / T, 1.0f);
        f1.SetBandPass(750 - 200 * close, 5);
        f2.SetBandPass(1200 - 300 * close, 6);
        f3.SetBandPass(2500, 8);
        float voice = f1.Process(source) + 0.6f * f2.Process(source) + 0.35f * f3.Process(source);
        float env = t < 0.35f ? std::min(t / 0.06f, 1.0f) : std::exp(-(t - 0.35f) / 0.45f);
        b[i] = env * std::tanh(1.5f * voice);
    }
    Finish(b, 0.9f);
    return b;
}

// Leather soles: a hard heel click with a low knock of the floor, then the softer slap of the toe.
Buffer LeatherStep(Rng& rng, int) {
    Buffer b(Samples(0.28f));
    float click = rng.Range(1900, 2600);
    AddNoiseBurst(b, rng, 0, click, 1.5f, 1.0f, 0.0008f, 0.012f);
    AddThump(b, 0, 140, 100, 0.02f, 0.5f, 0.025f);
    AddNoiseBurst(b, rng, 0.004f, 1200, 1.0f, 0.25f, 0.002f, 0.03f);
    float toe = rng.Range(0.065f, 0.095f);
    AddNoiseBurst(b, rng, toe, click * 0.8f, 1.5f, rng.Range(0.35f, 0.5f), 0.0008f, 0.008f);
    AddThump(b, toe, 120, 90, 0.02f, 0.2f, 0.015f);
    Finish(b, 0.85f);
    return b;
}

// High heels: a sharp, ringing tick of the thin heel and hardly any body.
Buffer HeelStep(Rng& rng, int) {
    Buffer b(Samples(0.22f));
    AddNoiseBurst(b, rng, 0, 6000, 0.8f, 0.8f, 0.0002f, 0.0015f);
    float ring = rng.Range(3200, 3800);
    AddMode(b, 0, ring, 0.6f, 0.025f, 0.0003f);
    AddMode(b, 0, ring * 1.57f, 0.3f, 0.012f, 0.0003f);
    AddThump(b, 0, 220, 180, 0.01f, 0.2f, 0.01f);
    AddNoiseBurst(b, rng, rng.Range(0.035f, 0.05f), 2500, 1.0f, 0.25f, 0.001f, 0.01f);
    Finish(b, 0.8f);
    return b;
}

// Sand: hundreds of tiny grains crunching under a soft, dull press.
Buffer SandStep(Rng& rng, int) {
    Buffer b(Samples(0.4f));
    const int grains = 600;
    for (int i = 0; i < grains; ++i) {
        float start = rng.Uniform() * 0.3f;
        float amp = rng.Range(0.05f, 0.3f) * Decay(start, 0.03f, 0.09f);
        AddNoiseBurst(b, rng, start, rng.Range(1200, 4500), 1.2f, amp, 0.0003f, rng.Range(0.0006f, 0.002f));
    }
    Biquad lp, hp;
    lp.SetLowPass(3500, 0.7f);
    hp.SetHighPass(300, 0.7f);
    for (float& v : b) v = hp.Process(lp.Process(v));
    AddThump(b, 0, 90, 60, 0.03f, 0.15f, 0.04f);
    Finish(b, 0.75f);
    return b;
}

// Metal: the inharmonic partials of a heavy iron plate.
void AddIronClank(Buffer& b, Rng& rng, float start, float amp) {
    static const float partials[] = {180, 431, 797, 1263, 1850, 2611};
    static const float taus[] = {0.5f, 0.35f, 0.25f, 0.18f, 0.12f, 0.08f};
    for (int i = 0; i < 6; ++i) AddMode(b, start, partials[i] * rng.Range(0.98f, 1.02f), amp / (1 + 0.4f * i), taus[i]);
    AddNoiseBurst(b, rng, start, 1500, 0.7f, amp * 0.8f, 0.0005f, 0.02f);
}

// Opening an iron door: the latch, the hinge squealing in stick-slip jerks, and the door meeting its stop.
Buffer IronDoorOpen(Rng& rng, int) {
    const float T = 1.6f;
    Buffer b(Samples(T));
    AddIronClank(b, rng, 0, 0.3f);
    Biquad r1, r2, r3;
    r1.SetBandPass(520, 20);
    r2.SetBandPass(1150, 25);
    r3.SetBandPass(2300, 30);
    float rate = 90, phase = 0;
    for (size_t i = Samples(0.12f); i < static_cast<size_t>(Samples(1.25f)); ++i) {
        float t = static_cast<float>(i) / kRate;
        rate = std::clamp(rate + rng.Noise() * 0.6f, 55.0f, 150.0f);
        phase += rate / kRate;
        float pulse = 0;
        if (phase >= 1) {
            phase -= 1;
            pulse = rng.Range(0.5f, 1.0f);
        }
        float env = std::sin(kPi * (t - 0.12f) / 1.13f);
        float x = pulse * env;
        b[i] += 60 * (r1.Process(x) + 0.8f * r2.Process(x) + 0.4f * r3.Process(x));
    }
    AddIronClank(b, rng, 1.28f, 0.5f);
    Finish(b, 0.85f);
    return b;
}

// Kicking a door in: the boom of the blow, the frame cracking, splinters and the door hitting the wall.
Buffer DoorKick(Rng& rng, int) {
    Buffer b(Samples(1.2f));
    AddThump(b, 0, 75, 45, 0.08f, 1.0f, 0.18f);
    AddNoiseBurst(b, rng, 0, 700, 0.6f, 0.9f, 0.0008f, 0.06f);
    AddNoiseBurst(b, rng, 0.01f, 900, 1.0f, 0.6f, 0.001f, 0.12f);
    AddMode(b, 0, 190, 0.4f, 0.15f);
    AddMode(b, 0, 410, 0.3f, 0.12f);
    for (int i = 0; i < 40; ++i) {
        float start = rng.Range(0.02f, 0.5f);
        AddNoiseBurst(b, rng, start, rng.Range(1500, 4000), 2.0f, 0.35f * std::exp(-start / 0.2f), 0.0005f,
                      rng.Range(0.003f, 0.015f));
    }
    AddThump(b, 0.45f, 90, 55, 0.05f, 0.5f, 0.12f);
    AddNoiseBurst(b, rng, 0.45f, 600, 0.7f, 0.4f, 0.001f, 0.05f);
    Finish(b, 0.9f);
    return b;
}

// A hit: a dull punch whose pitch drops fast, with a click on top.
Buffer Hit(Rng& rng, int) {
    Buffer b(Samples(0.35f));
    AddThump(b, 0, 160, 55, 0.08f, 1.0f, 0.09f);
    AddNoiseBurst(b, rng, 0, 2500, 0.7f, 0.6f, 0.0003f, 0.008f);
    AddNoiseBurst(b, rng, 0, 400, 1.0f, 0.4f, 0.001f, 0.04f);
    for (float& v : b) v = std::tanh(1.8f * v);
    Finish(b, 0.9f);
    return b;
}

// A beep: a short square-ish tone with soft edges.
Buffer Beep(Rng&, int) {
    const float T = 0.25f;
    Buffer b(Samples(T));
    for (size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float w = 2 * kPi * 1046.5f * t;
        float edge = std::min({t / 0.005f, (T - t) / 0.01f, 1.0f});
        b[i] = edge * (std::sin(w) + std::sin(3 * w) / 3 + std::sin(5 * w) / 5);
    }
    Finish(b, 0.6f);
    return b;
}
} // namespace

const std::vector<ClipRecipe>& AllClips() {
    static const std::vector<ClipRecipe> clips = [] {
        std::vector<ClipRecipe> c = {
            {"決定ボタンを押す7", Click, 7},
            {"決定ボタンを押す10", Click, 10},
            {"決定ボタンを押す19", Click, 19},
            {"シーン切り替え2", SceneChange, 0},
            {"ガラスが割れる2", GlassBreak, 2},
            {"ガラスが割れる3", GlassBreak, 3},
            {"男性の悲鳴フェードアウト", ScreamFadeOut, 0},
            {"鉄の扉を開ける", IronDoorOpen, 0},
            {"ドアを蹴破る", DoorKick, 0},
            {"打撃2", Hit, 0},
            {"ビープ音2", Beep, 0},
        };
        for (int n = 0; n < 4; ++n) {
            c.push_back({"革靴で歩く_" + std::to_string(n), LeatherStep, n});
            c.push_back({"ハイヒールで歩く_" + std::to_string(n), HeelStep, n});
            c.push_back({"砂の上を歩く_" + std::to_string(n), SandStep, n});
        }
        return c;
    }();
    return clips;
}

} // namespace synth
