// The ad service of the service scene: initialises the ad network with the app's key, keeps an
// interstitial and a rewarded ad loaded in the background with retry back-off, shows the banner, shows a
// full-screen ad on request and waits until it is closed, offers an emergency "next" button when an ad
// seems to hang, and reports clicks, revenue and display failures to analytics. The hub starts it and
// advances it every frame.
#pragma once

#include <cfloat>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "engine/services/LocalAdNetwork.h"
#include "engine/ui/Button.h"
#include "framework/services/ServiceConnections.h"

namespace Pelmo::HyperCasual {

class AdService final : public engine::Component, public IAdService {
    HP_COMPONENT(AdService)
public:
    // Load timer states: above kReadyAbove an ad is loaded; (kIdleAtMost, 0] a load is under way; in
    // (0, kReadyAbove) a load starts when the timer counts down to 0; at kIdleAtMost or below nothing happens.
    static constexpr float kReady = FLT_MAX;
    static constexpr float kIdle = -FLT_MAX;
    static constexpr float kReadyAbove = 1e10f;
    static constexpr float kIdleAtMost = -1e10f;
    static constexpr float kLoadAtNextUpdate = 0.001f;

    // Configuration.
    float emergencyNextButtonWaitTime = 5;
    float checkLoadStateInterval = 1;
    engine::ComponentRef<engine::Button> emergencyNextButton; // on the service canvas

    void Fields(engine::FieldVisitor& v) override;
    // The network's screens go with the service, while the scene's objects still exist.
    void OnDestroy() override { network.reset(); }

    // Uses this network instead of one made from the settings (before CoStart).
    void SetNetwork(std::unique_ptr<engine::LocalAdNetwork> network);
    engine::LocalAdNetwork* Network() const { return network.get(); }

    // IAdService
    engine::Routine CoStart(SystemService& systemService, Analytics& analytics,
                            std::shared_ptr<AdKeys> adKeys) override;
    void ManualUpdate() override;
    engine::Routine CoShowInterstitial(std::optional<std::string> placement) override;
    engine::Routine CoShowRewarded() override;
    float RewardedLoadTimer() const override { return rewardedLoadTimer; }
    void SetRewardedLoadTimer(float seconds) override { rewardedLoadTimer = seconds; }
    float InterstitialLoadTimer() const override { return interstitialLoadTimer; }
    bool Playing() const override { return playing; }
    bool LastAdShown() const override { return lastAdShown; }
    bool LastRewardedReceived() const override { return lastRewardedReceived; }
    bool IsInChina() const override { return isInChina; }
    bool AnyVisible() const override;
    void HideBanner() override { bannerDisableRequested = true; }
    void ShowMediationDebugger() override;
    void ShowCreativeDebugger() override;

    void LoadRewarded();
    bool Ready() const { return ready; }
    bool RewardedReady() const { return rewardedLoadTimer > kReadyAbove; }
    bool InterstitialReady() const { return interstitialLoadTimer > kReadyAbove; }
    int InterstitialLoadFailCount() const { return interstitialLoadFailCount; }
    int RewardedLoadFailCount() const { return rewardedLoadFailCount; }

    // Upper-cased, the code names China ("CN", "CHN", "CHINA").
    static bool IsChinaCountryCode(const std::string& countryCode);
    // Seconds until the retry after this many consecutive load failures: 2, 4, 8, 16, 32, then 64.
    static float RetryDelay(int failCount);
    void OnClickEmergencyNextButton();

private:
    std::unique_ptr<engine::LocalAdNetwork> network;
    SystemService* systemService = nullptr;
    Analytics* analytics = nullptr;
    std::shared_ptr<AdKeys> adKeys;
    std::string interstitialId, rewardedId, bannerId; // empty: that kind is off
    bool playing = false;
    bool lastAdShown = false;
    bool lastRewardedReceived = false;
    bool isInChina = false;
    bool ready = false;
    int interstitialLoadFailCount = 0, rewardedLoadFailCount = 0;
    float interstitialLoadTimer = kIdle, rewardedLoadTimer = kIdle;
    float loadStateCheckTimer = 0;
    bool bannerDisableRequested = false;
    bool currentBannerClicked = false;
    bool currentFullScreenAdClicked = false;
    int bannerLoadedListener = 0;

    engine::Routine CoInitializeMaxSdk();
    engine::Routine CoWaitAd();
    void SetupBanner();
    void SetupInterstitial();
    void SetupRewarded();
    // Counts a waiting timer down and starts the load when it runs out.
    void CountDown(float& timer, float dt, bool rewarded);
    void StartLoad(bool rewarded);
    void OnLoadFailed(bool rewarded);
    void PollLoading();
    void SetEmergencyButtonVisible(bool visible);
    void ReportClick(bool& reported, const char* placement);
    void ReportRevenue(const char* kind, const engine::LocalAdNetwork::AdInfo& info);
    void OnRewardedClosed();
};

} // namespace Pelmo::HyperCasual
