// The banner of the local ad network: a strip along the bottom of the screen in the banner's background
// colour with a placeholder text, on its own canvas just below the full-screen ads. A tap on it is a click.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class GameObject;
class Image;

class LocalAdBanner {
public:
    static constexpr float kHeight = 150; // reference units of a 1080 × 1920 screen

    LocalAdBanner() = default;
    LocalAdBanner(const LocalAdBanner&) = delete;
    LocalAdBanner& operator=(const LocalAdBanner&) = delete;
    ~LocalAdBanner();

    UiEvent<> onClick;
    Color background = Color(0.75f, 0.75f, 0.75f, 0.75f);

    void Show();
    void Hide();
    bool Visible() const;
    Button* ClickArea() const { return button_.get(); }

private:
    Handle<GameObject> root_;
    Handle<Image> strip_;
    Handle<Button> button_;
};

} // namespace engine
