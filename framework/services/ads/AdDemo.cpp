/*
 * Drives a scene that plays rewarded and interstitial ads in turn through the service hub. Start
 * brings the hub up and launches CoRun, an endless routine that waits for each ad to be ready,
 * shows it, counts the outcome and passes a summary to Say for the log and the status text.
 */
#include "framework/services/ads/AdDemo.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "framework/services/analytics/CpiTestKit.h"

namespace Pelmo::HyperCasual {

HP_REGISTER_COMPONENT(AdDemo);

void AdDemo::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Field(v, "systemService", systemService);
    Field(v, "status", status);
    Field(v, "pauseBetweenAds", pauseBetweenAds);
    Field(v, "debugMenuFirst", debugMenuFirst);
}

void AdDemo::Awake() { setEngineDriven(true); }

void AdDemo::Start() {
    SystemService* service = systemService.get();
    if (!service) {
        engine::Log::Error("AdDemo: no systemService is set");
        return;
    }
    service->ManualStart(CpiTestKit::FindOrCreate(), {});
    service->SetEnableFpsView(true);
    engine::StartRoutine(this, CoRun());
}

void AdDemo::Say(const std::string& text) {
    engine::Log::Info("AdDemo: " + text);
    if (auto* s = status.get()) s->text = text;
}

engine::Routine AdDemo::CoRun() {
    // Start launches this routine only after finding the service, so the reference is taken
    // without another check; it is then held across every wait below.
    SystemService& service = *systemService.get();
    if (debugMenuFirst) {
        service.ShowDebugMenu();
        Say("Debug menu open");
        // A hub without a debug menu also ends this wait, so the ads still start.
        co_await engine::WaitUntil([&] { return !service.DebugMenu() || !service.DebugMenu()->Visible(); });
    }
    for (;;) {
        Say("Loading a rewarded ad…");
        // Asked for in every round, because AdService leaves the rewarded timer idle after a
        // granted reward.
        service.LoadRewarded();
        co_await engine::WaitUntil([&] { return service.RewardedReady(); });
        co_await service.CoShowRewarded();
        if (service.LastRewardedReceived()) ++rewards;
        Say(std::string(service.LastRewardedReceived() ? "Reward granted" : "Closed early: no reward") + "\nrewards " +
            std::to_string(rewards) + " · interstitials " + std::to_string(interstitials));
        co_await engine::WaitForSecondsRealtime(pauseBetweenAds);
        // Nothing is requested here: AdService reloads interstitials by itself.
        co_await engine::WaitUntil([&] { return service.InterstitialReady(); });
        co_await service.CoTryShowInterstitial(0);
        if (service.LastInterstitialShown) ++interstitials;
        Say("Interstitial " + std::string(service.LastInterstitialShown ? "shown" : "not shown") + "\nrewards " +
            std::to_string(rewards) + " · interstitials " + std::to_string(interstitials));
        co_await engine::WaitForSecondsRealtime(pauseBetweenAds);
    }
}

} // namespace Pelmo::HyperCasual
