/*
 * Runs ad loading as two float timers whose value is also their state, and ad showing as routines
 * that wait on a shared playing flag. CoStart stores the collaborators, initialises the network
 * and registers listeners; ManualUpdate then counts the timers down, starts loads and polls for
 * their completion. The show routines set playing, and the network's hidden or display-failed
 * events, or the emergency button, clear it. Those events also put the timers back to work for the
 * next ad.
 */
#include "framework/services/ads/AdService.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/services/NetworkReachability.h"
#include "engine/ui/Button.h"
#include "framework/services/SystemService.h"
#include "framework/services/analytics/AdKeys.h"
#include "framework/services/analytics/Analytics.h"
#include "framework/text/NumberText.h"

namespace Pelmo::HyperCasual {

HP_REGISTER_COMPONENT(AdService);

using engine::LocalAdNetwork;

void AdService::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Field(v, "emergencyNextButtonWaitTime", emergencyNextButtonWaitTime);
    Field(v, "checkLoadStateInterval", checkLoadStateInterval);
    Field(v, "emergencyNextButton", emergencyNextButton);
}

// Takes ownership. CoInitializeMaxSdk makes a network only when none is set, so one given here
// before CoStart is kept.
void AdService::SetNetwork(std::unique_ptr<LocalAdNetwork> n) { network = std::move(n); }

// Matches anywhere in the text, so "zh-cn" counts too. "CHN" and "CHINA" need their own tests
// because neither contains "CN".
bool AdService::IsChinaCountryCode(const std::string& countryCode) {
    std::string code = countryCode;
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
    return code.find("CN") != std::string::npos || code.find("CHN") != std::string::npos ||
           code.find("CHINA") != std::string::npos;
}

float AdService::RetryDelay(int failCount) { return std::pow(2.0f, static_cast<float>(std::min(failCount, 6))); }

engine::Routine AdService::CoStart(SystemService& service, Analytics& analyticsQueue, std::shared_ptr<AdKeys> keys) {
    // The collaborators are stored before the network starts, because the listeners and the set-up
    // steps use these members.
    systemService = &service;
    analytics = &analyticsQueue;
    adKeys = std::move(keys);
    loadStateCheckTimer = checkLoadStateInterval;
    rewardedLoadTimer = kIdle; // the first rewarded ad is loaded only on request
    if (auto* button = emergencyNextButton.get()) button->onClick.AddListener([this] { OnClickEmergencyNextButton(); });
    SetEmergencyButtonVisible(false);
    co_await CoInitializeMaxSdk();
    // Stays false when the key is missing or initialisation threw, and ManualUpdate then starts no
    // loads.
    ready = network && network->IsInitialized();
}

engine::Routine AdService::CoInitializeMaxSdk() {
    std::string sdkKey = adKeys ? adKeys->MaxSdkKey().value_or("") : "";
    if (sdkKey.empty()) {
        engine::Log::Error("No MaxSDK Key. Inialization Skipped.");
        co_return;
    }
    try {
        if (!network) network = std::make_unique<LocalAdNetwork>();
        network->SetSdkKey(sdkKey);
        network->Initialize();
    } catch (const std::exception& e) {
        engine::Log::Exception(e, "AdService.CoInitializeMaxSdk");
        // A null network is what the show and debugger methods test for, so a failed start leaves
        // them with nothing to call.
        network.reset();
        co_return;
    }
    while (!network->IsInitialized()) co_await engine::NextFrame();
    try {
        // The ids must be read before the set-up calls, since each of those returns at once on an
        // empty id and leaves its kind off.
        interstitialId = adKeys->MaxInterstitialAdUnitId().value_or("");
        rewardedId = adKeys->MaxRewardedAdUnitId().value_or("");
        bannerId = adKeys->MaxBannerAdUnitId().value_or("");
        SetupBanner();
        SetupInterstitial();
        SetupRewarded();
        isInChina = IsChinaCountryCode(network->CountryCode());
        systemService->CheckAdjustNewAttStatus();
    } catch (const std::exception& e) { engine::Log::Exception(e, "AdService.CoInitializeMaxSdk"); }
}

void AdService::SetupBanner() {
    if (bannerId.empty()) return;
    auto& n = network->banner;
    n.revenuePaid.AddListener([this](const LocalAdNetwork::AdInfo& info) { ReportRevenue("banner", info); });
    n.clicked.AddListener([this](const LocalAdNetwork::AdInfo&) { ReportClick(currentBannerClicked, "banner"); });
    // Shown on its first load; later loads are the network's own refreshes.
    bannerLoadedListener = n.loaded.AddListener([this](const LocalAdNetwork::AdInfo&) {
        network->ShowBanner(bannerId);
        network->banner.loaded.RemoveListener(bannerLoadedListener);
    });
    // Created last, so the listeners are in place before the first load can be reported.
    network->CreateBanner(bannerId, engine::Color(0.75f, 0.75f, 0.75f, 0.75f));
}

void AdService::SetupInterstitial() {
    if (interstitialId.empty()) return;
    auto& n = network->interstitial;
    // lastAdShown keeps the false that CoShowInterstitial gave it, which is how a caller tells a
    // failed display from a closed ad.
    n.displayFailed.AddListener([this](const LocalAdNetwork::AdInfo&, const LocalAdNetwork::ErrorInfo&) {
        analytics->AddErrorEvent("AddService.InterstitialDisplayFailed");
        playing = false;
        interstitialLoadTimer = kLoadAtNextUpdate;
    });
    n.hidden.AddListener([this](const LocalAdNetwork::AdInfo&) {
        playing = false;
        lastAdShown = true;
        interstitialLoadTimer = kLoadAtNextUpdate;
    });
    n.revenuePaid.AddListener([this](const LocalAdNetwork::AdInfo& info) { ReportRevenue("interstitial", info); });
    n.loadFailed.AddListener([this](const std::string&, const LocalAdNetwork::ErrorInfo&) { OnLoadFailed(false); });
    n.clicked.AddListener(
        [this](const LocalAdNetwork::AdInfo&) { ReportClick(currentFullScreenAdClicked, "interstitial"); });
    // Interstitial loading begins by itself here, whereas the rewarded timer stays idle until
    // LoadRewarded.
    interstitialLoadTimer = kLoadAtNextUpdate;
}

void AdService::SetupRewarded() {
    if (rewardedId.empty()) return;
    auto& n = network->rewarded;
    n.displayFailed.AddListener([this](const LocalAdNetwork::AdInfo&, const LocalAdNetwork::ErrorInfo&) {
        analytics->AddErrorEvent("AddService.RewardedDisplayFailed");
        playing = false;
        OnRewardedClosed();
    });
    n.hidden.AddListener([this](const LocalAdNetwork::AdInfo&) {
        playing = false;
        lastAdShown = true;
        OnRewardedClosed();
    });
    n.revenuePaid.AddListener([this](const LocalAdNetwork::AdInfo& info) { ReportRevenue("rewarded", info); });
    // OnRewardedClosed reads this flag, so the reward has to arrive before the hidden event for
    // the timer to go idle.
    network->rewardReceived.AddListener([this](const LocalAdNetwork::AdInfo&) { lastRewardedReceived = true; });
    n.loadFailed.AddListener([this](const std::string&, const LocalAdNetwork::ErrorInfo&) { OnLoadFailed(true); });
    n.clicked.AddListener(
        [this](const LocalAdNetwork::AdInfo&) { ReportClick(currentFullScreenAdClicked, "rewarded"); });
}

// A rewarded ad that granted its reward is not reloaded until a screen asks for one.
void AdService::OnRewardedClosed() { rewardedLoadTimer = lastRewardedReceived ? kIdle : kLoadAtNextUpdate; }

void AdService::ManualUpdate() {
    // Unscaled time keeps the waits running while the game's time scale is zero.
    float dt = engine::Time::unscaledDeltaTime();
    // The network answers after this update's countdowns, as a mediation's notifications arrive between
    // frames.
    struct AdvanceAfter {
        LocalAdNetwork* n;
        float dt;
        // Being a destructor, this runs on every way out, including the early return below, so a
        // network that is not yet ready is advanced as well.
        ~AdvanceAfter() {
            if (n) n->Advance(dt);
        }
    } advance{network.get(), dt};
    if (!ready) return;
    // While a rewarded ad waits or loads, interstitial loading pauses.
    CountDown(rewardedLoadTimer, dt, true);
    // Tested after the rewarded countdown, so a rewarded load begun in this update already holds
    // the interstitial back. A rewarded retry wait of 64 seconds freezes the interstitial
    // countdown for just as long.
    if (rewardedLoadTimer > kReadyAbove || rewardedLoadTimer <= kIdleAtMost)
        CountDown(interstitialLoadTimer, dt, false);
    loadStateCheckTimer -= dt;
    if (loadStateCheckTimer <= 0) {
        PollLoading();
        loadStateCheckTimer = checkLoadStateInterval;
    }
    // HideBanner only sets the flag, so a request made before the service is ready is kept and
    // carried out here.
    if (bannerDisableRequested && !bannerId.empty()) {
        network->HideBanner(bannerId);
        bannerDisableRequested = false;
    }
}

// Acts only on a waiting timer; loading, ready and idle values pass through untouched. From
// kLoadAtNextUpdate a frame of 0.016 gives 0.001 - 0.016 = -0.015, which starts the load.
// StartLoad then overwrites the same timer, with 0 or with a retry wait.
void AdService::CountDown(float& timer, float dt, bool rewarded) {
    if (!(timer > 0 && timer < kReadyAbove)) return;
    timer -= dt;
    if (timer <= 0) StartLoad(rewarded);
}

void AdService::StartLoad(bool rewarded) {
    if (!engine::NetworkReachability::IsReachable()) {
        // No network counts as a failure with the shortest wait.
        (rewarded ? rewardedLoadFailCount : interstitialLoadFailCount) = 0;
        // Raises the count from 0 to 1, so the wait is 2 seconds each time for as long as the
        // network is unreachable.
        OnLoadFailed(rewarded);
        return;
    }
    if (rewarded) {
        // Set before the network call, so that a failure reported from inside the call can write
        // its retry wait without being overwritten.
        rewardedLoadTimer = 0;
        engine::Log::Info("LoadRewarded");
        network->LoadRewarded(rewardedId);
    } else {
        interstitialLoadTimer = 0;
        network->LoadInterstitial(interstitialId);
    }
}

// Serves both the network's load-failed events and StartLoad without a connection. The count rises
// before the delay is taken: a third failure in a row makes it 3 and the wait 8 seconds.
void AdService::OnLoadFailed(bool rewarded) {
    int& count = rewarded ? rewardedLoadFailCount : interstitialLoadFailCount;
    float& timer = rewarded ? rewardedLoadTimer : interstitialLoadTimer;
    count += 1;
    timer = RetryDelay(count);
    engine::Log::Info(std::string(rewarded ? "Rewarded Load Failed: " : "Interstitial Load Failed: ") +
                      std::to_string(count) + " t=" + NumberText::Shortest(timer));
}

// Readiness is polled, so an ad may be loaded for up to checkLoadStateInterval before its timer
// says so. Success clears the failure count, and the next failure starts again at 2 seconds.
void AdService::PollLoading() {
    auto loading = [](float t) { return t > kIdleAtMost && t <= 0; };
    if (loading(interstitialLoadTimer) && network->IsInterstitialReady(interstitialId)) {
        interstitialLoadTimer = kReady;
        interstitialLoadFailCount = 0;
    }
    if (loading(rewardedLoadTimer) && network->IsRewardedReady(rewardedId)) {
        rewardedLoadTimer = kReady;
        rewardedLoadFailCount = 0;
    }
}

// Does nothing when an ad is loaded or loading. From idle it schedules a load, and it also cuts a
// running retry wait short; the failure count is kept.
void AdService::LoadRewarded() {
    if (RewardedReady() || (rewardedLoadTimer > kIdleAtMost && rewardedLoadTimer <= 0)) return;
    rewardedLoadTimer = kLoadAtNextUpdate;
}

engine::Routine AdService::CoShowInterstitial(std::optional<std::string> placement) {
    // A call during a running ad returns at once without waiting, and leaves that ad's result
    // flags alone.
    if (playing) co_return;
    playing = false;
    lastAdShown = false;
    if (!interstitialId.empty() && network) {
        if (network->IsInterstitialReady(interstitialId)) {
            // Set before the show call: if the ad fails or closes inside that call, the listener
            // clears the flag and CoWaitAd ends straight away.
            playing = true;
            currentFullScreenAdClicked = false;
            network->ShowInterstitial(interstitialId, placement.value_or(""));
            co_await CoWaitAd();
        } else {
            analytics->AddEvent("zq_interstitial_not_ready");
        }
    }
    SetEmergencyButtonVisible(false);
}

engine::Routine AdService::CoShowRewarded() {
    if (playing) co_return;
    playing = false;
    lastAdShown = false;
    // Cleared on every attempt, so with no ad ready the caller reads false for both results and
    // not those of the previous ad.
    lastRewardedReceived = false;
    if (!rewardedId.empty() && network && network->IsRewardedReady(rewardedId)) {
        playing = true;
        currentFullScreenAdClicked = false;
        network->ShowRewarded(rewardedId);
        co_await CoWaitAd();
    }
    SetEmergencyButtonVisible(false);
}

// Polls playing once a frame. The clock counts from the start of the ad whether or not it hangs:
// with a wait time of 5, the button appears after five real seconds and stays until the show
// routine or a click hides it.
engine::Routine AdService::CoWaitAd() {
    float clock = 0;
    while (playing) {
        co_await engine::NextFrame();
        clock += engine::Time::unscaledDeltaTime();
        if (clock >= emergencyNextButtonWaitTime) SetEmergencyButtonVisible(true);
    }
    // The ad may have taken over the audio device.
    engine::Audio::Reinitialize();
}

void AdService::OnClickEmergencyNextButton() {
    // The local network's screen would otherwise stay up, and with it the game's pause.
    if (network) network->CloseAd();
    // Cleared here as well, so the waiting routine ends whatever CloseAd reports. The ad counts as
    // shown, but lastRewardedReceived is left alone: the button itself grants no reward.
    playing = false;
    lastAdShown = true;
    SetEmergencyButtonVisible(false);
}

void AdService::SetEmergencyButtonVisible(bool visible) {
    if (auto* button = emergencyNextButton.get(); button && button->gameObject()->activeSelf() != visible)
        button->gameObject()->SetActive(visible);
}

// Tells whether the emergency button is up; a playing ad alone does not count as visible.
bool AdService::AnyVisible() const {
    auto* button = emergencyNextButton.get();
    return button && button->gameObject()->activeSelf();
}

// The flag passed in limits the reports. The full-screen flag is reset at each show, giving one
// click event per ad, while the banner's is not reset, giving one for the service's lifetime.
void AdService::ReportClick(bool& reported, const char* placement) {
    if (reported) return;
    reported = true;
    analytics->AddEvent("zq_ad_click", {Analytics::Param("placement", placement)});
}

void AdService::ReportRevenue(const char* kind, const LocalAdNetwork::AdInfo& info) {
    // Events with zero or negative revenue are dropped.
    if (info.revenue > 0)
        analytics->AddRevenueEvent(kind, info.revenue, info.networkName, info.adUnitId, info.placement);
}

void AdService::ShowMediationDebugger() {
    // The network is null before CoStart has made one, after a failed start and once the component
    // is destroyed.
    if (!network) return engine::Log::Warning("AdService.ShowMediationDebugger: the ad network is not started");
    network->ShowMediationDebugger();
}

void AdService::ShowCreativeDebugger() {
    if (!network) return engine::Log::Warning("AdService.ShowCreativeDebugger: the ad network is not started");
    network->ShowCreativeDebugger();
}

} // namespace Pelmo::HyperCasual
