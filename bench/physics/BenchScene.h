// The benchmark scene, shared by the engine run and the direct-Bullet run: a half-pipe of 60,000
// triangles and men of ten capsules (hips root; spherical hips, shoulders; revolute knees, elbows).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace bench {

enum class Joint { Root, Fixed, Spherical, Revolute };

struct Part {
    const char* name;
    int parent; // index in kMan, -1 for the hips
    Joint joint;
    float pivot[3]; // joint position in the parent's frame (from its centre of mass)
    float length;   // along y; the joint sits at the top, the centre of mass halfway down
    float radius;
    float mass;
};

// Capsules hang down from their joints; the hips' pivot entry is their world height.
inline constexpr Part kMan[] = {
    {"Hips", -1, Joint::Root, {0, 1.08f, 0}, 0.0f, 0.16f, 10},
    {"Head", 0, Joint::Fixed, {0, 0.62f, 0}, 0.30f, 0.13f, 4},
    {"ThighL", 0, Joint::Spherical, {-0.1f, -0.08f, 0}, 0.44f, 0.08f, 6},
    {"ShinL", 2, Joint::Revolute, {0, -0.22f, 0}, 0.44f, 0.06f, 3},
    {"ThighR", 0, Joint::Spherical, {0.1f, -0.08f, 0}, 0.44f, 0.08f, 6},
    {"ShinR", 4, Joint::Revolute, {0, -0.22f, 0}, 0.44f, 0.06f, 3},
    {"UpperArmL", 0, Joint::Spherical, {-0.26f, 0.38f, 0}, 0.30f, 0.05f, 2},
    {"ForearmL", 6, Joint::Revolute, {0, -0.15f, 0}, 0.28f, 0.045f, 1.5f},
    {"UpperArmR", 0, Joint::Spherical, {0.26f, 0.38f, 0}, 0.30f, 0.05f, 2},
    {"ForearmR", 8, Joint::Revolute, {0, -0.15f, 0}, 0.28f, 0.045f, 1.5f},
};
inline constexpr int kParts = sizeof(kMan) / sizeof(kMan[0]);
inline constexpr float kHipsWidth = 0.34f; // the hips capsule lies along x
inline constexpr float kKneeLimit = 2.4f;  // revolute joints bend 0..kKneeLimit radians
inline constexpr float kTorque = 4;        // random joint torques in [-kTorque, kTorque] (N·m)
inline constexpr float kStep = 1.0f / 240;

// Centre of mass of part i relative to its parent's, in the parent's frame (all frames start aligned).
inline void Offset(int i, float out[3]) {
    const Part& p = kMan[i];
    out[0] = p.pivot[0];
    out[1] = p.pivot[1] - p.length / 2;
    out[2] = p.pivot[2];
}

// Inertia of a solid capsule-like rod along y (radius r, length l) of mass m.
inline void Inertia(int i, float out[3]) {
    const Part& p = kMan[i];
    float l = i == 0 ? kHipsWidth : p.length, r = p.radius;
    float along = 0.5f * p.mass * r * r, across = p.mass * (3 * r * r + l * l) / 12;
    out[0] = i == 0 ? along : across;
    out[1] = i == 0 ? across : along;
    out[2] = across;
}

// A half-pipe along z: a half circle of radius 12 across, 120 long; 100 × 300 quads.
struct HalfPipe {
    std::vector<float> vertices; // x, y, z
    std::vector<int> indices;
};
inline HalfPipe MakeHalfPipe() {
    constexpr int across = 100, along = 300;
    constexpr float radius = 12, length = 120;
    HalfPipe h;
    for (int j = 0; j <= along; ++j)
        for (int i = 0; i <= across; ++i) {
            float a = -1.5707963f + 3.1415927f * i / across;
            h.vertices.insert(h.vertices.end(),
                              {radius * std::sin(a), radius - radius * std::cos(a), -length / 2 + length * j / along});
        }
    for (int j = 0; j < along; ++j)
        for (int i = 0; i < across; ++i) {
            int v = j * (across + 1) + i;
            h.indices.insert(h.indices.end(), {v, v + across + 1, v + 1, v + 1, v + across + 1, v + across + 2});
        }
    return h;
}

// Where man k stands: side by side across the bottom of the pipe.
inline float StandX(int k, int count) { return (k - (count - 1) * 0.5f) * 1.2f; }

// The same torque sequence for both runs: a small LCG, [-1, 1).
struct Noise {
    uint32_t state = 12345;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

} // namespace bench
