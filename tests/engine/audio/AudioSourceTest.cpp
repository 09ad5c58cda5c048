/*
 * Checks play state, position, pausing and looping of audio sources without any sound hardware.
 * Each test opens the null output, puts one source in a fresh scene, and moves time on by hand in
 * steps of a sixtieth of a second. Positions are therefore exact functions of the frames run and
 * the pitch, and can be compared with small tolerances. The last test drives the same clock
 * through the app loop and its audio module instead of calling the audio code directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/App.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {
// Makes a silent mono clip. Its length comes from the sample count over the rate, so 1 s at the
// default rate is 1000 zero samples.
std::shared_ptr<AudioClip> Clip(float seconds, int rate = 1000) {
    return std::make_shared<AudioClip>("test", 1, rate, std::vector<int16_t>(static_cast<size_t>(seconds * rate), 0));
}

// Sources on the null device, advanced the way the app loop does: 60 frames per second of game time.
class NullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Audio::Open(Audio::Output::Null);
        SceneManager::CreateScene("audio");
        source = GameObject::Create("source")->AddComponent<AudioSource>();
    }
    void TearDown() override {
        SceneManager::Reset();
        // The global pause is not part of the scene, so resetting the scenes would leave it set
        // for the next test.
        Audio::SetPaused(false);
    }
    void Run(double seconds) {
        // Rounds to whole frames instead of cutting, so a product that lands just under an integer
        // does not lose a frame: 0.25 s gives 15 frames.
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i) Audio::Advance(1.0f / 60.0f);
    }
    AudioSource* source = nullptr;
};
} // namespace

TEST_F(NullDeviceTest, PlayStateAndTimeFollowTheFrameClock) {
    struct Case {
        float pitch;
        bool loop;
        double run;
        bool playing;
        float time;
    };
    // Position is run time times pitch. Looping at pitch 2 for 1.25 s covers 2.5 s of a 1 s clip
    // and wraps to 0.5; without a loop, reaching the end stops the source and puts its time back
    // to 0.
    const Case cases[] = {
        {1, false, 0.5, true, 0.5f},  {1, false, 1.0, false, 0.0f},    {2, false, 0.25, true, 0.5f},
        {2, false, 0.5, false, 0.0f}, {0.5f, false, 1.5, true, 0.75f}, {1, true, 1.25, true, 0.25f},
        {2, true, 1.25, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " loop " << c.loop << " run " << c.run);
        source->setClip(Clip(1.0f));
        source->setPitch(c.pitch);
        source->setLoop(c.loop);
        source->Play();
        EXPECT_TRUE(source->isPlaying());
        Run(c.run);
        EXPECT_EQ(source->isPlaying(), c.playing);
        EXPECT_NEAR(source->time(), c.time, 1e-3);
        source->Stop();
    }
}

TEST_F(NullDeviceTest, PauseKeepsThePositionAndPlayRestarts) {
    source->setClip(Clip(1.0f));
    source->Play();
    Run(0.25);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    Run(0.5);
    EXPECT_NEAR(source->time(), 0.25f, 1e-3);
    source->UnPause();
    Run(0.25);
    EXPECT_NEAR(source->time(), 0.5f, 1e-3);
    source->Play();
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(NullDeviceTest, GlobalPauseHoldsSoundsWithoutStoppingThem) {
    source->setClip(Clip(1.0f));
    source->Play();
    Run(0.25);
    Audio::SetPaused(true);
    // A whole clip length passes while paused, so a source that still advanced would have ended
    // here.
    Run(1.0);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.25f, 1e-3);
    Audio::SetPaused(false);
    Run(0.25);
    EXPECT_NEAR(source->time(), 0.5f, 1e-3);
}

TEST_F(NullDeviceTest, ReinitialisationKeepsClipStateAndPosition) {
    source->setClip(Clip(2.0f));
    source->setLoop(true);
    source->Play();
    Run(0.5);
    AudioSource* paused = GameObject::Create("paused")->AddComponent<AudioSource>();
    paused->setClip(Clip(1.0f));
    paused->Play();
    Run(0.25);
    paused->Pause();
    // By now the first source has run 0.5 + 0.25 = 0.75 s, while the second was paused at 0.25 s;
    // both positions must survive.
    Audio::Reinitialize();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.75f, 1e-3);
    EXPECT_TRUE(source->loop());
    EXPECT_FALSE(paused->isPlaying());
    paused->UnPause();
    EXPECT_NEAR(paused->time(), 0.25f, 1e-3);
    Run(0.25);
    EXPECT_NEAR(paused->time(), 0.5f, 1e-3);
}

TEST_F(NullDeviceTest, DisablingStopsAndAnEmptySourceNeverPlays) {
    // No clip is set yet, so Play has nothing to start.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    source->setClip(Clip(1.0f));
    source->Play();
    source->gameObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(NullDeviceTest, TheAppLoopAdvancesSoundsEveryFrame) {
    App::AddModule(Audio::CreateModule());
    source->setClip(Clip(1.0f));
    source->setPitch(2);
    source->Play();
    // At pitch 2, 29 frames cover 29 * 2 / 60 = 0.967 s of the clip, so it still plays; the
    // thirtieth frame reaches 1 s and ends it.
    for (int i = 0; i < 29; ++i) App::Frame(1.0 / 60);
    EXPECT_TRUE(source->isPlaying());
    App::Frame(1.0 / 60);
    EXPECT_FALSE(source->isPlaying()) << "a 1 s clip at pitch 2 is done after 0.5 s";
    App::ClearModules();
}
