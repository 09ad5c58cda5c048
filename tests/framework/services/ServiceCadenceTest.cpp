/*
 * Checks when the service asks for a store review, shows an interstitial, starts loading a
 * rewarded ad or lets the device vibrate. Fakes for ads and reviews record what was requested and
 * finish at once, so a routine needs just one frame to run through. Time is moved by hand, through
 * ManualUpdate for the interstitial timer and through the frame driver for vibration.
 */
#include "engine/platform/Application.h"
#include "engine/platform/Vibrator.h"
#include "framework/services/haptics/Vibrator.h"
#include "tests/framework/services/ServiceFixture.h"

namespace {
// An ad service that shows an interstitial when told to.
class FakeAds : public hc::IAdService {
public:
    // Decides whether the next interstitial counts as shown. It is copied to lastShown, which is
    // how a failed attempt becomes visible through LastAdShown.
    bool fill = true;
    int shown = 0;
    bool lastShown = false;
    engine::Routine CoStart(hc::SystemService&, hc::Analytics&, std::shared_ptr<Pelmo::AdKeys>) override { co_return; }
    void ManualUpdate() override {}
    engine::Routine CoShowInterstitial(std::optional<std::string>) override {
        lastShown = fill;
        // Adds 1 only when an ad was available, so attempts without one are not counted.
        shown += fill;
        co_return;
    }
    engine::Routine CoShowRewarded() override { co_return; }
    // Starts at the value the rewarded-ad test below calls idle.
    float rewardedTimer = -3e38f;
    float RewardedLoadTimer() const override { return rewardedTimer; }
    void SetRewardedLoadTimer(float s) override { rewardedTimer = s; }
    float InterstitialLoadTimer() const override { return 0; }
    bool Playing() const override { return false; }
    bool LastAdShown() const override { return lastShown; }
    bool LastRewardedReceived() const override { return false; }
    bool IsInChina() const override { return false; }
    bool AnyVisible() const override { return false; }
    void HideBanner() override {}
    void ShowMediationDebugger() override {}
    void ShowCreativeDebugger() override {}
};

class FakeReview : public hc::IStoreReview {
public:
    int requests = 0;
    engine::Routine CoRequestReview() override {
        ++requests;
        co_return;
    }
};
} // namespace

class CadenceTest : public ServiceFixture {
protected:
    // The service is given the addresses of these fakes, so they are members of the fixture and
    // not locals of SetUp.
    FakeAds ads;
    FakeReview review;
    hc::SystemService* service = nullptr;
    void SetUp() override {
        ServiceFixture::SetUp();
        auto* go = engine::GameObject::Create("SystemService");
        service = go->AddComponent<hc::SystemService>();
        // Both fakes are connected before ManualStart, so the service does not start without them.
        service->adService = &ads;
        service->storeReview = &review;
        FixtureTests tests;
        service->ManualStart(hc::CpiTestKit::FindOrCreate(), tests.CreateEntries());
    }
    // Starts the routine on the service and lets one frame pass. That frame also advances the
    // service's timers, which is why the restarted interstitial timer is compared with 0.1 and not
    // with zero.
    void Run(engine::Routine r) {
        engine::StartRoutine(service, std::move(r));
        Frames(1);
    }
};

// With 1200 in totalPlayTime and 61 seconds on the timer, both a review and an ad are due. The
// review wins and takes the place of the ad, and reviewRequested keeps it from coming back. It
// does not restart the timer, so the second call shows an ad straight away; only that restarts it,
// and the third call comes too early.
TEST_F(CadenceTest, ReviewComesFirstOnceThenInterstitialsByTimer) {
    service->MutableSaveData().totalPlayTime = 1200;
    for (int i = 0; i < 61; ++i) service->ManualUpdate(1);
    Run(service->CoTryShowInterstitial(60));
    EXPECT_EQ(review.requests, 1);
    EXPECT_EQ(ads.shown, 0);
    EXPECT_FALSE(service->LastInterstitialShown);
    EXPECT_TRUE(service->CurrentSaveData().reviewRequested);

    Run(service->CoTryShowInterstitial(60));
    EXPECT_EQ(review.requests, 1);
    EXPECT_EQ(ads.shown, 1);
    EXPECT_TRUE(service->LastInterstitialShown);
    EXPECT_LT(service->InterstitialTimer(), 0.1f); // restarted, then one frame ran

    Run(service->CoTryShowInterstitial(60)); // the timer has only just restarted
    EXPECT_EQ(ads.shown, 1);
    EXPECT_FALSE(service->LastInterstitialShown);
}

// The attempt is made but no ad appears. The timer must keep its 61 seconds, so that the next call
// can try again instead of waiting another full interval.
TEST_F(CadenceTest, AnInterstitialNotShownKeepsTheTimerRunning) {
    ads.fill = false;
    for (int i = 0; i < 61; ++i) service->ManualUpdate(1);
    Run(service->CoTryShowInterstitial(60));
    EXPECT_FALSE(service->LastInterstitialShown);
    EXPECT_GE(service->InterstitialTimer(), 60);
}

// The timer doubles as a state: a huge negative value is idle, a huge positive one is loaded, and
// -1 is loading here. Only idle may change, to 0.001; touching the others would ask for an ad that
// is already there or on its way.
TEST_F(CadenceTest, LoadRewardedOnlyWhenIdle) {
    const float idle = -3e38f, loaded = 3e38f, loading = -1;
    for (float t : {idle, loaded, loading}) {
        ads.rewardedTimer = t;
        service->LoadRewarded();
        EXPECT_EQ(ads.rewardedTimer, t == idle ? 0.001f : t);
    }
}

// With no service connected, a command logs a warning that names the method, and a query answers
// false.
TEST_F(CadenceTest, MissingServicesSayWhatTheyCannotDo) {
    service->adService = nullptr;
    service->storeReview = nullptr;
    service->ShowMediationDebugger();
    EXPECT_TRUE(Logged(engine::LogLevel::Warning, "SystemService.ShowMediationDebugger: no ad service is connected"));
    EXPECT_FALSE(service->RewardedReady());
}

TEST_F(CadenceTest, VibrationKeepsTheMinimumIntervalAndTheSetting) {
    auto device = std::make_unique<engine::RecordingVibrator>(true);
    // Kept before the device is handed over, so the recorded pulses can still be read.
    auto* recorder = device.get();
    engine::VibratorDevice::Install(std::move(device));
    // The shared vibrator is reset after each change of device so that it works with the new one.
    hc::Vibrator::ResetInstance();
    EXPECT_TRUE(service->HasVibrator());

    service->VibrateWeak();
    engine::Time::Driver::BeginFrame(0.1f, 0.1);
    service->VibrateWeak(); // 0.1 s later: dropped
    engine::Time::Driver::BeginFrame(0.1f, 0.1);
    // This comes only 0.1 s after the dropped pulse, a gap that was too short before. It gets
    // through because the wait is counted from the last pulse that really ran, so the record holds
    // 16 for the weak one and 125 for the strong one.
    service->VibrateStrong(); // 0.2 s after the first
    EXPECT_EQ(recorder->pulses(), (std::vector<int>{16, 125}));

    service->SetEnableVibration(false);
    // A whole second passes, so only the switched-off setting can be the reason for the refusal.
    engine::Time::Driver::BeginFrame(1, 1);
    service->VibrateStrong();
    EXPECT_EQ(recorder->pulses().size(), 2u);
    EXPECT_TRUE(hc::Vibrator::Instance().CheckInterval()); // the refused pulse did not count

    // This replaces the device that recorder points to, so recorder is not used from here on.
    engine::VibratorDevice::Install(std::make_unique<engine::RecordingVibrator>(false));
    hc::Vibrator::ResetInstance();
    EXPECT_FALSE(service->HasVibrator());
    engine::VibratorDevice::Install(nullptr);
    hc::Vibrator::ResetInstance();
}
