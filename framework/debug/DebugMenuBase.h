// The developer menu the hidden tap code opens: versions, the screen and rendering resolution, the A/B
// groups, the frame-time overlay and level-move switches, the ad network's debug screens, the save-data
// reset and the in-app review request.
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace Pelmo {

namespace HyperCasual {
class SystemService;
}

class DebugMenuBase : public engine::Component {
    HP_COMPONENT(DebugMenuBase)
public:
    // The engine line of the versions text.
    static constexpr const char* kEngineVersion = "halfpipe engine 0.1";
    // Frames between refreshes of the resolution text.
    static constexpr int kResolutionRefreshFrames = 64;

    engine::ObjectRef visibleRoot;
    engine::ComponentRef<engine::Text> versionsText, resolutionText, testGroupText;
    engine::ComponentRef<engine::Toggle> fpsToggle, lvMoveToggle;
    engine::ComponentRef<engine::Button> mediationDebuggerButton, creativeDebuggerButton, resetSaveDataButton,
        closeButton, inAppReviewButton;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    void ManualStart(HyperCasual::SystemService* systemService);
    void Show();
    void Hide();
    bool Visible() const;
    // The resolution text for the current screen: "{width} x {height} {dpi}dpi".
    std::string ResolutionLine() const;

private:
    HyperCasual::SystemService* systemService = nullptr;

    void RefreshResolution();
};

} // namespace Pelmo
