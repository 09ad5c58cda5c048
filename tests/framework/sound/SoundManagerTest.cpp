/*
 * Tests the sound manager's volume arithmetic, channel pool, fades, background music and clip
 * cache without a real audio device. The fixture writes short clips to a scratch folder, and Frame
 * moves the clock, the manager and the device by the same step, so positions and levels can be
 * calculated exactly. Clips decode on other threads, and a finished one is picked up by the
 * manager's next update; tests therefore wait for the decoder and then run an update. The last
 * test leaves the fixture aside and loads the game's own sounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "framework/sound/Decibel.h"
#include "framework/sound/SoundManager.h"
#include "tests/engine/audio/WavFile.h"

using namespace engine;
using Pelmo::SoundManager;

namespace {
// A started manager on the null device with clips of known lengths in a scratch resource root; frames
// advance the clock, the manager and the device the way the service hub and the app loop do.
class SoundManagerTest : public ::testing::Test {
protected:
    // ManualStart is left to the tests, because settings such as seChannelCount must be in place
    // before it builds the channels.
    void SetUp() override {
        saved = Resources::Roots();
        Resources::SetRoots({root.dir().string()});
        Audio::Open(Audio::Output::Null);
        Time::Driver::Reset();
        // Some tests provoke errors on purpose. The listener collects the exceptions, so nothing
        // is lost by keeping them off the console.
        Log::SetStderrEnabled(false);
        logId = Log::AddListener([this](LogLevel l, const std::string& m, const std::string&) {
            if (l == LogLevel::Exception) exceptions.push_back(m);
        });
        SceneManager::CreateScene("service");
        sm = GameObject::Create("SoundManager")->AddComponent<SoundManager>();
        sm->assetRootPath = "Sounds";
    }
    void TearDown() override {
        // The scene goes first, while the scratch roots and the log listener are still in place
        // for whatever its objects do on the way out.
        SceneManager::Reset();
        Resources::SetRoots(saved);
        Log::RemoveListener(logId);
        Log::SetStderrEnabled(true);
    }
    void Clip(const std::string& name, float seconds) {
        // A rate of 1000 samples per second keeps the files small: a five-second clip has 5000
        // samples per channel.
        root.Wav("Sounds/" + name, {.rate = 1000, .seconds = seconds});
    }
    // Lets the decoder threads finish without running an update.
    void WaitForDecode(const std::string& name) {
        auto clip = sm->GetClipManager()->Find(name);
        if (clip && clip->loadRequest) clip->loadRequest->Wait();
    }
    // The update with a step of 0 takes in the decoded clip without moving any fade or delay, so
    // PlaySe can start the sound at once. The result is the channel index, or a negative value if
    // nothing was played.
    int PlayLoaded(const std::string& name, float volume = -6, bool loop = false, bool stopSame = true) {
        sm->Preload(name);
        WaitForDecode(name);
        sm->ManualUpdate(0);
        return sm->PlaySe(name, volume, loop, stopSame);
    }
    // The manager runs before the device, so volumes and starts decided in this step already apply
    // to the audio that is advanced.
    void Frame(float dt) {
        Time::Driver::BeginFrame(dt, dt);
        sm->ManualUpdate(dt);
        Audio::Advance(dt);
    }
    void Run(double seconds) {
        // Rounding keeps a product that falls just below a whole number from losing a frame.
        // Run(0.45) is 27 frames.
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i) Frame(1.0f / 60);
    }
    const SoundManager::Channel& Se(int i) const { return *sm->SeChannels()[i]; }

    testaudio::ScratchRoot root{"sounds"};
    std::vector<std::string> saved;
    int logId = 0;
    std::vector<std::string> exceptions;
    SoundManager* sm = nullptr;
};
} // namespace

TEST(Decibel, ConversionsAndTheSilentFloorOfZero) {
    EXPECT_FLOAT_EQ(Pelmo::ToDecibel(1), 0);
    // The level is 20 times the base-10 logarithm, so 0.5 gives 20 * -0.30103 = -6.0206. Zero and
    // negative input have no logarithm and return the lowest float.
    EXPECT_NEAR(Pelmo::ToDecibel(0.5f), -6.0206f, 1e-4);
    EXPECT_NEAR(Pelmo::ToDecibel(0.1f), -20, 1e-4);
    EXPECT_EQ(Pelmo::ToDecibel(0), std::numeric_limits<float>::lowest());
    EXPECT_EQ(Pelmo::ToDecibel(-1), std::numeric_limits<float>::lowest());
    EXPECT_FLOAT_EQ(Pelmo::FromDecibel(0), 1);
    EXPECT_NEAR(Pelmo::FromDecibel(-20), 0.1f, 1e-6);
    EXPECT_NEAR(Pelmo::FromDecibel(-80), 1e-4f, 1e-9);
}

TEST_F(SoundManagerTest, StartBuildsTheChannelObjects) {
    sm->seChannelCount = 3;
    sm->ManualStart();
    EXPECT_EQ(SoundManager::Instance(), sm);
    ASSERT_EQ(sm->SeChannels().size(), 3u);
    for (const char* name : {"BgmChannel0", "BgmChannel1", "SeChannel0", "SeChannel2"})
        EXPECT_TRUE(sm->gameObject()->Find(name)) << name;
    EXPECT_EQ(sm->GetClipManager()->rootPath(), "Sounds/");
    // Destroying the object must also clear the static instance, or later code would reach a dead
    // manager.
    DestroyImmediate(sm->gameObject());
    EXPECT_EQ(SoundManager::Instance(), nullptr);
}

TEST_F(SoundManagerTest, LevelsAddUpInDecibelsAboveTheSilenceFloor) {
    Clip("a", 1);
    struct Case {
        float master, se, volume;
        bool played;
    };
    // The three levels are added, and a sum of -80 or less is not played: -40 - 30 - 10 = -80 is
    // silent, while -40 - 30 - 9 = -79 plays. A master of +6 lifts -85 to -79, so the sum decides
    // and not a single level.
    const Case cases[] = {
        {0, 0, -6, true},     {0, 0, -80, false}, {0, 0, -79.5f, true}, {-40, -30, -10, false},
        {-40, -30, -9, true}, {6, 0, -85, true},  {-10, -6, -6, true},
    };
    sm->ManualStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.master << " + " << c.se << " + " << c.volume);
        sm->SetMasterVolume(c.master);
        sm->seVolume = c.se;
        int ch = PlayLoaded("a", c.volume);
        ASSERT_EQ(ch >= 0, c.played);
        if (!c.played) continue;
        Frame(1.0f / 60);
        EXPECT_NEAR(Se(ch).Volume(), c.master + c.se + c.volume, 1e-4);
        EXPECT_NEAR(Se(ch).source()->volume(), std::min(1.0f, Pelmo::FromDecibel(c.master + c.se + c.volume)), 1e-5);
        sm->StopAllSe();
    }
}

TEST_F(SoundManagerTest, StopSameRestartsOnTheSameChannel) {
    Clip("a", 1);
    Clip("b", 1);
    sm->ManualStart();
    EXPECT_EQ(PlayLoaded("a"), 0);
    EXPECT_EQ(PlayLoaded("b"), 1);
    Run(0.5);
    // Half a second has passed, so a time of 0 proves the restart. The channel is reused and the
    // clip keeps one reference; without stopSame a further channel opens and the count rises to 2.
    EXPECT_EQ(sm->PlaySe("a", -6, false, true), 0);
    EXPECT_EQ(Se(0).source()->time(), 0.0f);
    EXPECT_EQ(Se(0).Clip()->referenceCount, 1);
    EXPECT_EQ(sm->PlaySe("a", -6, false, false), 2);
    EXPECT_EQ(Se(2).Clip()->referenceCount, 2);
}

TEST_F(SoundManagerTest, AFullPoolStealsTheChannelThatEndsSoonestButNeverALoop) {
    // The clip of 0.3 s is on channel 1 and has the least time left, so that channel is taken by
    // the fifth sound.
    const float lengths[] = {1.0f, 0.3f, 2.0f, 1.5f};
    for (int i = 0; i < 4; ++i) Clip("c" + std::to_string(i), lengths[i]);
    Clip("new", 1);
    sm->ManualStart();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(PlayLoaded("c" + std::to_string(i)), i);
    EXPECT_EQ(PlayLoaded("new"), 1);
    EXPECT_EQ(Se(1).Clip()->Name(), "new");

    sm->StopAllSe();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(PlayLoaded("c" + std::to_string(i), -6, true), i);
    // A loop has no end to compare, so with four of them running there is no channel to take.
    EXPECT_EQ(sm->PlaySe("new", -6), SoundManager::NotPlayed);
    sm->StopAllLoopSe();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Se(i).Busy());
}

TEST_F(SoundManagerTest, APlayWaitsForItsClipAndItsDelay) {
    Clip("slow", 1);
    Clip("late", 1);
    sm->ManualStart();
    // The clip is not loaded yet, so the channel is reserved: busy, but not playing. A finished
    // decode alone changes nothing, since the start happens in the manager's update.
    int ch = sm->PlaySe("slow", -6);
    EXPECT_TRUE(Se(ch).Busy());
    EXPECT_FALSE(Se(ch).Playing());
    WaitForDecode("slow");
    EXPECT_FALSE(Se(ch).Playing());
    Frame(1.0f / 60);
    EXPECT_TRUE(Se(ch).Playing());
    EXPECT_TRUE(Se(ch).source()->isPlaying());

    sm->Preload("late");
    WaitForDecode("late");
    // The last argument is the delay. After 27 frames (0.45 s) the sound still waits; six more
    // make 0.55 s and it has started.
    int late = sm->PlaySe("late", -6, false, true, 1, 0.5f);
    Run(0.45);
    EXPECT_FALSE(Se(late).Playing());
    Run(0.1);
    EXPECT_TRUE(Se(late).Playing());
}

TEST_F(SoundManagerTest, AMissingClipIsLoggedByNameAndPlayGoesOn) {
    Clip("a", 1);
    sm->ManualStart();
    // The channel is handed out before the load is known to have failed. The next update logs the
    // error and frees the channel, so the following clip gets index 0 again.
    int ch = sm->PlaySe("ない", -6);
    EXPECT_EQ(ch, 0);
    Frame(1.0f / 60);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0], "can't load asset name=ない");
    EXPECT_FALSE(Se(0).Busy());
    EXPECT_EQ(PlayLoaded("a"), 0);
    sm->PlaySe("ない", -6, false, false);
    Frame(1.0f / 60);
    EXPECT_EQ(exceptions.size(), 1u) << "a failed clip is logged once";
}

TEST_F(SoundManagerTest, FadesMoveInDecibelsOverTime) {
    Clip("se", 5);
    Clip("bgm", 5);
    sm->ManualStart();
    int ch = PlayLoaded("se", -6);
    Frame(1.0f / 60);
    sm->StopSe(ch, 1.0f); // (-80 - -6) dB over 1 s
    // The fade covers 74 dB in one second, so after half of it the level is -6 - 37 = -43.
    Run(0.5);
    EXPECT_NEAR(Se(ch).Volume(), -43, 0.1);
    EXPECT_NEAR(Se(ch).source()->volume(), Pelmo::FromDecibel(-43), 1e-4);
    Run(0.55);
    EXPECT_FALSE(Se(ch).Busy());

    // By name over no time: every channel of that clip stops at the next update that moves time.
    int a = sm->PlaySe("se", -6, false, false), b = sm->PlaySe("se", -6, false, false);
    sm->StopSe("se", 0);
    Frame(0);
    EXPECT_TRUE(Se(a).Playing() && Se(b).Playing());
    Frame(1.0f / 60);
    EXPECT_FALSE(Se(a).Busy() || Se(b).Busy());

    sm->PlayBgm("bgm", -6, true, 0, 1.0f);
    sm->Preload("bgm");
    WaitForDecode("bgm");
    // Picks up the decoded clip with a step of 0, before the fade is timed.
    Frame(0);
    Run(0.5);
    // One frame of this fade is 74 / 60, about 1.2 dB, so the tolerance of 1.5 allows the start to
    // be one frame off.
    EXPECT_NEAR(sm->BgmChannel(0)->Volume(), -43, 1.5);
    Run(1.0);
    EXPECT_NEAR(sm->BgmChannel(0)->Volume(), -6, 1e-4) << "a fade-in ends at the requested level";
    EXPECT_TRUE(sm->BgmPlaying());
    EXPECT_TRUE(sm->BgmLooping());
    EXPECT_EQ(sm->BgmName(), "bgm");
}

TEST_F(SoundManagerTest, StopAllCutsEffectsAndFadesTheMusicOverHalfASecond) {
    Clip("se", 5);
    Clip("bgm", 5);
    sm->ManualStart();
    sm->Preload(std::vector<std::string>{"se", "bgm"});
    WaitForDecode("se");
    WaitForDecode("bgm");
    sm->ManualUpdate(0);
    sm->PlayBgm("bgm", 0);
    int ch = sm->PlaySe("se", -6, true);
    Frame(1.0f / 60);
    sm->StopAll(false);
    EXPECT_FALSE(Se(ch).Busy());
    EXPECT_FALSE(Se(ch).source()->isPlaying());
    // 0.25 s is inside the half-second fade of the music, and 0.55 s in total is past it. The
    // effect was cut before any frame ran.
    Run(0.25);
    EXPECT_TRUE(sm->BgmPlaying());
    Run(0.3);
    EXPECT_FALSE(sm->BgmPlaying());

    sm->PlayBgm("bgm", 0);
    Frame(1.0f / 60);
    sm->SetMasterVolume(-100); // a stop goes through even when everything is below the floor
    sm->StopAll(true);
    Frame(1.0f / 60);
    EXPECT_FALSE(sm->BgmPlaying());
}

TEST_F(SoundManagerTest, AReservedTrackStartsWhenTheCurrentOneEnds) {
    Clip("first", 0.5f);
    Clip("second", 1);
    sm->ManualStart();
    sm->Preload(std::vector<std::string>{"first", "second"});
    WaitForDecode("first");
    WaitForDecode("second");
    sm->ManualUpdate(0);
    // Played without looping, because a looping track would never end and the reserved one would
    // never start.
    sm->PlayBgm("first", 0, false);
    sm->ReserveBgm("second", 0, false);
    Run(0.25);
    // The name already belongs to the reserved track, although the first one, 0.5 s long, is still
    // sounding on the other channel.
    EXPECT_EQ(sm->BgmName(), "second");
    EXPECT_FALSE(sm->BgmChannel(1)->Playing());
    Run(0.4);
    EXPECT_FALSE(sm->BgmChannel(0)->Busy());
    EXPECT_TRUE(sm->BgmChannel(1)->Playing());
}

TEST_F(SoundManagerTest, TheCacheEvictsTheLeastRecentlyRequestedUnusedClip) {
    for (int i = 0; i < 34; ++i) Clip("k" + std::to_string(i), 0.1f);
    sm->ManualStart();
    auto* cache = sm->GetClipManager();
    ASSERT_EQ(PlayLoaded("k0", -6, true), 0); // in use: one reference, never evicted
    // These bring the cache to 33 clips, one over its limit of 32. The surplus stays until the
    // next update, which drops k1: k0 is older but still in use by its loop.
    for (int i = 1; i < 33; ++i) sm->Preload("k" + std::to_string(i));
    for (int i = 1; i < 33; ++i) WaitForDecode("k" + std::to_string(i));
    EXPECT_EQ(cache->Count(), 33);
    sm->ManualUpdate(0);
    EXPECT_EQ(cache->Count(), 32);
    EXPECT_TRUE(cache->Contains("k0"));
    EXPECT_FALSE(cache->Contains("k1"));

    sm->Preload("k2"); // requested again: now the most recent
    sm->Preload("k33");
    sm->ManualUpdate(0);
    // k33 made 33 again. The request for k2 moved it to the recent end, which leaves k3 as the
    // oldest unused clip.
    EXPECT_FALSE(cache->Contains("k3"));
    EXPECT_TRUE(cache->Contains("k2"));
    EXPECT_TRUE(cache->Contains("k33"));

    // Ends the loop that holds k0, so that UnloadUnused can empty the cache completely.
    sm->StopAllSe();
    WaitForDecode("k33");
    sm->ManualUpdate(0);
    sm->UnloadUnused();
    EXPECT_EQ(cache->Count(), 0);
}

TEST_F(SoundManagerTest, PitchAndVolumeOfAPlayingEffect) {
    Clip("a", 2);
    sm->ManualStart();
    int ch = PlayLoaded("a", -6);
    sm->SetSePitch(ch, 2);
    sm->SetSePitch(99, 3); // outside the pool: ignored
    EXPECT_EQ(Se(ch).source()->pitch(), 2);
    Run(0.5);
    // At pitch 2 the clip runs twice as fast, so half a second of frames covers one second of it.
    // The second half-second below brings it past its two-second end.
    EXPECT_NEAR(Se(ch).source()->time(), 1.0f, 0.02);
    sm->SetSeVolume(ch, -20);
    Frame(1.0f / 60);
    EXPECT_NEAR(Se(ch).Volume(), -20, 1e-4);
    Run(0.5);
    EXPECT_FALSE(Se(ch).Busy()) << "the channel frees itself when its clip ends";
    EXPECT_EQ(Se(ch).Clip(), nullptr);
}

TEST(SoundContent, EveryClipTheGamePlaysResolves) {
    // This test has no fixture, so it saves and restores the global resource roots itself.
    auto saved = Resources::Roots();
    Resources::SetRoots({std::string(HP_BINARY_DIR) + "/content"});
    std::vector<std::string> names = {
        "決定ボタンを押す7", "決定ボタンを押す10",       "決定ボタンを押す19", "シーン切り替え2", "ガラスが割れる2",
        "ガラスが割れる3",   "男性の悲鳴フェードアウト", "鉄の扉を開ける",     "ドアを蹴破る",    "打撃2",
        "ビープ音2"};
    for (const char* stem : {"革靴で歩く_", "ハイヒールで歩く_", "砂の上を歩く_"})
        for (int n = 0; n < 4; ++n) names.push_back(stem + std::to_string(n));
    for (const auto& name : names) {
        auto r = AudioClipRequest::Start("Sounds/" + name);
        r->Wait();
        ASSERT_TRUE(r->clip()) << name << ": " << r->error();
        EXPECT_GT(r->clip()->length(), 0.1f) << name;
        int peak = 0;
        // Compared as int because the magnitude of the lowest sample, 32768, does not fit into
        // int16_t.
        for (int16_t s : r->clip()->samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
        // 8000 of 32767 is about a quarter of full scale, or roughly -12 dB, so a file that
        // decodes to near silence fails here.
        EXPECT_GT(peak, 8000) << name << " is audible";
    }
    Resources::SetRoots(saved);
}
