/*
 * Builds a widget tree once and afterwards only rewrites its texts, colour and active flags, so
 * opening and closing toggle the root instead of creating objects. The tree belongs to the scene
 * and is reached through handles, which are empty before the first opening and after the scene is
 * gone; the other methods therefore test a handle before using it. Presses go from the two buttons
 * to onClose and onCreativeClick and change nothing on the screen by themselves.
 */
#include "engine/services/LocalAdOverlay.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
GameObject* Widget(const char* name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                   Vector2 sizeDelta, Vector2 position) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->sizeDelta = sizeDelta;
    rt->anchoredPosition = position;
    return go;
}

GameObject* Stretched(const char* name, GameObject* parent, Vector2 anchorMin = {0, 0}, Vector2 anchorMax = {1, 1}) {
    return Widget(name, parent, anchorMin, anchorMax, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

// Labels take no part in hit testing, so a press on the text lands on the button image beneath it.
Text* Label(GameObject* go, int fontSize, TextAnchor alignment, Color color) {
    auto* text = go->AddComponent<Text>();
    text->fontSize = fontSize;
    text->alignment = alignment;
    text->color = color;
    text->raycastTarget = false;
    return text;
}
} // namespace

// The button listeners capture this overlay, so the tree must not outlive it. The scene may have
// destroyed the root already.
LocalAdOverlay::~LocalAdOverlay() {
    if (GameObject* root = root_.get()) Destroy(root);
}

// Siblings are created back to front: the backdrop comes first so that the creative, countdown and
// close button lie over it.
void LocalAdOverlay::Build() {
    GameObject* root = GameObject::Create("LocalAdOverlay");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    root->AddComponent<GraphicRaycaster>();
    root_ = root;

    // The backdrop catches every press so nothing of the game below reacts while an ad is up.
    Stretched("Backdrop", root)->AddComponent<Image>()->color = Color(0.04f, 0.04f, 0.07f, 0.97f);

    GameObject* creative = Stretched("Creative", root, {0.08f, 0.2f}, {0.92f, 0.8f});
    creative_ = creative->AddComponent<Image>();
    creativeButton_ = creative->AddComponent<Button>();
    title_ = Label(Stretched("Title", creative, {0.05f, 0.62f}, {0.95f, 0.95f}), 84, TextAnchor::MiddleCenter,
                   Color::white());
    body_ = Label(Stretched("Body", creative, {0.06f, 0.06f}, {0.94f, 0.6f}), 46, TextAnchor::MiddleCenter,
                  Color(1, 1, 1, 0.9f));

    countdown_ = Label(Widget("Countdown", root, {0, 1}, {0.6f, 1}, {0, 1}, {0, 120}, {48, -48}), 50,
                       TextAnchor::MiddleLeft, Color::white());

    // Anchor and pivot are both the top right corner, so the negative offset moves the button 48
    // units inwards from each edge.
    GameObject* close = Widget("CloseButton", root, {1, 1}, {1, 1}, {1, 1}, {360, 120}, {-48, -48});
    close->AddComponent<Image>()->color = Color(0.92f, 0.92f, 0.94f, 1);
    closeButton_ = close->AddComponent<Button>();
    closeLabel_ = Label(Stretched("Label", close), 46, TextAnchor::MiddleCenter, Color(0.1f, 0.1f, 0.12f, 1));

    closeButton_->onClick.AddListener([this] { onClose.Invoke(); });
    creativeButton_->onClick.AddListener([this] { onCreativeClick.Invoke(); });
}

void LocalAdOverlay::Open(const std::string& title, const std::string& body, Color creativeColor) {
    if (!root_.get()) Build(); // first use, or the scene that held it was unloaded
    title_->text = title;
    body_->text = body;
    creative_->color = creativeColor;
    // The tree is reused, so the countdown and close button still hold what the last ad left
    // there.
    countdown_->text.clear();
    SetCloseButton(true, "Close");
    root_->SetActive(true);
}

void LocalAdOverlay::Close() {
    if (GameObject* root = root_.get()) root->SetActive(false);
}

bool LocalAdOverlay::IsOpen() const { return root_.get() && root_->activeSelf(); }

void LocalAdOverlay::SetCountdown(const std::string& text) {
    if (countdown_.get()) countdown_->text = text;
}

// Testing the button alone is enough for the label too, as the label is its child and is destroyed
// with it.
void LocalAdOverlay::SetCloseButton(bool visible, const std::string& label) {
    if (!closeButton_.get()) return;
    closeButton_->gameObject()->SetActive(visible);
    closeLabel_->text = label;
}

// Without a screen these return empty strings. After Close they still return the last texts,
// because closing only deactivates the root.
std::string LocalAdOverlay::Title() const { return title_.get() ? title_->text : std::string(); }
std::string LocalAdOverlay::Body() const { return body_.get() ? body_->text : std::string(); }
std::string LocalAdOverlay::Countdown() const { return countdown_.get() ? countdown_->text : std::string(); }
// Reads the button's own flag, not the root's, so it can be true while the overlay is closed.
bool LocalAdOverlay::CloseVisible() const { return closeButton_.get() && closeButton_->gameObject()->activeSelf(); }
Button* LocalAdOverlay::CloseButton() const { return closeButton_.get(); }
Button* LocalAdOverlay::CreativeButton() const { return creativeButton_.get(); }

} // namespace engine
