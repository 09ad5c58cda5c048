// The ad demo scene's driver: starts the service hub as the game does, turns the frame-time overlay on,
// optionally opens the debug menu, then plays a rewarded ad as soon as one is loaded and an interstitial after it, over
// and over, and tells on screen what came of each.
#pragma once

#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "engine/ui/Text.h"
#include "framework/services/SystemService.h"

namespace Pelmo::HyperCasual {

class AdDemo final : public engine::Component {
    HP_COMPONENT(AdDemo)
public:
    engine::ComponentRef<SystemService> systemService;
    engine::ComponentRef<engine::Text> status;
    float pauseBetweenAds = 2;   // seconds of game between two ads
    bool debugMenuFirst = false; // open the debug menu and start the ads once it is closed

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

private:
    int rewards = 0, interstitials = 0;
    engine::Routine CoRun();
    void Say(const std::string& text);
};

} // namespace Pelmo::HyperCasual
