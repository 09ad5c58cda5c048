// The character base: death reactions and their sounds by rule version, goal touches, recolouring,
// template loading, warping, and the leg kinematics and stride loop the gaits share.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "game/Men/ManBiped.h"
#include "game/Men/ManDefault.h"
#include "tests/game/Men/ManHarness.h"
#include "tests/support/TempDir.h"

using engine::Vector3;

namespace {

// Every case gets a fresh harness and man. The version is set after Spawn and before Die, so the
// test passes only if the sound rules are looked up when the death happens, not when the character
// starts.
TEST(ManDeath, SoundsAndFlagsByCauseAndSoundVersion) {
    struct Case {
        Man::CauseOfDeath cause;
        int soundVersion;
        bool crashed;
        // Clips and volumes pair up by index and must have equal length; empty lists mean the
        // death is silent.
        std::vector<std::string> clips;
        std::vector<float> volumes;
    } cases[] = {
        {Man::CauseOfDeath::Fall, 20, false, {}, {}},
        {Man::CauseOfDeath::Fall, 25, false, {"男性の悲鳴フェードアウト"}, {-18}},
        {Man::CauseOfDeath::Fall, 34, false, {"男性の悲鳴フェードアウト"}, {-6}},
        {Man::CauseOfDeath::Crash, 34, true, {"ガラスが割れる2"}, {-6}},
        {Man::CauseOfDeath::Crash, 16, true, {"ガラスが割れる2"}, {-12}},
        {Man::CauseOfDeath::OtherBlade, 33, true, {"ガラスが割れる3"}, {-6}},
        {Man::CauseOfDeath::MyBlade, 34, true, {"ガラスが割れる3", "男性の悲鳴フェードアウト"}, {-6, -6}},
    };
    for (const Case& c : cases) {
        ManHarness h;
        ManDefault& man = h.Spawn();
        h.level.soundVersion = c.soundVersion;
        man.Die(c.cause);
        // In the Fall cases a second death that counted would raise Crashed and add a glass clip,
        // so the checks below would show it.
        man.Die(Man::CauseOfDeath::Crash); // a second death is ignored
        EXPECT_FALSE(man.Alive());
        EXPECT_EQ(man.Crashed(), c.crashed) << "version " << c.soundVersion;
        // This has to stop the test on a mismatch, because the loop below indexes the recorded
        // sounds by the expected count.
        ASSERT_EQ(h.level.sounds.size(), c.clips.size()) << "version " << c.soundVersion;
        for (size_t i = 0; i < c.clips.size(); ++i) {
            EXPECT_EQ(h.level.sounds[i].name, c.clips[i]);
            EXPECT_FLOAT_EQ(h.level.sounds[i].baseVolume, c.volumes[i]);
            // Of the cases above only Fall and MyBlade at version 34 reach this. The pitch is
            // checked as a range because no single value is fixed for it.
            if (c.soundVersion > 33 && c.clips[i] == "男性の悲鳴フェードアウト") {
                EXPECT_GE(h.level.sounds[i].pitch, 1.1f) << "the player's scream is pitched up";
                EXPECT_LE(h.level.sounds[i].pitch, 1.33f);
            }
        }
    }
}

TEST(ManDeath, CrashVibratesOnlyForThePlayersCharacter) {
    for (bool mine : {true, false}) {
        ManHarness h;
        ManDefault& man = h.Spawn();
        // The level decides ownership by comparing pointers in IsMine, so clearing `mine` turns
        // the same man into a rival without spawning him again.
        if (!mine) h.level.mine = nullptr;
        man.Die(Man::CauseOfDeath::Crash);
        ASSERT_EQ(h.level.sounds.size(), 1u);
        EXPECT_EQ(h.level.sounds[0].vibration, mine ? LevelVibration::Strong : LevelVibration::None);
    }
}

TEST(ManSounds, FootstepsOfTheRivalWearHighHeels) {
    ManHarness h;
    ManDefault& man = h.Spawn();
    man.PlayFootSound(10);
    // From here the same man counts as the rival, so the second footstep differs from the first
    // only by who owns it.
    h.level.mine = nullptr;
    man.PlayFootSound(10);
    ASSERT_EQ(h.level.sounds.size(), 2u);
    // The clip name goes on after the underscore, so only its beginning is compared: rfind with
    // position 0 can match nowhere but at the start.
    EXPECT_EQ(h.level.sounds[0].name.rfind("革靴で歩く_", 0), 0u);
    EXPECT_FLOAT_EQ(h.level.sounds[0].pitch, 1.5f);
    EXPECT_FLOAT_EQ(h.level.sounds[0].baseVolume, 0);
    EXPECT_EQ(h.level.sounds[1].name.rfind("ハイヒールで歩く_", 0), 0u);
    EXPECT_FLOAT_EQ(h.level.sounds[1].pitch, 1.125f);
    EXPECT_FLOAT_EQ(h.level.sounds[1].baseVolume, -6);
    // PlaySe refuses footsteps with a logic_error; they have to go through PlayFootSound, which
    // picks the shoe and pitch by owner.
    EXPECT_THROW(man.PlaySe(Man::Se::Foot, {}, LevelVibration::None), std::logic_error);
}

TEST(ManGoal, OnlyPartsBelowTheCentrePartCount) {
    ManHarness h;
    ManDefault& man = h.Spawn();
    // The hips go first because a goal, once counted, would hide whether the hips were refused.
    man.OnGoal(man.hips.get());
    EXPECT_FALSE(man.Goaled());
    man.OnGoal(man.lowerLegR.get());
    EXPECT_TRUE(man.Goaled());
}

TEST(ManColor, RecolouringCopiesOnceResetRestoresAndBladesKeepTheirs) {
    ManHarness h;
    ManDefault& man = h.Spawn();
    auto* renderer = man.head->meshRenderer.get();
    auto blade = std::make_shared<engine::Material>();
    // The name is the only thing set on this material, so it alone can mark it as a blade that
    // recolouring must skip.
    blade->name = "Men/Materials/Blade";
    // Keeps the shared material alive and comparable, so the test can tell a copy from the
    // original and see it come back after the reset.
    const engine::MaterialPtr skin = renderer->sharedMaterials()[0];
    renderer->setSharedMaterials({skin, blade});

    man.SetColor(Vector3(0.2f, 0.6f, 0.9f));
    const engine::MaterialPtr first = renderer->sharedMaterials()[0];
    EXPECT_NE(first, skin);
    EXPECT_EQ(renderer->sharedMaterials()[1], blade);
    man.SetColor(Vector3(0.9f, 0.1f, 0.1f));
    EXPECT_EQ(renderer->sharedMaterials()[0], first) << "the copy is reused";
    engine::Color albedo, emission;
    float metalness = 0;
    // The expected colour comes from the same function SetColor is compared with, so the next two
    // checks cover only that the result reaches the copy. The formula itself is checked by the
    // metalness line after them.
    Man::CalcEmissionAndMetalness(albedo, emission, metalness, {0.9f, 0.1f, 0.1f});
    EXPECT_EQ(first->GetColor("_BaseColor"), albedo);
    EXPECT_FLOAT_EQ(first->GetFloat("_Metallic"), metalness);
    // For (0.9, 0.1, 0.1) the lightness is (0.9 + 0.1) / 2 = 0.5 and the saturation 0.8, which
    // gives 1 - 1.3 * 0.5 = 0.35.
    EXPECT_NEAR(metalness, 1 - (0.8f + 0.5f) * 0.5f, 1e-5f) << "saturation 0.8, lightness 0.5";
    man.ResetColor();
    EXPECT_EQ(renderer->sharedMaterials()[0], skin);
    EXPECT_EQ(skin->GetColor("_BaseColor"), engine::Color(0.93f, 0.93f, 0.95f, 1)) << "the shared one is untouched";
}

TEST(ManMaterials, ReplacedByTheMaterialOfTheSameNameInAnyFolder) {
    ManHarness h;
    ManBiped& man = h.SpawnBiped("ManDefaultCtrl2");
    auto suit = std::make_shared<engine::Material>(), other = std::make_shared<engine::Material>();
    suit->name = "Enemies/Materials/Suit";
    other->name = "Enemies/Materials/Trousers2";
    const engine::MaterialPtr trousers = man.thighL->meshRenderer->sharedMaterials()[0];
    // The template's material has a bare name while its replacement carries a folder, so a match
    // below proves that the folder is ignored.
    ASSERT_EQ(man.hips->meshRenderer->sharedMaterials()[0]->name, "Suit");
    // The near miss stands before the real match, so a search that accepted a shared beginning
    // would pick up the wrong material for the thigh.
    const std::vector<engine::MaterialPtr> replacements{other, suit};
    man.ReplaceMaterials(&replacements);
    EXPECT_EQ(man.hips->meshRenderer->sharedMaterials()[0], suit);
    EXPECT_EQ(man.upperArmL->meshRenderer->sharedMaterials()[0], suit);
    EXPECT_EQ(man.thighL->meshRenderer->sharedMaterials()[0], trousers) << "a longer name is another material";
}

TEST(ManLoad, MissingTemplateIsNoneAndMissingGainsNameTheFile) {
    EXPECT_EQ(Man::Load("NoSuchMan"), nullptr);
    TempDir dir;
    // Only hipsPid is given, so reading the settings must fail on the next gains, thighPid,
    // instead of filling in zeros.
    dir.Write("Men/Broken.json", R"({ "name": "Broken", "components": [ { "type": "ManDefault",
        "settings": { "hipsPid": { "kp": 1, "ki": 0, "kd": 0 } } } ] })");
    // Putting the temporary folder first among the roots lets Load find Men/Broken.json there by
    // its ordinary relative name.
    engine::Resources::AddRootFirst(dir.path());
    try {
        Man::Load("Broken");
        ADD_FAILURE() << "a template without gains loaded";
    } catch (const engine::ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("Broken.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("thighPid"), std::string::npos) << e.what();
    }
}

TEST(ManLoad, StrideSettingsThatLeaveNoLoopAreRejectedAtStart) {
    ManHarness h;
    // Built by hand instead of with Spawn, because Spawn would already start the man and the
    // setting has to be changed before ManualStart checks it.
    auto* man =
        engine::Instantiate(Man::Load("ManDefault")->gameObject(), h.holder->transform())->GetComponent<ManDefault>();
    man->settings.effectiveLegLengthRatio = 1.2f; // the loop bottom below the reach of the leg
    EXPECT_THROW(man->ManualStart(&h.level, nullptr, std::nullopt), std::runtime_error);
}

TEST(ManWarp, MovesTheWholeBodyAndStraightensTheJoints) {
    ManHarness h;
    ManDefault& man = h.Spawn();
    // A second of running bends the knees and moves the body, so the warp has a pose to undo.
    h.Run(1, [](float) { return ManInput{true, 0, 0}; });
    man.Warp({3, 4, 5}, engine::Quaternion::Euler(0, 90, 0));
    // The target is where the body's centre lands, not the root object, which is why the head is
    // compared with y = 4 below.
    EXPECT_LT(Vector3::Distance(man.CenterPosition(), {3, 4, 5}), 1e-4f);
    EXPECT_NEAR(Man::CalcCurrentAngle(*man.lowerLegL->transform(), *man.thighL->transform()), 0, 1e-3f);
    EXPECT_GT(man.head->transform()->position().y, 4) << "the head is above the hips again";
    // A yaw of 90 degrees turns the forward axis from +z to +x.
    EXPECT_NEAR(man.hips->transform()->forward().x, 1, 1e-4f);
}

TEST(ManKinematics, HipSolverReachesReachableFeetAndKeepsTheBestStartOtherwise) {
    const float a = 0.45f, b = 0.45f;
    // Reachable: targets made by the leg itself at a known thigh angle.
    for (float thigh : {-0.6f, -0.1f, 0.3f, 0.9f})
        for (float knee : {-1.4f, -0.8f, -0.2f}) {
            // The knee angle is relative to the thigh, so the shin points along thigh + knee. With
            // thigh 0.3 and knee -0.8 the foot is at y = 0.430 + 0.395 = 0.825 and z = 0.133 -
            // 0.216 = -0.083.
            const float y = a * std::cos(thigh) + b * std::cos(thigh + knee);
            const float z = a * std::sin(thigh) + b * std::sin(thigh + knee);
            const float t = Man::CalcHipsAngle(0.1f, knee, a, b, y, z);
            // The solver's result includes its first argument as an offset, so 0.1 is taken off
            // before the foot error is evaluated. The error is compared, not the angle.
            EXPECT_LT(Man::CalcHipsAngleF(a, b, t - 0.1f, knee, y, z), 1e-5f) << thigh << " " << knee;
        }
    // Out of reach: the result is no worse than any single start.
    const float knee = -0.3f, y = 3, z = 3;
    // The target is about 4.24 away and the leg is at most 0.9 long, so no angle brings the error
    // to zero.
    const float t = Man::CalcHipsAngle(0, knee, a, b, y, z);
    const float error = std::fabs(Man::CalcHipsAngleF(a, b, t, knee, y, z));
    for (int i = 0; i <= 8; ++i) {
        float start = 0, startError = 0;
        // The nine starts run from -π to π in steps of π/4; i = 4 starts at 0.
        Man::CalcHipsAngleNewton(start, startError, a, b, knee, y, z,
                                 (static_cast<float>(i) / 4 - 1) * engine::Mathf::PI, 1e-6f, 12);
        EXPECT_LE(error, startError + 1e-5f) << "start " << i;
    }
}

TEST(ManDefaultStrideLoop, PhaseToPointAndBackAgree) {
    const float radius = 0.09f, height = 0.554f, center = 0.765f;
    // The range stops just short of ±0.5, where the phase wraps and both signs name the same point
    // of the loop.
    for (float phase = -0.49f; phase < 0.5f; phase += 0.035f) {
        float y = 0, z = 0;
        ManDefault::CalcPointOnCapsule(y, z, phase, radius, height, center);
        // CalcPointOnCapsule gives y as a depth below the hip, so it is negated to make a position
        // before the way back is tested.
        const float back = ManDefault::CalcCycle(Vector3(), Vector3(0, -y, z), Vector3::down(), Vector3::forward(),
                                                 radius, height, center);
        EXPECT_NEAR(back, phase, 1e-4f) << "phase " << phase;
    }
    float y = 0, z = 0;
    // At phase 0 the depth is 0.765 + 0.09 = 0.855, the lowest the loop gets.
    ManDefault::CalcPointOnCapsule(y, z, 0, radius, height, center);
    EXPECT_NEAR(y, center + radius, 1e-6f) << "phase 0 is the middle of the ground segment";
    EXPECT_NEAR(z, 0, 1e-6f);
    ManDefault::CalcPointOnCapsule(y, z, 0.25f, radius, height, center);
    EXPECT_NEAR(y, center, 1e-5f) << "0.25 is the rear end";
    // The tip lies at half the height, -0.277, so `height` spans the whole loop including its
    // rounded ends.
    EXPECT_NEAR(z, -height / 2, 1e-5f);
    // Whole cycles are added or removed to bring the phase near zero: 0.7 - 1 = -0.3 and -0.6 + 1
    // = 0.4.
    EXPECT_FLOAT_EQ(ManDefault::NormalizeCycle(0.7f), -0.3f);
    EXPECT_FLOAT_EQ(ManDefault::NormalizeCycle(-0.6f), 0.4f);
}

} // namespace
