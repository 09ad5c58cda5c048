/*
 * Builds a small canvas with a coloured, clickable strip and a label the first time the banner is
 * shown, and afterwards just switches its root object on and off. Handles track the objects, and a
 * tap on the strip's button is passed on through onClick.
 */
#include "engine/services/LocalAdBanner.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/services/LocalAdOverlay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

// The button's listener captures this, so the objects must go with the banner.
LocalAdBanner::~LocalAdBanner() {
    if (GameObject* root = root_.get()) Destroy(root);
}

void LocalAdBanner::Show() {
    // Testing the handle instead of a flag means the strip is built again if its root was
    // destroyed elsewhere.
    if (!root_.get()) {
        GameObject* root = GameObject::Create("LocalAdBanner");
        root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>()->sortingOrder = LocalAdOverlay::kSortingOrder - 1;
        auto* scaler = root->AddComponent<CanvasScaler>();
        scaler->referenceResolution = {1080, 1920};
        scaler->matchWidthOrHeight = 0.5f;
        root->AddComponent<GraphicRaycaster>();

        GameObject* strip = GameObject::Create("Strip");
        strip->transform()->SetParent(root->transform(), false);
        auto* rt = strip->AddComponent<RectTransform>();
        // Anchored along the whole bottom edge: a width delta of 0 keeps the full width, and the
        // pivot at the bottom makes the strip grow upwards by kHeight.
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 0};
        rt->pivot = {0.5f, 0};
        rt->sizeDelta = {0, kHeight};
        strip_ = strip->AddComponent<Image>();
        button_ = strip->AddComponent<Button>();
        button_->onClick.AddListener([this] { onClick.Invoke(); });

        GameObject* label = GameObject::Create("Label");
        label->transform()->SetParent(strip->transform(), false);
        auto* lrt = label->AddComponent<RectTransform>();
        lrt->anchorMin = {0, 0};
        lrt->anchorMax = {1, 1};
        lrt->sizeDelta = {0, 0};
        auto* text = label->AddComponent<Text>();
        text->text = "Local ad network · banner";
        text->fontSize = 44;
        text->alignment = TextAnchor::MiddleCenter;
        text->color = Color(0.1f, 0.1f, 0.12f, 1);
        // The label covers the whole strip and would otherwise catch the taps meant for the
        // button.
        text->raycastTarget = false;
        root_ = root;
    }
    strip_->color = background;
    root_->SetActive(true);
}

void LocalAdBanner::Hide() {
    if (GameObject* root = root_.get()) root->SetActive(false);
}

bool LocalAdBanner::Visible() const { return root_.get() && root_->activeSelf(); }

} // namespace engine
