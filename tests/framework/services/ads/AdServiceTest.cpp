/*
 * Runs the ad service against a local network whose fill rate, latency, ad length and revenue are
 * set by the test. The fixture starts the hub, and the tests then step frames, start the show
 * routines and press the overlay's buttons as a player would. Outcomes are read from the service's
 * flags, the global time scale and audio pause, the log and the recorded analytics. Load and show
 * are separate steps, so a test waits for the ready state before it asks for an ad.
 */
#include "framework/services/ads/AdService.h"
#include "engine/audio/Audio.h"
#include "engine/services/NetworkReachability.h"
#include "engine/ui/Button.h"
#include "tests/framework/services/ServiceFixture.h"

namespace {
using engine::LocalAdSettings;

// The hub with its ad service on a local network of the given behaviour, started as the game starts it.
class AdServiceTest : public ServiceFixture {
protected:
    hc::SystemService* service = nullptr;
    hc::AdService* ads = nullptr;
    engine::Button* emergency = nullptr;

    // Network and emergency button are assigned before ManualStart, so the hub starts with the
    // test's settings. Tests that need other conditions, such as no reachability, set them before
    // calling this.
    void Start(LocalAdSettings settings) {
        auto* go = engine::GameObject::Create("SystemService");
        ads = go->AddComponent<hc::AdService>();
        ads->SetNetwork(std::make_unique<engine::LocalAdNetwork>(settings));
        auto* buttonGo = engine::GameObject::Create("EmergencyNextButton");
        emergency = buttonGo->AddComponent<engine::Button>();
        ads->emergencyNextButton = emergency;
        service = go->AddComponent<hc::SystemService>();
        FixtureTests tests;
        service->ManualStart(hc::CpiTestKit::FindOrCreate(), tests.CreateEntries());
        Frames(2); // the network initialises
        ASSERT_TRUE(ads->Ready());
    }
    // A fill rate of 0 makes the loads fail and 1 makes them succeed, which keeps the tests free
    // of chance. Latency and ad length are in seconds.
    static LocalAdSettings Settings(float fillRate, float latency = 0.5f, float adLength = 2) {
        LocalAdSettings s;
        s.fillRate = fillRate;
        s.loadLatency = latency;
        s.failureCode = 204;
        s.adLength = adLength;
        return s;
    }
    engine::LocalAdNetwork& Net() { return *ads->Network(); }
    // Frames until `done` holds, at most `limit` of them.
    template <class F> bool FramesUntil(F done, int limit = 2000) {
        // The condition is tested before each frame, so no frame runs if it already holds. The
        // limit ends a wait that would never succeed: 2000 frames are about 33 seconds at 60 per
        // second. The condition is evaluated once more for the result, so it must not have side
        // effects.
        for (int i = 0; i < limit && !done(); ++i) Frames(1);
        return done();
    }
    // Invokes the handler directly without looking at CloseVisible, so tests that care about the
    // countdown wait for it first.
    void Close() { Net().Overlay().CloseButton()->onClick.Invoke(); }
    void TearDown() override {
        // These are global states. A test that stops in the middle of an ad would otherwise leave
        // the next one with time at 0 and audio paused.
        engine::NetworkReachability::SetReachable(true);
        engine::Time::setTimeScale(1);
        engine::Audio::SetPaused(false);
        ServiceFixture::TearDown();
    }
};
} // namespace

TEST(AdServiceRules, RetryDelaysDoubleFromTwoUpToSixtyFour) {
    // The delay is 2 to the power of the failures, capped at 64: five failures give 32, six give
    // 64, and seven would give 128 but stay at 64.
    const std::pair<int, float> table[] = {{1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 32}, {6, 64}, {7, 64}, {20, 64}};
    for (auto [fails, delay] : table) EXPECT_EQ(hc::AdService::RetryDelay(fails), delay) << fails;
}

TEST(AdServiceRules, ChinaIsRecognisedInAnyCase) {
    const std::pair<const char*, bool> table[] = {{"cn", true},  {"CHN", true}, {"China", true},
                                                  {"us", false}, {"", false},   {"JP", false}};
    for (auto [code, china] : table) EXPECT_EQ(hc::AdService::IsChinaCountryCode(code), china) << code;
}

TEST_F(AdServiceTest, UnfilledLoadsRetryAfterTwoFourAndEightSeconds) {
    Start(Settings(0));
    // With 0.5 s latency the failures fall at about 0.5, 3 and 7.5 s, so the third comes after
    // some 450 frames, well inside the limit.
    ASSERT_TRUE(FramesUntil([&] { return ads->InterstitialLoadFailCount() == 3; }));
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "Interstitial Load Failed: 1 t=2"));
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "Interstitial Load Failed: 2 t=4"));
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "Interstitial Load Failed: 3 t=8"));
    // The wait ends in the very frame of the third failure, before the new delay has begun to
    // count down.
    EXPECT_FLOAT_EQ(ads->InterstitialLoadTimer(), 8);
    EXPECT_FALSE(ads->InterstitialReady());

    // Asked to show, the service finds nothing and says so.
    engine::StartRoutine(service, service->CoTryShowInterstitial(0));
    Frames(2);
    EXPECT_FALSE(service->LastInterstitialShown);
    auto events = AnalyticsEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "zq_interstitial_not_ready"), events.end());
}

TEST_F(AdServiceTest, NoNetworkRetriesAfterTwoSecondsAndASuccessResetsTheCount) {
    engine::NetworkReachability::SetReachable(false);
    Start(Settings(1));
    // Five seconds leave room for more than one failure at 2 s intervals, so a count that was not
    // reset would have passed 1.
    Frames(60 * 5);
    EXPECT_EQ(ads->InterstitialLoadFailCount(), 1); // reset to 0 before every failure: always 2 s
    EXPECT_FALSE(Logged(engine::LogLevel::Info, "Interstitial Load Failed: 2"));
    engine::NetworkReachability::SetReachable(true);
    ASSERT_TRUE(FramesUntil([&] { return ads->InterstitialReady(); }));
    EXPECT_EQ(ads->InterstitialLoadFailCount(), 0);
}

TEST_F(AdServiceTest, InterstitialPausesTheGameUntilClosedAndCountsAsShown) {
    Start(Settings(1, 0.5f, 2));
    ASSERT_TRUE(FramesUntil([&] { return ads->InterstitialReady(); }));
    // A scale other than 1 shows that closing the ad restores the previous value instead of
    // setting the default.
    engine::Time::setTimeScale(0.75f);
    engine::StartRoutine(service, service->CoTryShowInterstitial(0, std::string("level_end")));
    // No frame is needed here: the routine runs up to its first wait as soon as it is started.
    ASSERT_TRUE(Net().ShowingAd());
    EXPECT_TRUE(service->AdPlaying());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_TRUE(engine::Audio::Paused());
    EXPECT_FALSE(Net().Overlay().CloseVisible()); // not before the countdown ends
    EXPECT_NE(Net().Overlay().Countdown().find("Ad ends in 2 s"), std::string::npos);

    // A second request while one plays returns at once and leaves the outcome alone.
    engine::StartRoutine(service, ads->CoShowInterstitial(std::nullopt));
    EXPECT_TRUE(service->AdPlaying());

    // Play time must stand still while the countdown goes on, so the countdown cannot depend on
    // the scaled time, which is 0 here. Two seconds are 120 frames, inside the limit of 200.
    float playTime = static_cast<float>(service->CurrentSaveData().totalPlayTime);
    ASSERT_TRUE(FramesUntil([&] { return Net().Overlay().CloseVisible(); }, 200));
    EXPECT_FLOAT_EQ(static_cast<float>(service->CurrentSaveData().totalPlayTime), playTime); // stopped
    Close();
    Frames(2);
    EXPECT_FALSE(service->AdPlaying());
    EXPECT_TRUE(service->LastInterstitialShown);
    EXPECT_LT(service->InterstitialTimer(), 0.1f);
    EXPECT_EQ(engine::Time::timeScale(), 0.75f);
    EXPECT_FALSE(engine::Audio::Paused());
    EXPECT_FALSE(Net().Showing());
    ASSERT_TRUE(FramesUntil([&] { return ads->InterstitialReady(); })); // reloaded
}

TEST_F(AdServiceTest, RewardComesOnlyWhenWatchedToTheEnd) {
    Start(Settings(1, 0.5f, 3));
    // A timer at or below kIdleAtMost means that no load is scheduled. After a skipped ad it is
    // above that mark, after a rewarded one it is back below.
    EXPECT_LE(ads->RewardedLoadTimer(), hc::AdService::kIdleAtMost); // loaded only on request
    service->LoadRewarded();
    // The message may come from the call itself or from one of the next five frames. The second
    // operand steps frames only if the first finds nothing.
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "LoadRewarded") ||
                FramesUntil([&] { return Logged(engine::LogLevel::Info, "LoadRewarded"); }, 5));
    ASSERT_TRUE(FramesUntil([&] { return service->RewardedReady(); }));

    // Skipped after one second: no reward, and the kind is reloaded at once.
    engine::StartRoutine(service, service->CoShowRewarded());
    ASSERT_TRUE(Net().ShowingAd());
    EXPECT_EQ(Net().Overlay().Title(), "Rewarded ad");
    // 60 frames are one of the ad's three seconds, so the reward has not been reached when the ad
    // is closed.
    Frames(60);
    Close();
    Frames(1);
    EXPECT_FALSE(service->LastRewardedReceived());
    EXPECT_FALSE(service->AdPlaying());
    EXPECT_GT(ads->RewardedLoadTimer(), hc::AdService::kIdleAtMost);
    ASSERT_TRUE(FramesUntil([&] { return service->RewardedReady(); }));

    // Watched to the end: the reward, once, and no reload until asked.
    engine::StartRoutine(service, service->CoShowRewarded());
    ASSERT_TRUE(FramesUntil([&] { return Net().Overlay().Countdown() == "Reward granted"; }, 400));
    Close();
    Frames(1);
    EXPECT_TRUE(service->LastRewardedReceived());
    EXPECT_TRUE(ads->LastAdShown());
    EXPECT_LE(ads->RewardedLoadTimer(), hc::AdService::kIdleAtMost);
}

TEST_F(AdServiceTest, ClicksAreReportedOncePerAdAndPaidRevenueReachesAnalytics) {
    LocalAdSettings settings = Settings(1);
    settings.revenue = 0.015;
    Start(settings);
    ASSERT_TRUE(FramesUntil([&] { return ads->InterstitialReady(); }));
    engine::StartRoutine(service, service->CoTryShowInterstitial(0));
    Net().Overlay().CreativeButton()->onClick.Invoke();
    Net().Overlay().CreativeButton()->onClick.Invoke();
    FramesUntil([&] { return Net().Overlay().CloseVisible(); }, 200);
    Close();
    // The frames after closing give the events time to reach the store before it is read.
    Frames(3);
    EXPECT_EQ(AnalyticsParams("zq_ad_click"), std::vector<std::string>{"placement=interstitial"});
    auto revenue = AnalyticsParams("zq_revenue");
    // The banner loads without being asked for, so its revenue is expected beside the
    // interstitial's. The search accepts any order and number of entries.
    for (const char* kind : {"placement=interstitial", "placement=banner"})
        EXPECT_NE(std::find(revenue.begin(), revenue.end(), kind), revenue.end()) << kind;
}

TEST_F(AdServiceTest, NothingIsRecordedForRevenueOfZero) {
    Start(Settings(1)); // the local network pays nothing by default
    ASSERT_TRUE(FramesUntil([&] { return ads->InterstitialReady(); }));
    engine::StartRoutine(service, service->CoTryShowInterstitial(0));
    FramesUntil([&] { return Net().Overlay().CloseVisible(); }, 200);
    Close();
    Frames(3);
    EXPECT_TRUE(AnalyticsParams("zq_revenue").empty());
}

TEST_F(AdServiceTest, TheEmergencyButtonEndsAHangingAd) {
    // An ad of 60 seconds cannot finish within the frames run here, so only the emergency button
    // can end it.
    Start(Settings(1, 0.5f, 60));
    ASSERT_TRUE(FramesUntil([&] { return ads->InterstitialReady(); }));
    engine::StartRoutine(service, service->CoTryShowInterstitial(0));
    EXPECT_FALSE(ads->AnyVisible());
    Frames(60 * 4);
    EXPECT_FALSE(ads->AnyVisible());
    // 240 + 62 frames are just over five seconds, so the button appears between four and five
    // seconds into the ad. It must count real time, since the game's time scale is 0.
    Frames(60 + 2);
    ASSERT_TRUE(ads->AnyVisible());
    EXPECT_EQ(engine::Time::timeScale(), 0) << "the ad pauses the game";
    emergency->onClick.Invoke();
    Frames(2);
    EXPECT_FALSE(service->AdPlaying());
    EXPECT_TRUE(service->LastInterstitialShown);
    EXPECT_FALSE(ads->AnyVisible());
    EXPECT_FALSE(Net().ShowingAd()) << "the hanging ad's screen goes with the escape";
    EXPECT_EQ(engine::Time::timeScale(), 1) << "and the game runs again";
}

TEST_F(AdServiceTest, BannerShowsOnItsFirstLoadAndHidesOnRequest) {
    Start(Settings(1, 0.5f));
    // Nothing here requests the banner. Its 0.5 s latency is 30 frames, so 100 are enough.
    ASSERT_TRUE(FramesUntil([&] { return Net().BannerVisible(); }, 100));
    service->HideBanner();
    Frames(1);
    EXPECT_FALSE(Net().BannerVisible());
}

TEST_F(AdServiceTest, DebuggersOpenAsLocalInfoScreensWithoutTheKey) {
    Start(Settings(1));
    service->ShowMediationDebugger();
    ASSERT_TRUE(Net().Showing());
    EXPECT_EQ(Net().Overlay().Title(), "Mediation debugger");
    EXPECT_NE(Net().Overlay().Body().find("SDK key: set"), std::string::npos);
    EXPECT_EQ(Net().Overlay().Body().find("RHtU"), std::string::npos); // the key itself never shows
    Close();
    EXPECT_FALSE(Net().Showing());
    service->ShowCreativeDebugger();
    EXPECT_NE(Net().Overlay().Body().find("Fill rate: 1.00"), std::string::npos);
}
