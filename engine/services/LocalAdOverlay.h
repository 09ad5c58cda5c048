// The full-screen screen of the local ad network, drawn with the engine's user interface on a canvas above
// every other: a dark backdrop, a placeholder creative with a title and a text (a tap on it is a click),
// a countdown line and a close button. The network fills in the texts and decides what the buttons mean.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class GameObject;
class Image;
class Text;

class LocalAdOverlay {
public:
    // Above every canvas of the game, the service canvas included; only the ad service's emergency "next"
    // button stands above it, so that an ad that never closes can still be left.
    static constexpr int kSortingOrder = 30000;

    LocalAdOverlay() = default;
    LocalAdOverlay(const LocalAdOverlay&) = delete;
    LocalAdOverlay& operator=(const LocalAdOverlay&) = delete;
    ~LocalAdOverlay();

    UiEvent<> onClose;
    UiEvent<> onCreativeClick;

    // Builds the screen in the active scene (once) and shows it.
    void Open(const std::string& title, const std::string& body, Color creativeColor);
    void Close();
    bool IsOpen() const;

    void SetCountdown(const std::string& text);
    void SetCloseButton(bool visible, const std::string& label);

    // What the screen shows, for the network's checks and for tests.
    std::string Title() const;
    std::string Body() const;
    std::string Countdown() const;
    bool CloseVisible() const;
    Button* CloseButton() const;
    Button* CreativeButton() const;

private:
    void Build();

    Handle<GameObject> root_;
    Handle<Text> title_, body_, countdown_, closeLabel_;
    Handle<Image> creative_;
    Handle<Button> closeButton_, creativeButton_;
};

} // namespace engine
