/*
 * Checks how anchors, pivot, size and offset become a pixel rectangle, through parent scale and
 * the canvas scale factor. Each test builds a small hierarchy under a canvas and compares
 * pixelRect() with values worked by hand; the last one goes from a screen point to a local
 * position and back. Pixel y grows upwards from the bottom edge. Screen size and the current scene
 * are shared static state, so each test sets both itself and ends with SceneManager::Reset().
 */
#include <gtest/gtest.h>

#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

// Inputs are in reference units and results in pixels, so lengths are halved here. Top bar: 160
// units are 80 px, and its pivot hangs 20 units (10 px) below the top edge at 960, so it spans 870
// to 950.
TEST(RectTransform, LayoutTable) {
    Screen::SetSize(540, 960);
    SceneManager::CreateScene("Test");
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f; // 540×960 is exactly half: scale 0.5 either way
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        Rect expected; // pixels
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {220, 455, 100, 50}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 540, 960}},
        {"inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-80, -40}, {0, 0}, {20, 10, 500, 940}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 160}, {0, -20}, {0, 870, 540, 80}},
        {"bottom left", {0, 0}, {0, 0}, {0, 0}, {100, 60}, {40, 20}, {20, 10, 50, 30}},
        {"pivot top right", {1, 1}, {1, 1}, {1, 1}, {100, 100}, {-10, -10}, {485, 905, 50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* go = GameObject::Create(c.what);
        go->transform()->SetParent(root->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        // Added to the span between the anchors: with equal anchors it is the whole size, while
        // -80 on a stretched width of 1080 leaves 1000 units, or 500 px.
        rt->sizeDelta = c.sizeDelta;
        rt->anchoredPosition = c.anchoredPosition;
        Rect r = rt->pixelRect();
        EXPECT_NEAR(r.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(r.width, c.expected.width, 1e-3f);
        EXPECT_NEAR(r.height, c.expected.height, 1e-3f);
    }
    SceneManager::Reset();
}

TEST(RectTransform, NestingOffsetsAndScale) {
    Screen::SetSize(400, 400);
    SceneManager::CreateScene("Test");
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    GameObject* panel = GameObject::Create("Panel");
    panel->transform()->SetParent(root->transform(), false);
    auto* p = panel->AddComponent<RectTransform>();
    p->sizeDelta = {200, 100};
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(panel->transform(), false);
    auto* c = child->AddComponent<RectTransform>();
    c->Stretch();
    // With the anchors spanning the panel, offsets count from its lower left and upper right
    // corners, so the second must be negative to go inwards.
    c->setOffsetMin({10, 10});
    c->setOffsetMax({-10, -10});
    EXPECT_EQ(c->pixelRect(), Rect(110, 160, 180, 80));
    EXPECT_EQ(c->offsetMin(), Vector2(10, 10));
    panel->transform()->setLocalScale({2, 2, 1}); // about the panel's pivot; the child's offsets scale too
    EXPECT_EQ(p->pixelRect(), Rect(0, 100, 400, 200));
    // Each corner doubles its distance from the panel's centre (200, 200): 200 + 2 · (110 − 200) =
    // 20 and 200 + 2 · (160 − 200) = 120.
    EXPECT_EQ(c->pixelRect(), Rect(20, 120, 360, 160));
    // Reference scaling by width only: 400 / 800.
    auto* s = root->AddComponent<CanvasScaler>();
    s->referenceResolution = {800, 600};
    s->matchWidthOrHeight = 0;
    EXPECT_FLOAT_EQ(root->GetComponent<Canvas>()->effectiveScaleFactor(), 0.5f);
    s->matchWidthOrHeight = 1; // 400 / 600
    EXPECT_FLOAT_EQ(root->GetComponent<Canvas>()->effectiveScaleFactor(), 400.0f / 600.0f);
    SceneManager::Reset();
}

// A screen point found in a scaled container and the pivot of a child moved there land on the same pixel,
// whatever the child's anchors.
TEST(RectTransform, ScreenPointToLocalPointAndBack) {
    Screen::SetSize(540, 960);
    SceneManager::CreateScene("Test");
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<RectTransform>()->Stretch();
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    GameObject* box = GameObject::Create("Box");
    box->transform()->SetParent(root->transform(), false);
    // With the canvas scale of 0.5 this makes one local unit 0.25 px, and the box covers x 135 to
    // 405 and y 240 to 720. The points (40, 900) and (500, 100) lie outside it, so the conversion
    // may not clamp.
    box->transform()->setLocalScale({0.5f, 0.5f, 1});
    auto* container = box->AddComponent<RectTransform>();
    container->Stretch();
    struct Case {
        Vector2 screen, anchorMin, anchorMax, pivot;
    } cases[] = {
        {{270, 480}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {{40, 900}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {{500, 100}, {0, 0}, {0, 0}, {0, 1}},
        {{123, 456}, {0.2f, 0.1f}, {0.9f, 0.3f}, {0.25f, 0.75f}},
    };
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create("Button");
        go->transform()->SetParent(box->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->sizeDelta = {80, 40};
        rt->SetLocalPosition(container->ScreenPointToLocalPoint(c.screen));
        const Rect r = rt->pixelRect();
        // pixelRect() starts at the lower left corner, so the pivot's share of the size is added.
        // Third case: 80×40 units are 20×10 px with the pivot at the top left, so y is 90 + 10 · 1
        // = 100.
        EXPECT_NEAR(r.x + r.width * c.pivot.x, c.screen.x, 1e-3f) << c.screen.x;
        EXPECT_NEAR(r.y + r.height * c.pivot.y, c.screen.y, 1e-3f) << c.screen.y;
    }
    const Vector2 centre = container->ScreenPointToLocalPoint({270, 480});
    EXPECT_NEAR(centre.magnitude(), 0, 1e-4f);
    SceneManager::Reset();
}
