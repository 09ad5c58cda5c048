// Hard impacts: a man dropped on the ground breaks limbs through worker cuts; a broken hips or thigh
// kills him by a crash, a broken head or arm only breaks, and the lower legs never break.
#include <gtest/gtest.h>

#include <numeric>

#include "engine/core/Random.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/scene/GameObject.h"
#include "game/Men/ManDefault.h"
#include "tests/game/Men/ManHarness.h"

using engine::Vector3;

namespace {

// Mass of every body under the character, cut-off pieces included.
float TotalMass(const ManDefault& man) {
    float sum = 0;
    for (auto* b : man.gameObject()->GetComponentsInChildren<engine::ArticulationBody>()) sum += b->mass();
    return sum;
}

int PieceCount(const ManDefault& man) {
    int n = 0;
    for (auto* p : man.gameObject()->GetComponentsInChildren<ManPart>()) n += p->CutLevel() > 0 ? 1 : 0;
    return n;
}

bool Played(const RecordingLevel& level, const std::string& clip, LevelVibration vibration) {
    for (const auto& s : level.sounds)
        if (s.name == clip && s.vibration == vibration) return true;
    return false;
}

bool LostAPieceOf(const ManDefault& man, std::initializer_list<const ManPart*> parts) {
    for (const ManPart* p : parts)
        if (p && !p->CutParts().empty()) return true;
    return false;
}

// Feet first the legs take the blow and at most an arm breaks; flat on his back or side the body takes it
// and something breaks, and the hips and thighs may hit hard enough to break. A broken hips or thigh always means death
// by crash.
TEST(ManDefaultImpact, DroppedFrom15UnitsDiesByCrashWhenTheHipsOrAThighBreak) {
    struct Case {
        engine::Vector3 euler;
        bool flat;
    } cases[] = {{{0, 0, 0}, false}, {{-90, 0, 0}, true}, {{0, 0, 90}, true}};
    int flatCrashes = 0;
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 2u}) {
            engine::Random::InitState(seed);
            ManHarness h;
            ManDefault& man = h.Spawn({0, 15, 0}, engine::Quaternion::Euler(c.euler));
            // Far behind everything, so that no piece is culled while the masses are counted.
            h.followCamera = false;
            h.camera->setPosition({0, 5, -100});
            const float mass = TotalMass(man);
            h.Run(3, [](float) { return ManInput{}; });
            const bool coreBroken = LostAPieceOf(man, {man.hips.get(), man.thighL.get(), man.thighR.get()});
            const std::string where = "euler x " + std::to_string(c.euler.x) + " z " + std::to_string(c.euler.z) +
                                      " seed " + std::to_string(seed);
            if (coreBroken) { EXPECT_TRUE(man.Crashed()) << where; }
            if (!c.flat) { EXPECT_FALSE(man.Crashed()) << "feet first, " << where; }
            flatCrashes += c.flat && man.Crashed() ? 1 : 0;
            EXPECT_EQ(man.Alive(), !man.Crashed()) << where;
            EXPECT_EQ(Played(h.level, "ガラスが割れる2", LevelVibration::Strong), man.Crashed())
                << "the player's crash sounds and vibrates, " << where;
            EXPECT_FALSE(LostAPieceOf(man, {man.lowerLegL.get(), man.lowerLegR.get()})) << "lower legs never break";
            if (c.flat) { EXPECT_GT(PieceCount(man), 0) << "a 15-unit drop on the body breaks something, " << where; }
            EXPECT_NEAR(TotalMass(man), mass, 1e-3f) << "cutting keeps the mass, " << where;
        }
    }
    EXPECT_GE(flatCrashes, 1) << "of 4 flat drops";
}

// Lying flat, a fall onto the body is a crash from 3 units but not from 1: the drop a collapse amounts to
// is survived, a real fall is not.
TEST(ManDefaultImpact, AFlatFallKillsFromThreeUnitsButNotFromOne) {
    struct Case {
        float height, pitch;
        bool dies;
    } cases[] = {{1, 90, false}, {1, -90, false}, {3, 90, true}, {3, -90, true}};
    for (const Case& c : cases) {
        engine::Random::InitState(5);
        ManHarness h;
        ManDefault& man = h.Spawn({0, c.height, 0}, engine::Quaternion::Euler(c.pitch, 0, 0));
        h.Run(3, [](float) { return ManInput{}; });
        EXPECT_EQ(man.Crashed(), c.dies) << "from " << c.height << ", pitch " << c.pitch;
        EXPECT_EQ(man.Alive(), !c.dies) << "from " << c.height << ", pitch " << c.pitch;
    }
}

struct HitCase {
    const char* limb;
    bool kills;
    bool cuts;
};

class ManDefaultHit : public ::testing::TestWithParam<HitCase> {};

TEST_P(ManDefaultHit, HardGroundHitOnALimb) {
    const HitCase& c = GetParam();
    engine::Random::InitState(11);
    ManHarness h;
    ManDefault& man = h.Spawn();
    ManPart* part = nullptr;
    for (ManPart* p : man.gameObject()->GetComponentsInChildren<ManPart>())
        if (p->gameObject()->name() == c.limb) part = p;
    ASSERT_NE(part, nullptr);
    const float mass = part->Body()->mass();
    const Vector3 center = part->Body()->worldCenterOfMass();
    // A speed change of 7 units/s, as in a fall of 2.5 units onto the limb: past every limb's threshold.
    man.OnHitGround(part, {0, 7, 0}, center + Vector3(0, -0.05f, 0), {0, 1, 0});
    EXPECT_EQ(part->CutPending(), c.cuts);
    EXPECT_EQ(!man.Alive(), c.kills);
    EXPECT_EQ(man.Crashed(), c.kills);
    EXPECT_EQ(Played(h.level, "ガラスが割れる3", LevelVibration::None), c.cuts && !c.kills) << "a break without death";
    h.Frame();
    ASSERT_EQ(part->CutParts().size(), c.cuts ? 1u : 0u);
    if (c.cuts) {
        ManPart* piece = part->CutParts()[0].get();
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->CutLevel(), 1);
        EXPECT_NEAR(part->Body()->mass() + piece->Body()->mass(), mass, 1e-4f);
        EXPECT_EQ(part->Model()->FaceCount() > 0 && piece->Model()->FaceCount() > 0, true);
    }
}

INSTANTIATE_TEST_SUITE_P(Limbs, ManDefaultHit,
                         ::testing::Values(HitCase{"Hips", true, true}, HitCase{"Thigh.L", true, true},
                                           HitCase{"Head", false, true}, HitCase{"Forearm.R", false, true},
                                           HitCase{"UpperArm.L", false, true}, HitCase{"LowerLeg.L", false, false}),
                         [](const auto& info) {
                             std::string n = info.param.limb;
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

} // namespace
