/*
 * Connects the widgets of a developer menu to a SystemService and fills in its texts. ManualStart
 * has to come before any button is used, since it stores the service and adds the listeners. Show
 * then activates the root and rewrites the version and resolution texts, and Hide deactivates the
 * root. Update keeps the resolution text current between calls of Show. A widget reference may be
 * unset, in which case its part is skipped.
 */
#include "framework/debug/DebugMenuBase.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "framework/services/SystemService.h"
#include "framework/text/NumberText.h"

namespace Pelmo {

HP_REGISTER_COMPONENT(DebugMenuBase);

using HyperCasual::NumberText::Fixed;

void DebugMenuBase::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Field(v, "visibleRoot", visibleRoot);
    Field(v, "versionsText", versionsText);
    Field(v, "resolutionText", resolutionText);
    Field(v, "testGroupText", testGroupText);
    Field(v, "fpsToggle", fpsToggle);
    Field(v, "lvMoveToggle", lvMoveToggle);
    Field(v, "mediationDebuggerButton", mediationDebuggerButton);
    Field(v, "creativeDebuggerButton", creativeDebuggerButton);
    Field(v, "resetSaveDataButton", resetSaveDataButton);
    Field(v, "closeButton", closeButton);
    Field(v, "inAppReviewButton", inAppReviewButton);
}

void DebugMenuBase::Awake() { setEngineDriven(true); }

// Call it once per menu, because each call adds another set of listeners. The listeners read the
// systemService member when they fire, so the service has to outlive the menu's use.
void DebugMenuBase::ManualStart(HyperCasual::SystemService* service) {
    systemService = service;
    for (auto* toggle : {fpsToggle.get(), lvMoveToggle.get()})
        if (toggle) toggle->SetIsOnWithoutNotify(false);
    auto wire = [](engine::Button* button, std::function<void()> action) {
        if (button) button->onClick.AddListener(std::move(action));
    };
    wire(mediationDebuggerButton.get(), [this] {
        engine::Log::Info("Show MediationDebugger");
        systemService->ShowMediationDebugger();
    });
    wire(creativeDebuggerButton.get(), [this] {
        engine::Log::Info("Show CreativeDebugger");
        systemService->ShowCreativeDebugger();
    });
    wire(resetSaveDataButton.get(), [this] { systemService->ResetSaveData(); });
    wire(inAppReviewButton.get(), [this] { systemService->RequestInAppReviewForDebug(); });
    wire(closeButton.get(), [this] { Hide(); });
    if (auto* t = fpsToggle.get())
        t->onValueChanged.AddListener([this](bool on) { systemService->SetEnableFpsView(on); });
    if (auto* t = lvMoveToggle.get())
        t->onValueChanged.AddListener([this](bool on) { systemService->SetEnableLevelMoveDebug(on); });
    // The group list is built only here and Show does not rewrite it; the values "a" and "b" give
    // the lines "0: a" and "1: b".
    if (auto* t = testGroupText.get()) {
        std::string groups;
        const auto& values = systemService->CurrentSaveData().testGroupValues;
        for (size_t i = 0; i < values.size(); ++i) groups += std::to_string(i) + ": " + values[i] + "\n";
        t->text = groups;
    }
}

void DebugMenuBase::Show() {
    if (auto* root = visibleRoot.get()) root->SetActive(true);
    // Show also works before ManualStart: without a service the build number reads 0.
    if (auto* t = versionsText.get())
        t->text = "app: " + engine::Application::version() +
                  "\nbuild: " + std::to_string(systemService ? systemService->BuildVersion : 0) + "\n" + kEngineVersion;
    RefreshResolution();
}

void DebugMenuBase::Hide() {
    if (auto* root = visibleRoot.get()) root->SetActive(false);
}

bool DebugMenuBase::Visible() const { return visibleRoot.get() && visibleRoot->activeSelf(); }

void DebugMenuBase::Update() {
    // Runs on frames 0, 64, 128 and so on, about once a second at 60 frames per second, so the
    // text is not rebuilt each frame.
    if (engine::Time::frameCount() % kResolutionRefreshFrames == 0) RefreshResolution();
}

std::string DebugMenuBase::ResolutionLine() const {
    return Fixed(engine::Screen::width(), 0) + " x " + Fixed(engine::Screen::height(), 0) + " " +
           HyperCasual::NumberText::Shortest(systemService ? systemService->ScreenDpi() : 0.0f) + "dpi";
}

void DebugMenuBase::RefreshResolution() {
    if (auto* t = resolutionText.get()) t->text = ResolutionLine();
}

} // namespace Pelmo
