// Main's overlay flows: the settings and shop screen the settings button opens, and the new-character offer
// after a cleared level, each shown in the overlay scene above the frozen game.
#include "engine/core/Log.h"
#include "game/Flow/Main.h"

using namespace engine;

// The shop, settings and offer screens run in an overlay scene of their own. This build ships no overlay
// scene, so loading always ends without one and the screens stay closed while play goes on.
Routine Main::CoLoadOverlayScene() { co_return; }

Routine Main::CoShowSettings() {
    co_await CoLoadOverlayScene();
    // No overlay scene: the screen silently does not open.
}

Routine Main::CoOffer() {
    co_await CoLoadOverlayScene();
    Log::Error("loading OverlayScene failed.");
}

std::optional<std::string> Main::SelectManOffered() const {
    const auto& men = saveData.Men();
    for (auto it = men.rbegin(); it != men.rend(); ++it)
        if (!it->Unlocked()) return it->Name();
    return std::nullopt;
}
