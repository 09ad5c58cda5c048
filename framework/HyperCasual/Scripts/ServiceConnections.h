// The services the hub drives that are connected to it from outside: the ad service, the sound manager,
// the store review and the service windows. Each starts unconnected (null); the hub then logs every call it
// cannot make and does nothing, so no missing service looks as if it worked.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Routine.h"

namespace engine {
class Transform;
}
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

class ISoundManager {
public:
    virtual ~ISoundManager() = default;
    virtual void ManualStart() = 0;
    virtual void ManualUpdate(float deltaTime) = 0;
    virtual void StopAll(bool immediately) = 0;
};

class IStoreReview {
public:
    virtual ~IStoreReview() = default;
    virtual engine::Routine CoRequestReview() = 0;
};

// A window on the service canvas (debug menu, FPS view). Windows live as long as the canvas.
class IServiceWindow {
public:
    virtual ~IServiceWindow() = default;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;
};

class INoConnectionWindow : public IServiceWindow {
public:
    virtual engine::Routine CoTryShow() = 0;
};

class IHiddenCommand {
public:
    virtual ~IHiddenCommand() = default;
    virtual void SetOnMatch(std::function<void()> onMatch) = 0;
};

// Creates the service windows under the canvas transform.
class IServiceWindowFactory {
public:
    virtual ~IServiceWindowFactory() = default;
    virtual IServiceWindow* CreateDebugMenu(SystemService& systemService, engine::Transform* parent) = 0;
    // From the template "Pelmo/Prefabs/FpsView".
    virtual IServiceWindow* CreateFpsView(engine::Transform* parent) = 0;
    // From the template "Pelmo/Prefabs/NoConnectionWindow", started with the tolerance.
    virtual INoConnectionWindow* CreateNoConnectionWindow(engine::Transform* parent, float torrelanceSeconds) = 0;
};

} // namespace Pelmo::HyperCasual
