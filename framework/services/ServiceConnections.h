// The two services the hub reaches through an interface, so that a scene or a test can put another in:
// the ad service and the store review. The hub connects its own (the scene's AdService, the local store
// review) when none was set; if one is taken away it logs every call it cannot make and does nothing, so no
// missing service looks as if it worked.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Routine.h"

namespace Pelmo {
class AdKeys;
}

namespace Pelmo::HyperCasual {

class Analytics;
class SystemService;

class IAdService {
public:
    virtual ~IAdService() = default;
    // Initialises the ad mediation; the hub waits for it before creating the analytics back end.
    virtual engine::Routine CoStart(SystemService& systemService, Analytics& analytics,
                                    std::shared_ptr<AdKeys> adKeys) = 0;
    virtual void ManualUpdate() = 0;
    virtual engine::Routine CoShowInterstitial(std::optional<std::string> placement) = 0;
    virtual engine::Routine CoShowRewarded() = 0;
    // Load timers: above 1e10 an ad is loaded; in (-1e10, 0] a load is under way.
    virtual float RewardedLoadTimer() const = 0;
    virtual void SetRewardedLoadTimer(float seconds) = 0;
    virtual float InterstitialLoadTimer() const = 0;
    virtual bool Playing() const = 0;
    virtual bool LastAdShown() const = 0;
    virtual bool LastRewardedReceived() const = 0;
    virtual bool IsInChina() const = 0;
    virtual bool AnyVisible() const = 0;
    virtual void HideBanner() = 0;
    virtual void ShowMediationDebugger() = 0;
    virtual void ShowCreativeDebugger() = 0;
};

class IStoreReview {
public:
    virtual ~IStoreReview() = default;
    virtual engine::Routine CoRequestReview() = 0;
};

} // namespace Pelmo::HyperCasual
