/*
 * Imitates an ad network locally, with timers in place of requests and an overlay in place of real
 * creatives. Load starts a timer per ad unit, Advance runs the timers and reports a fill or a
 * failure, and Show spends a ready ad, pauses the game and opens the overlay. Closing it resumes
 * the game and reports the ad hidden. Nothing progresses unless Advance is called regularly, and
 * one overlay is shared by ads and information screens.
 */
#include "engine/services/LocalAdNetwork.h"

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
const char* FormatName(LocalAdNetwork::Format f) {
    switch (f) {
    case LocalAdNetwork::Format::Interstitial:
        return "interstitial";
    case LocalAdNetwork::Format::Rewarded:
        return "rewarded";
    case LocalAdNetwork::Format::Banner:
        return "banner";
    }
    return "?";
}

// Rounds up, so 0.2 s left still reads "1" and "0" is not shown before the time is over. Negative
// input counts as 0.
std::string Seconds(float s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", std::ceil(std::max(s, 0.0f)));
    return buf;
}
} // namespace

LocalAdNetwork::LocalAdNetwork(LocalAdSettings settings) : settings_(settings) {
    overlay_.onClose.AddListener([this] { OnCloseClicked(); });
    overlay_.onCreativeClick.AddListener([this] { OnCreativeClicked(); });
    bannerView_.onClick.AddListener([this] { banner.clicked.Invoke(Info(bannerUnit_, "")); });
}

// Destroyed in the middle of an ad, the network still has to give the game its time scale and
// sound back.
LocalAdNetwork::~LocalAdNetwork() {
    if (ShowingAd()) ResumeGame();
}

void LocalAdNetwork::SetSdkKey(const std::string& key) { sdkKey_ = key; }

// Just requests the start; the next Advance completes it, and until then Load reports failure.
void LocalAdNetwork::Initialize() {
    if (sdkKey_.empty()) {
        Log::Error("LocalAdNetwork: no SDK key; the network stays uninitialized");
        return;
    }
    initializing_ = true;
}

LocalAdNetwork::Notifications& LocalAdNetwork::Of(Format format) {
    switch (format) {
    case Format::Interstitial:
        return interstitial;
    case Format::Rewarded:
        return rewarded;
    case Format::Banner:
        break;
    }
    return banner;
}

LocalAdNetwork::AdInfo LocalAdNetwork::Info(const std::string& adUnitId, const std::string& placement) const {
    return {adUnitId, kNetworkName, placement, settings_.revenue};
}

// Fills follow the shared random source so that seeded runs repeat; the ends of the range need no draw.
static bool Fills(float fillRate) { return fillRate >= 1 || (fillRate > 0 && Random::value() < fillRate); }

// Before initialization the failure is reported at once, inside this call. Otherwise the outcome
// comes later from Advance. A repeated call while the unit is loading or ready starts nothing and
// sends no notification.
void LocalAdNetwork::Load(Format format, const std::string& adUnitId) {
    if (!initialized_) {
        Of(format).loadFailed.Invoke(adUnitId, {-1, "the network is not initialized"});
        return;
    }
    Unit& unit = units_[adUnitId];
    unit.format = format;
    if (unit.loading || unit.ready) return; // one ad per unit, as the mediation does
    unit.loading = true;
    unit.loadTimer = settings_.loadLatency;
}

bool LocalAdNetwork::Ready(Format format, const std::string& adUnitId) const {
    auto it = units_.find(adUnitId);
    return it != units_.end() && it->second.format == format && it->second.ready;
}

void LocalAdNetwork::FinishLoad(const std::string& adUnitId, Unit& unit) {
    // Cleared before the notifications, so a handler that asks for the same unit again after a
    // failure is not turned away as still loading.
    unit.loading = false;
    if (Fills(settings_.fillRate)) {
        unit.ready = true;
        Of(unit.format).loaded.Invoke(Info(adUnitId, ""));
    } else {
        Of(unit.format).loadFailed.Invoke(adUnitId, {settings_.failureCode, "No fill"});
    }
}

// Each refusal is reported through displayFailed and leaves the state as it was, including a
// loaded ad, which can be shown later.
void LocalAdNetwork::Show(Format format, const std::string& adUnitId, const std::string& placement) {
    AdInfo info = Info(adUnitId, placement);
    if (ShowingAd()) {
        Of(format).displayFailed.Invoke(info, {kDisplayFailedNotReady, "another ad is on screen"});
        return;
    }
    auto it = units_.find(adUnitId);
    if (it == units_.end() || it->second.format != format || !it->second.ready) {
        Of(format).displayFailed.Invoke(info, {kDisplayFailedNotReady, "no ad is loaded"});
        return;
    }
    // A loaded ad is good for one showing; the unit must be loaded again for the next.
    it->second.ready = false;
    // An information screen gives way to an ad, whereas OpenInfo refuses to cover an ad.
    if (showing_ == Screen::Info) overlay_.Close();
    showing_ = Screen::Ad;
    current_ = format;
    currentInfo_ = info;
    remaining_ = settings_.adLength;
    rewardGranted_ = false;
    PauseGame();
    bool isRewarded = format == Format::Rewarded;
    overlay_.Open(isRewarded ? "Rewarded ad" : "Advertisement",
                  std::string("Local ad network\nad unit ") + adUnitId + (placement.empty() ? "" : "\n" + placement) +
                      "\n\nTap here to visit the advertiser",
                  isRewarded ? Color(0.16f, 0.45f, 0.3f, 1) : Color(0.2f, 0.3f, 0.62f, 1));
    RefreshCountdown();
    Of(format).revenuePaid.Invoke(info);
}

// A rewarded ad can be left at any time, with the button reading "Skip" until the reward is due.
// Other ads get their close button when the countdown ends.
void LocalAdNetwork::RefreshCountdown() {
    bool done = remaining_ <= 0;
    if (current_ == Format::Rewarded) {
        overlay_.SetCountdown(done ? "Reward granted" : "Reward in " + Seconds(remaining_) + " s");
        overlay_.SetCloseButton(true, done ? "Close" : "Skip");
    } else {
        overlay_.SetCountdown(done ? "" : "Ad ends in " + Seconds(remaining_) + " s");
        overlay_.SetCloseButton(done, "Close");
    }
}

// Pass unscaled time: PauseGame sets the time scale to 0, and a scaled dt would freeze the
// countdown of the ad that caused the pause.
void LocalAdNetwork::Advance(float dt) {
    if (initializing_ && !initialized_) {
        initialized_ = true;
        Log::Info("LocalAdNetwork: initialized");
    }
    for (auto& [id, unit] : units_) {
        if (!unit.loading) continue;
        unit.loadTimer -= dt;
        if (unit.loadTimer <= 0) FinishLoad(id, unit);
    }
    if (bannerLoading_) {
        bannerLoadTimer_ -= dt;
        if (bannerLoadTimer_ <= 0) {
            if (Fills(settings_.fillRate)) {
                bannerLoading_ = false;
                banner.loaded.Invoke(Info(bannerUnit_, ""));
            } else {
                banner.loadFailed.Invoke(bannerUnit_, {settings_.failureCode, "No fill"});
                // bannerLoading_ stays set, so the next try follows without another call. The wait
                // is at least 10 s: a latency of 1.5 gives 10, one of 20 gives 20.
                bannerLoadTimer_ = std::max(settings_.loadLatency, 10.0f); // banners retry on their own
            }
        }
    }
    // Once the countdown is over the ad stays open, with nothing left to do until it is closed.
    if (!ShowingAd() || remaining_ <= 0) return;
    remaining_ -= dt;
    RefreshCountdown();
    // Reached when the countdown crosses zero: with 0.3 s left and a dt of 0.5 the rest is -0.2
    // and the reward is sent. Skipping earlier ends the ad, so no reward follows.
    if (remaining_ <= 0 && current_ == Format::Rewarded && !rewardGranted_) {
        rewardGranted_ = true;
        rewardReceived.Invoke(currentInfo_);
    }
}

void LocalAdNetwork::OnCloseClicked() {
    Screen was = showing_;
    // State is cleared and the game resumed before hidden is sent, so a handler may show the next
    // ad right away. Its PauseGame then saves the game's own time scale and not the 0 of this ad.
    showing_ = Screen::None;
    overlay_.Close();
    if (was != Screen::Ad) return;
    ResumeGame();
    Of(current_).hidden.Invoke(currentInfo_);
}

void LocalAdNetwork::OnCreativeClicked() {
    if (ShowingAd()) Of(current_).clicked.Invoke(currentInfo_);
}

// Must not run twice without ResumeGame in between, or the paused values would be saved as the
// game's own. Show ensures this by refusing while an ad is on screen.
void LocalAdNetwork::PauseGame() {
    savedTimeScale_ = Time::timeScale();
    savedAudioPaused_ = Audio::Paused();
    Time::setTimeScale(0);
    Audio::SetPaused(true);
}

void LocalAdNetwork::ResumeGame() {
    Time::setTimeScale(savedTimeScale_);
    Audio::SetPaused(savedAudioPaused_);
}

// There is one banner at a time: a new unit replaces the old, and ShowBanner and HideBanner ignore
// any other id. The colour reaches the strip at its next Show.
void LocalAdNetwork::CreateBanner(const std::string& adUnitId, Color background) {
    bannerUnit_ = adUnitId;
    bannerView_.background = background;
    bannerLoading_ = true;
    bannerLoadTimer_ = settings_.loadLatency;
}

void LocalAdNetwork::ShowBanner(const std::string& adUnitId) {
    if (adUnitId != bannerUnit_) return;
    bannerView_.Show();
    banner.revenuePaid.Invoke(Info(adUnitId, ""));
}

void LocalAdNetwork::HideBanner(const std::string& adUnitId) {
    if (adUnitId == bannerUnit_) bannerView_.Hide();
}

bool LocalAdNetwork::BannerVisible() const { return bannerView_.Visible(); }

// Unlike an ad, an information screen does not pause the game, and OnCloseClicked closes it
// without any notification.
void LocalAdNetwork::OpenInfo(const std::string& title, const std::string& body) {
    if (ShowingAd()) {
        Log::Warning("LocalAdNetwork: " + title + " is not opened while an ad is on screen");
        return;
    }
    showing_ = Screen::Info;
    overlay_.Open(title, body, Color(0.24f, 0.24f, 0.28f, 1));
    overlay_.SetCountdown("Local ad network");
}

void LocalAdNetwork::ShowMediationDebugger() {
    // The SDK key is a secret: only whether it is set is shown.
    std::string body = std::string("SDK key: ") + (sdkKey_.empty() ? "none" : "set") +
                       "\nInitialized: " + (initialized_ ? "yes" : "no") + "\nCountry: " + CountryCode() + "\n";
    for (auto& [id, unit] : units_)
        body += std::string("\n") + FormatName(unit.format) + " " + id + ": " +
                (unit.ready     ? "ready"
                 : unit.loading ? "loading"
                                : "idle");
    if (!bannerUnit_.empty())
        body += "\nbanner " + bannerUnit_ + ": " + (bannerLoading_ ? "loading" : BannerVisible() ? "shown" : "hidden");
    OpenInfo("Mediation debugger", body);
}

void LocalAdNetwork::ShowCreativeDebugger() {
    char body[256];
    // Text beyond 255 characters would be cut off, not written past the buffer.
    std::snprintf(body, sizeof body,
                  "Placeholder creatives\n\nFill rate: %.2f\nLoad latency: %.2f s\nFailure code: %d\nAd length: "
                  "%.1f s\nRevenue: %.4f USD",
                  settings_.fillRate, settings_.loadLatency, settings_.failureCode, settings_.adLength,
                  settings_.revenue);
    OpenInfo("Creative debugger", body);
}

} // namespace engine
