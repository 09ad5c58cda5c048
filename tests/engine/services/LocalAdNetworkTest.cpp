/*
 * Exercises the local ad network in two parts: reading its settings from a JSON resource, and
 * running loads and shows against simulated time. The network tests hand settings straight to the
 * constructor, so they need no settings file. Time moves only through explicit Advance calls,
 * which makes latency and ad length exact to test. A shown ad changes the global time scale and
 * audio pause, so the fixture restores both.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/services/LocalAdNetwork.h"

using namespace engine;

namespace {
// A content root holding only Settings/Services.json with the given text.
class SettingsFile : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "hp_local_ads";
    std::vector<std::string> saved;
    // The previous roots are saved before being replaced, and the cache is cleared so that nothing
    // loaded from them answers for the temporary folder.
    void SetUp() override {
        saved = Resources::Roots();
        std::filesystem::create_directories(dir / "Settings");
        Resources::SetRoots({dir.string()});
        Resources::ClearCache();
    }
    void TearDown() override {
        Resources::SetRoots(saved);
        Resources::ClearCache();
        std::filesystem::remove_all(dir);
    }
    // Clearing the cache after the write matters when one test writes the same file several times:
    // each Load must see the latest text.
    void Write(const std::string& text) {
        std::ofstream(dir / "Settings" / "Services.json") << text;
        Resources::ClearCache();
    }
};

class Network : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::CreateScene("Ads");
        Time::Driver::Reset();
    }
    // Runs even when an assertion leaves a test early with an ad still showing, so frozen time and
    // muted sound don't leak into later tests.
    void TearDown() override {
        SceneManager::Reset();
        Time::setTimeScale(1);
        Audio::SetPaused(false);
    }
    static LocalAdSettings Settings(float fillRate) {
        LocalAdSettings s;
        s.fillRate = fillRate;
        s.loadLatency = 0.5f;
        s.failureCode = 503;
        s.adLength = 1;
        return s;
    }
};
} // namespace

TEST_F(SettingsFile, ValuesAreReadAndBadOnesNameTheFileAndField) {
    Write(R"({"localAdNetwork": {"fillRate": 0.25, "loadLatency": 3, "failureCode": 1001, "adLength": 7}})");
    LocalAdSettings s = LocalAdSettings::Load();
    EXPECT_FLOAT_EQ(s.fillRate, 0.25f);
    EXPECT_FLOAT_EQ(s.loadLatency, 3);
    EXPECT_EQ(s.failureCode, 1001);
    EXPECT_FLOAT_EQ(s.adLength, 7);
    // The JSON has no revenue entry, so the field keeps its default.
    EXPECT_EQ(s.revenue, 0);

    // Each pair holds a settings text and the part of the error message it must produce: a value
    // out of range, a field of the wrong type, and a section of the wrong type.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"localAdNetwork": {"fillRate": 1.5}})", "localAdNetwork.fillRate"},
        {R"({"localAdNetwork": {"adLength": "long"}})", "localAdNetwork.adLength: expected a number"},
        {R"({"localAdNetwork": 3})", "localAdNetwork: expected an object"},
    };
    for (auto [text, message] : bad) {
        Write(text);
        try {
            LocalAdSettings::Load();
            // Reached only when Load accepts the bad text without throwing.
            ADD_FAILURE() << text;
        } catch (const ResourceError& e) {
            EXPECT_NE(std::string(e.what()).find("Settings/Services"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST_F(Network, LoadsAnswerAfterTheLatencyWithTheFillRate) {
    // Fill rates of 0 and 1 make the outcome certain: every load fails or every load succeeds.
    for (float fill : {0.0f, 1.0f}) {
        LocalAdNetwork net(Settings(fill));
        net.SetSdkKey("key");
        net.Initialize();
        net.Advance(0.016f);
        ASSERT_TRUE(net.IsInitialized());
        int loaded = 0, failedCode = 0;
        net.interstitial.loaded.AddListener([&](const LocalAdNetwork::AdInfo&) { ++loaded; });
        net.interstitial.loadFailed.AddListener(
            [&](const std::string&, const LocalAdNetwork::ErrorInfo& e) { failedCode = e.code; });
        net.LoadInterstitial("unit");
        net.Advance(0.4f);
        // Both start at 0 and failure would store 503, so a zero sum means neither callback has
        // run. The 0.4 s so far is below the 0.5 s latency; the next step brings it to 0.6 s.
        EXPECT_EQ(loaded + failedCode, 0) << fill; // still waiting
        net.Advance(0.2f);
        EXPECT_EQ(net.IsInterstitialReady("unit"), fill == 1);
        EXPECT_EQ(loaded, fill == 1 ? 1 : 0);
        EXPECT_EQ(failedCode, fill == 1 ? 0 : 503);
    }
}

TEST_F(Network, WithoutAKeyItNeverInitialises) {
    Log::SetStderrEnabled(false);
    LocalAdNetwork net(Settings(1));
    net.Initialize();
    net.Advance(1);
    Log::SetStderrEnabled(true);
    EXPECT_FALSE(net.IsInitialized());
}

TEST_F(Network, AShownAdFreezesTimeAndSoundUntilItsCloseButtonIsPressed) {
    LocalAdNetwork net(Settings(1));
    net.SetSdkKey("key");
    net.Initialize();
    net.Advance(0.016f);
    int failed = 0, hidden = 0, rewards = 0;
    net.rewarded.displayFailed.AddListener(
        [&](const LocalAdNetwork::AdInfo&, const LocalAdNetwork::ErrorInfo&) { ++failed; });
    net.rewarded.hidden.AddListener([&](const LocalAdNetwork::AdInfo&) { ++hidden; });
    net.rewardReceived.AddListener([&](const LocalAdNetwork::AdInfo&) { ++rewards; });
    // Showing without a loaded ad reports a display failure and opens nothing.
    net.ShowRewarded("unit"); // nothing loaded yet
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(net.Showing());

    net.LoadRewarded("unit");
    net.Advance(0.6f);
    // A scale other than 1 shows that closing the ad brings back the earlier value and not just
    // the normal speed.
    Time::setTimeScale(0.5f);
    net.ShowRewarded("unit");
    ASSERT_TRUE(net.ShowingAd());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(Audio::Paused());
    EXPECT_FALSE(net.IsRewardedReady("unit")); // used up
    // The ad lasts 1 s: 0.6 s is too early for the reward, 1.2 s earns it, and 1.8 s must not earn
    // it again. Advance takes its own time step, so the ad goes on although the time scale is 0.
    net.Advance(0.6f);
    EXPECT_EQ(rewards, 0);
    net.Advance(0.6f);
    EXPECT_EQ(rewards, 1);
    net.Advance(0.6f);
    EXPECT_EQ(rewards, 1); // once
    net.Overlay().CloseButton()->onClick.Invoke();
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FALSE(Audio::Paused());
    EXPECT_FALSE(net.Overlay().IsOpen());
}
