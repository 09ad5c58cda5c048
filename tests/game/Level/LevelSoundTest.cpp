// Positional sound and vibration of the level world: the attenuation formulas, and which sound and
// vibration rule versions let a sound through.
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "framework/sound/SoundManager.h"
#include "tests/game/Level/LevelFixture.h"

namespace {

using engine::Vector3;

// Sounds are placed at known distances from the listener, and the resulting volume, pitch and
// vibration are compared with hand-worked values. The first test checks the bare formulas. The
// others start a level with a silent sound manager and a counting vibrator, play through PlaySe or
// ask for the attenuation, and read the outcome from the busy channel and the counters.
TEST(LevelSoundAttenuation, VolumeAndPitchFallWithDistanceBeyondTheBaseDistance) {
    struct Case {
        float distance;
        float decibels, pitch;
    };
    // The volume is 10·log10(base / distance²), capped at 0, so with base 3 it starts to fall at a
    // distance of about 1.73. The pitch is (base / distance)^0.333, capped at 1, and starts to
    // fall at 3. At distance 3 the volume is thus already down by 4.8 dB while the pitch is still
    // 1.
    const Case cases[] = {
        {0, 0, 1},
        {1, 0, 1},
        {std::sqrt(3.0f), 0, std::pow(std::sqrt(3.0f), 0.333f)}, // louder than base is capped, pitch is not yet
        {3, 10 * std::log10(3.0f / 9), 1},
        {30, 10 * std::log10(3.0f / 900), std::pow(0.1f, 0.333f)}, // about −24.8 dB
        {300, 10 * std::log10(3.0f / 90000), std::pow(0.01f, 0.333f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // The volume formula takes the squared distance, the pitch formula the plain one.
        EXPECT_NEAR(Level::CalcSoundAttenuationAt(c.distance * c.distance, 3), c.decibels, 1e-4f);
        EXPECT_NEAR(Level::CalcPitchAttenuationAt(c.distance, 3), std::min(1.0f, c.pitch), 1e-5f);
    }
    EXPECT_NEAR(Level::CalcSoundAttenuationAt(900, 3), -24.77f, 0.01f);
}

class LevelSoundTest : public LevelFixture {
protected:
    void SetUp() override {
        // The base set-up comes first, because the sound manager is created in its scene.
        LevelFixture::SetUp();
        engine::Audio::Open(engine::Audio::Output::Null);
        sound = engine::GameObject::Create("SoundManager", scene)->AddComponent<Pelmo::SoundManager>();
        sound->assetRootPath = "Sounds";
        sound->ManualStart();
    }
    Level* StartWithSound(const LevelVersions& v) {
        Level* level = Load("Level01");
        level->ManualStart(sound, "TestMan", std::nullopt, v.deathCondition, v.levelComplete, nullptr, "", v.enemy,
                           v.sound, &vibrator, v.vibration);
        return level;
    }
    // The base volume of the channel the last sound went to, or nothing when none was started.
    std::optional<float> Played() const {
        // The first busy channel is taken, so a test has to stop earlier sounds before it plays
        // the one it asks about.
        for (const auto& channel : sound->SeChannels())
            if (channel->Busy()) return channel->BaseVolume();
        return std::nullopt;
    }
    Pelmo::SoundManager* sound = nullptr;
};

TEST_F(LevelSoundTest, SoundVersionDecidesWhoIsHeardAndHowLoud) {
    struct Case {
        int soundVersion;
        bool mine;
        std::optional<float> volume; // at 30 units from the player, base −6
    };
    // About -30.8: the base of -6 less 24.8 dB for the distance.
    const float far = -6 + 10 * std::log10(3.0f / 900);
    // Version 16 plays the player's own sound at the full -6 despite the 30 units and silences
    // others; from 17 on both are heard, weakened by distance.
    const Case cases[] = {
        {16, true, -6.0f}, {16, false, std::nullopt}, {17, false, far}, {17, true, far}, {21, false, far},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soundVersion);
        SCOPED_TRACE(c.mine);
        sound->StopAllSe();
        LevelVersions v;
        v.sound = c.soundVersion;
        Level* level = StartWithSound(v);
        // A null emitter stands for a sound that is not the player's own.
        Man* emitter = c.mine ? level->Player()->Man() : nullptr;
        const Vector3 at = level->Player()->CenterPosition() + Vector3(0, 0, 30);
        vibrator.strong = 0;
        level->PlaySe(emitter, "打撃2", -6, 1, at, false, Level::Vibration::Strong, true);
        const std::optional<float> played = Played();
        // This has to stop the test on a mismatch, since the next line reads both optionals.
        ASSERT_EQ(played.has_value(), c.volume.has_value());
        if (played) { EXPECT_NEAR(*played, *c.volume, 1e-4f); }
        EXPECT_EQ(vibrator.strong, c.volume ? 1 : 0) << "a silenced sound does not vibrate either";
        engine::DestroyImmediate(level->gameObject());
    }
}

TEST_F(LevelSoundTest, TheCameraCanBeTheListener) {
    Level* level = StartWithSound({});
    engine::GameObject* cameraObject = engine::GameObject::Create("Camera", scene);
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    const Vector3 player = level->Player()->CenterPosition();
    cameraObject->transform()->setPosition(player + Vector3(0, 0, 100));
    // The update is what tells the level about the camera, so it must come before the queries.
    level->ManualUpdate(1.0f / 60, camera);
    // The sound is 1 unit from the camera but 101 from the player: 0 dB for the one listener,
    // about -35.3 dB for the other.
    const Vector3 nearCamera = player + Vector3(0, 0, 101);
    EXPECT_NEAR(level->CalcSoundAttenuation(nearCamera, 3, true), 0, 1e-6f);
    EXPECT_NEAR(level->CalcSoundAttenuation(nearCamera, 3, false), 10 * std::log10(3.0f / (101 * 101)), 1e-3f);
    EXPECT_NEAR(level->CalcPitchAttenuation(nearCamera, 3, true), 1, 1e-6f);
}

TEST_F(LevelSoundTest, VibrationFollowsItsVersionAndKind) {
    struct Case {
        int vibrationVersion;
        Level::Vibration kind;
        int weak, strong;
    };
    const Case cases[] = {
        {23, Level::Vibration::Strong, 0, 0},
        {24, Level::Vibration::Strong, 0, 1},
        {24, Level::Vibration::Weak, 1, 0},
        {24, Level::Vibration::None, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vibrationVersion);
        // Both counters start again from zero for each case.
        vibrator = {};
        LevelVersions v;
        v.vibration = c.vibrationVersion;
        Level* level = StartWithSound(v);
        // The player's own character makes the sound at its own place, so it is not silenced, and
        // the vibration version and kind alone decide the counts.
        level->PlaySe(level->Player()->Man(), "打撃2", 0, 1, level->Player()->CenterPosition(), false, c.kind, true);
        EXPECT_EQ(vibrator.weak, c.weak);
        EXPECT_EQ(vibrator.strong, c.strong);
        engine::DestroyImmediate(level->gameObject());
    }
}

} // namespace
