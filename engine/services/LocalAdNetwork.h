// The ad mediation back end of this machine: a network with no servers that fills loads after a latency
// and at a rate set in the settings, plays its ads as full-screen placeholder creatives with a countdown
// and a close button, pays the configured revenue per impression and reports everything through the
// notifications a mediation SDK has. One ad of each kind is kept per ad unit. While an ad is on screen the
// game's time scale is 0 and all sound is paused; both come back as they were when it closes.
// Main thread only; the owner advances it every frame with the unscaled frame time.
#pragma once

#include <map>
#include <string>

#include "engine/core/Math.h"
#include "engine/services/LocalAdBanner.h"
#include "engine/services/LocalAdOverlay.h"
#include "engine/services/LocalAdSettings.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class LocalAdNetwork {
public:
    static constexpr const char* kNetworkName = "LocalAdNetwork";
    static constexpr int kDisplayFailedNotReady = -5601; // show requested without a loaded ad

    enum class Format { Interstitial, Rewarded, Banner };

    struct AdInfo {
        std::string adUnitId;
        std::string networkName;
        std::string placement;
        double revenue = 0;
    };
    struct ErrorInfo {
        int code = 0;
        std::string message;
    };

    // The notifications of one ad kind.
    struct Notifications {
        UiEvent<const AdInfo&> loaded;
        UiEvent<const std::string&, const ErrorInfo&> loadFailed; // ad unit, error
        UiEvent<const AdInfo&, const ErrorInfo&> displayFailed;
        UiEvent<const AdInfo&> hidden;
        UiEvent<const AdInfo&> clicked;
        UiEvent<const AdInfo&> revenuePaid;
    };

    explicit LocalAdNetwork(LocalAdSettings settings = LocalAdSettings::Load());
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;
    ~LocalAdNetwork();

    Notifications interstitial, rewarded, banner;
    UiEvent<const AdInfo&> rewardReceived;

    void SetSdkKey(const std::string& key);
    // Completes at the next Advance; without an SDK key it logs an error and never completes.
    void Initialize();
    bool IsInitialized() const { return initialized_; }
    // The country of the device as the network sees it: no Chinese code ever comes from this machine.
    std::string CountryCode() const { return "US"; }

    void CreateBanner(const std::string& adUnitId, Color background);
    void ShowBanner(const std::string& adUnitId);
    void HideBanner(const std::string& adUnitId);
    bool BannerVisible() const;

    void LoadInterstitial(const std::string& adUnitId) { Load(Format::Interstitial, adUnitId); }
    void LoadRewarded(const std::string& adUnitId) { Load(Format::Rewarded, adUnitId); }
    bool IsInterstitialReady(const std::string& adUnitId) const { return Ready(Format::Interstitial, adUnitId); }
    bool IsRewardedReady(const std::string& adUnitId) const { return Ready(Format::Rewarded, adUnitId); }
    void ShowInterstitial(const std::string& adUnitId, const std::string& placement) {
        Show(Format::Interstitial, adUnitId, placement);
    }
    void ShowRewarded(const std::string& adUnitId) { Show(Format::Rewarded, adUnitId, ""); }

    // Takes the ad off the screen as its close button would, for an app that gave up waiting for it; nothing
    // when no ad is up.
    void CloseAd() {
        if (ShowingAd()) OnCloseClicked();
    }

    // Local info screens: the ad units with their states, and the settings the creatives come from.
    void ShowMediationDebugger();
    void ShowCreativeDebugger();

    void Advance(float unscaledDeltaTime);

    // The screen: an ad or an info screen is up.
    bool Showing() const { return showing_ != Screen::None; }
    bool ShowingAd() const { return showing_ == Screen::Ad; }
    // Seconds left before the ad has played to its end.
    float RemainingSeconds() const { return remaining_; }
    const LocalAdOverlay& Overlay() const { return overlay_; }
    LocalAdOverlay& Overlay() { return overlay_; }
    const LocalAdSettings& Settings() const { return settings_; }

private:
    enum class Screen { None, Ad, Info };
    struct Unit {
        Format format = Format::Interstitial;
        bool loading = false;
        bool ready = false;
        float loadTimer = 0;
    };

    void Load(Format format, const std::string& adUnitId);
    bool Ready(Format format, const std::string& adUnitId) const;
    void Show(Format format, const std::string& adUnitId, const std::string& placement);
    void FinishLoad(const std::string& adUnitId, Unit& unit);
    void RefreshCountdown();
    void OnCloseClicked();
    void OnCreativeClicked();
    void OpenInfo(const std::string& title, const std::string& body);
    void PauseGame();
    void ResumeGame();
    Notifications& Of(Format format);
    AdInfo Info(const std::string& adUnitId, const std::string& placement) const;

    LocalAdSettings settings_;
    std::string sdkKey_;
    bool initializing_ = false, initialized_ = false;
    std::map<std::string, Unit> units_;
    std::string bannerUnit_;
    bool bannerLoading_ = false;
    float bannerLoadTimer_ = 0;
    LocalAdOverlay overlay_;
    LocalAdBanner bannerView_;
    Screen showing_ = Screen::None;
    Format current_ = Format::Interstitial;
    AdInfo currentInfo_;
    float remaining_ = 0;
    bool rewardGranted_ = false;
    float savedTimeScale_ = 1;
    bool savedAudioPaused_ = false;
};

} // namespace engine
