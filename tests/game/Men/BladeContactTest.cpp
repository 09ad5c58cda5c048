// Two characters in one scene: a blade carried by one touches a limb of the other and the physics contact
// cuts it. A cut forearm only breaks; a cut thigh kills, by MyBlade when the blade is the player's and by
// OtherBlade otherwise. A character's own blades never cut it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "game/Level/Blade.h"
#include "game/Level/Player.h"
#include "game/Men/ManDefaultCtrl11.h"
#include "game/Men/ManDefaultCtrl25.h"
#include "tests/game/Men/ManHarness.h"

using engine::Vector3;

namespace {

constexpr const char* kBreak = "ガラスが割れる3";

ManPivotFoot& SpawnOther(ManHarness& h, const std::string& name, const Vector3& position) {
    engine::GameObject* holder = engine::GameObject::Create("Rival", h.scene);
    holder->transform()->setPosition(position);
    engine::GameObject* copy = engine::Instantiate(Man::Load(name)->gameObject(), holder->transform());
    auto& man = dynamic_cast<ManPivotFoot&>(*copy->GetComponent<Man>());
    man.ManualStart(&h.level, nullptr, std::nullopt);
    return man;
}

Blade& RightBlade(ManPivotFoot& man) { return *man.forearmR->gameObject()->GetComponentInChildren<Blade>(); }

// A forearm hangs close beside the hips: the left arm is lifted out sideways, so that a blade can reach the
// forearm alone.
void LiftLeftArm(ManPivotFoot& man) {
    engine::ArticulationReducedSpace q = man.upperArmL->Body()->jointPosition();
    q[2] = -0.9f;
    man.upperArmL->Body()->setJointPosition(q);
}

// Where the holder of a character must stand so that its part named `limb` sits on the outer half of the
// blade: a character spawned at `probe` tells where its part is.
Vector3 PlaceOnBlade(ManHarness& h, const std::string& name, const std::string& limb, const Blade& blade,
                     const Vector3& probe) {
    ManPivotFoot& trial = SpawnOther(h, name, probe);
    if (limb == "forearm") LiftLeftArm(trial);
    const ManPart& part = limb == "thigh" ? *trial.thighL.get() : *trial.forearmL.get();
    const Vector3 outward = blade.transform()->right() * 0.1f;
    const Vector3 at = probe + blade.EdgeCenter() + outward - part.Body()->worldCenterOfMass();
    engine::DestroyImmediate(trial.transform()->parent()->gameObject());
    return at;
}

// The victim carries no blades of its own here: only the cutter's blade can cut.
void DropBlades(ManPivotFoot& man) {
    for (Blade* b : man.gameObject()->GetComponentsInChildren<Blade>()) engine::DestroyImmediate(b->gameObject());
}

int Count(const RecordingLevel& level, const std::string& clip) {
    int n = 0;
    for (const auto& s : level.sounds) n += s.name == clip ? 1 : 0;
    return n;
}

struct Case {
    const char* player;
    const char* rival;
    bool playersBlade; // the player's blade cuts the rival, or the rival's the player
    const char* limb;  // "forearm" or "thigh"
    bool dies;
    Man::CauseOfDeath cause;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    const std::string cutter = c.playersBlade ? c.player : c.rival;
    const std::string victim = c.playersBlade ? c.rival : c.player;
    return std::string(c.playersBlade ? "Players" : "Rivals") + cutter + "Cuts" + victim +
           (std::string(c.limb) == "thigh" ? "Thigh" : "Forearm");
}

class BladeContact : public ::testing::TestWithParam<Case> {};

TEST_P(BladeContact, CutsTheTouchedLimb) {
    const Case& c = GetParam();
    engine::Random::InitState(3);
    ManHarness h;
    h.holder->AddComponent<Player>(); // the harness's holder is the player's
    h.followCamera = false;
    h.camera->setPosition({0, 5, -100});
    // The cutter stands at the origin; the victim beside it with its limb on the cutter's right blade.
    ManPivotFoot* cutterPtr = nullptr;
    ManPivotFoot* victimPtr = nullptr;
    if (c.playersBlade) {
        cutterPtr = &h.SpawnAs<ManPivotFoot>(c.player, {0, 0.02f, 0});
        victimPtr = &SpawnOther(h, c.rival, PlaceOnBlade(h, c.rival, c.limb, RightBlade(*cutterPtr), {5, 0.02f, 0}));
    } else {
        cutterPtr = &SpawnOther(h, c.rival, {0, 0.02f, 0});
        const Vector3 at = PlaceOnBlade(h, c.player, c.limb, RightBlade(*cutterPtr), {5, 0.02f, 0});
        victimPtr = &h.SpawnAs<ManPivotFoot>(c.player, at);
    }
    ManPivotFoot& cutter = *cutterPtr;
    ManPivotFoot& victim = *victimPtr;
    DropBlades(victim);
    if (std::string(c.limb) == "forearm") LiftLeftArm(victim);
    ManPart& target = std::string(c.limb) == "thigh" ? *victim.thighL.get() : *victim.forearmL.get();
    const size_t soundsBefore = h.level.sounds.size();
    for (int i = 0; i < 8 && target.CutParts().empty(); ++i) {
        h.Step(ManInput{});
        victim.ManualUpdate(ManHarness::kPhysicsDt, h.camera); // a pending cut completes at the frame
    }

    EXPECT_FALSE(target.CutParts().empty()) << "the limb was cut";
    EXPECT_TRUE(cutter.Alive()) << "the cutter is unharmed, cause "
                                << static_cast<int>(cutter.DeathCause().value_or(Man::CauseOfDeath::Crash));
    EXPECT_EQ(victim.Alive(), !c.dies) << "thigh cut " << !victim.thighL->CutParts().empty() << " cause "
                                       << static_cast<int>(victim.DeathCause().value_or(Man::CauseOfDeath::Fall));
    if (c.dies) {
        EXPECT_TRUE(victim.Crashed());
        EXPECT_EQ(victim.DeathCause(), c.cause);
    } else {
        EXPECT_GE(Count(h.level, kBreak), 1) << "the break sound";
        EXPECT_GT(h.level.sounds.size(), soundsBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Men, BladeContact,
    ::testing::Values(Case{"ManDefaultCtrl11", "ManDefaultCtrl11", true, "forearm", false, {}},
                      Case{"ManDefaultCtrl11", "ManDefaultCtrl11", true, "thigh", true, Man::CauseOfDeath::MyBlade},
                      Case{"ManDefaultCtrl25", "ManDefaultCtrl11", false, "forearm", false, {}},
                      Case{"ManDefaultCtrl11", "ManDefaultCtrl25", true, "thigh", true, Man::CauseOfDeath::MyBlade},
                      Case{"ManDefaultCtrl25", "ManDefaultCtrl11", false, "thigh", true,
                           Man::CauseOfDeath::OtherBlade}),
    CaseName);

} // namespace
