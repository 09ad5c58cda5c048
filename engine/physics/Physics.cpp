/*
 * Holds the process-wide physics settings in one Settings object reached through S(). Layer
 * functions check their arguments first, and changes to the collision matrix raise a version
 * number that worlds can compare.
 */
#include "engine/physics/Physics.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace engine::Physics {

namespace {
struct Settings {
    Vector3 gravity{0, -9.81f, 0};
    float sleepThreshold = 0.005f;
    uint32_t masks[kLayerCount];
    uint64_t matrixVersion = 0;
    Settings() {
        // Bit j of masks[i] set means layers i and j collide.
        for (auto& m : masks) m = 0xffffffffu;
    }
};
Settings& S() {
    static Settings s;
    return s;
}
void CheckLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) throw std::out_of_range("layer " + std::to_string(layer) + " is not 0..31");
}
} // namespace

Vector3 gravity() { return S().gravity; }
void setGravity(const Vector3& g) { S().gravity = g; }
float sleepThreshold() { return S().sleepThreshold; }
void setSleepThreshold(float threshold) { S().sleepThreshold = threshold; }

void IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    CheckLayer(layer1);
    CheckLayer(layer2);
    // Ignoring 3 and 5 clears bit 5 of masks[3] and bit 3 of masks[5]; writing both keeps the
    // matrix symmetric.
    uint32_t b1 = 1u << layer1, b2 = 1u << layer2;
    const uint32_t before1 = S().masks[layer1], before2 = S().masks[layer2];
    if (ignore) {
        S().masks[layer1] &= ~b2;
        S().masks[layer2] &= ~b1;
    } else {
        S().masks[layer1] |= b2;
        S().masks[layer2] |= b1;
    }
    // Repeating a setting leaves the version alone, so no refiltering is prompted.
    if (S().masks[layer1] != before1 || S().masks[layer2] != before2) ++S().matrixVersion;
}

bool GetIgnoreLayerCollision(int layer1, int layer2) {
    CheckLayer(layer1);
    CheckLayer(layer2);
    return (S().masks[layer1] & (1u << layer2)) == 0;
}

int32_t CollisionMask(int layer) {
    CheckLayer(layer);
    // A layer that collides with everything reads as -1 here.
    return static_cast<int32_t>(S().masks[layer]);
}

uint64_t CollisionMatrixVersion() { return S().matrixVersion; }

// The version keeps counting up, so that a world made before the reset also sees the change.
void ResetSettings() {
    // Taken before the assignment below, which sets the counter back to 0.
    const uint64_t version = S().matrixVersion + 1;
    S() = Settings();
    S().matrixVersion = version;
}

} // namespace engine::Physics
