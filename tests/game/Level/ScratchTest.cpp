/*
 * Probes three courses for ground at ten x positions, from height 50 at z 30, and prints the
 * results without checking them against expected values.
 */
#include "tests/game/Level/HazardFixture.h"
namespace {
using engine::Vector3;
TEST_F(HazardFixture, Scratch) {
    for (const char* name : {"Level07", "Level10", "Level12"}) {
        Level* level = Start(name);
        for (float x : {0.f, 2.f, 4.f, 6.f, 7.f, 8.f, 9.f, 10.f, 11.f, 12.f}) {
            float y = 0;
            bool ok = Level::TryGetGroundY({x, 50, 30}, y, true);
            printf("%s x=%.1f ground %d y=%.2f\n", name, x, ok, y);
        }
        engine::DestroyImmediate(level->gameObject());
    }
}
} // namespace
