// The render demo scene loads headless and the null device draws it through the same pipeline.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderPipeline.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

using namespace engine;

TEST(DemoScene, LoadsAndRendersOnTheNullDevice) {
    Scene* scene = SceneManager::LoadScene("Scenes/RenderDemo", false);
    ASSERT_NE(scene, nullptr);
    GameObject* canvas = nullptr;
    // Only root objects are compared by name, so a canvas nested under another object would not be
    // found here.
    for (GameObject* go : scene->GetRootGameObjects())
        if (go->name() == "Canvas") canvas = go;
    ASSERT_NE(canvas, nullptr);
    Text* title = canvas->Find("Title")->GetComponent<Text>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->alignment, TextAnchor::UpperCenter);
    NullRenderDevice device;
    RenderPipeline::RenderFrame(device);
    const FrameStats& s = RenderPipeline::lastFrameStats();
    EXPECT_EQ(s.cameras, 2);
    // A lower bound, like the one on UI batches: extra objects in the scene do not fail the test,
    // while a change in the number of cameras or overlay canvases does.
    EXPECT_GE(s.drawItems, 5); // ground, pillars, ball, screen quad + the marker in the mirror camera
    EXPECT_EQ(s.overlayCanvases, 1);
    EXPECT_GE(s.uiBatches, 2);
    SceneManager::Reset();
}

TEST(DemoScene, TheButtonPlaysItsClickSound) {
    // Opened before the scene loads, so the click plays through the null output.
    Audio::Open(Audio::Output::Null);
    Scene* scene = SceneManager::LoadScene("Scenes/RenderDemo", false);
    ASSERT_NE(scene, nullptr);
    GameObject* button = nullptr;
    // The button may sit under any root; if several roots have one, the last match is used.
    for (GameObject* go : scene->GetRootGameObjects())
        if (GameObject* b = go->Find("Button")) button = b;
    ASSERT_NE(button, nullptr);
    auto* source = button->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->clip(), nullptr);
    // Silence before the click shows that the sound heard afterwards was started by the click and
    // not by loading the scene.
    EXPECT_FALSE(source->isPlaying());
    // Invoking the event directly skips pointer input, so this covers the listener wired up by the
    // scene, not hit testing.
    button->GetComponent<Button>()->onClick.Invoke();
    EXPECT_TRUE(source->isPlaying());
    SceneManager::Reset();
}
