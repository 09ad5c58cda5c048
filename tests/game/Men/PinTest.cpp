// A pinned figure (the shop's row, the offer's pedestal) stays where it was pinned while it walks on the spot
// with the pointer held: every character, with the shop's gains.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/control/PidSettings.h"
#include "game/Men/Man.h"
#include "tests/game/Men/ManHarness.h"

TEST(Pin, EveryCharacterStaysOnItsSpotWhileHeld) {
    for (const char* name : {"ManDefault", "ManDefaultCtrl2", "ManDefaultCtrl5", "ManDefaultCtrl7", "ManDefaultCtrl11",
                             "ManDefaultCtrl25", "ManPolygon42"}) {
        ManHarness h;
        Man& man = h.SpawnMan(name);
        Pelmo::PidSettings pid(2000, 0, 200);
        man.Fix(pid);
        const engine::Vector3 start = man.CenterPosition();
        float farthest = 0;
        h.Run(5, [&](float) {
            const engine::Vector3 d = man.CenterPosition() - start;
            farthest = std::max(farthest, engine::Vector3(d.x, 0, d.z).magnitude());
            return ManInput{true, 0, 0};
        });
        EXPECT_LT(farthest, 0.3f) << name << " walked off his spot";
    }
}
