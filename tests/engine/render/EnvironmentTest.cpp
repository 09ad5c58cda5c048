// The colours of the world around a level: the scene's settings, and an enabled Environment over them.
#include "engine/render/Environment.h"

#include <gtest/gtest.h>

#include "engine/core/Json.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Keeps the lighting of the last camera drawn.
class LightingRecorder final : public RenderDevice {
public:
    void BeginFrame(int, int, const PipelineAsset&) override {}
    // The lighting is copied, so it can still be read after the frame has ended; a second camera
    // would overwrite it.
    void RenderCamera(const CameraFrame&, const SceneLighting& l) override { lighting = l; }
    void DrawOverlay(const UiDrawList&) override {}
    void EndFrame() override {}
    SceneLighting lighting;
};

// Alpha is not compared.
void ExpectRgb(const Color& c, float r, float g, float b) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
}

class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears scenes left by earlier tests, whose cameras or Environment components could
        // otherwise affect the recorded lighting.
        SceneManager::Reset();
        Scene* scene = SceneManager::CreateScene("Test");
        // The settings give one ambient colour and no sky or ground colour, so the tests can see
        // what those two fall back to.
        scene->settings = JsonValue::Parse(
            R"({"fog": true, "fogColor": [0.7, 0.8, 0.9], "fogDensity": 0.02, "ambientLight": [0.5, 0.5, 0.5]})",
            "Test");
        SceneManager::SetActiveScene(scene);
        // The recorder is filled once per camera drawn, so without this one the lighting would
        // keep its initial values.
        GameObject::Create("Camera", scene)->AddComponent<Camera>();
    }
    void TearDown() override { SceneManager::Reset(); }
    // Each call renders anew and returns a copy, so changes made to the components between two
    // calls show up in the second result.
    SceneLighting Frame() {
        RenderPipeline::RenderFrame(device);
        return device.lighting;
    }
    LightingRecorder device;
};

TEST_F(EnvironmentTest, WithoutOneTheSceneLightsFromAboveAndBelowAlikeAndTheSkyIsTheFog) {
    SceneLighting l = Frame();
    ExpectRgb(l.ambientGround, 0.5f, 0.5f, 0.5f);
    ExpectRgb(l.sky, 0.7f, 0.8f, 0.9f);
    EXPECT_TRUE(l.fog.enabled);
}

TEST_F(EnvironmentTest, TheLastEnabledOneGivesItsColoursAndTheSceneKeepsTheFogDensity) {
    Scene* scene = SceneManager::GetActiveScene();
    // The first one keeps its default colours, which are read back below once it takes over.
    auto* first = GameObject::Create("First", scene)->AddComponent<Environment>();
    auto* second = GameObject::Create("Second", scene)->AddComponent<Environment>();
    second->skyColor = {0.1f, 0.2f, 0.3f, 1};
    second->fogColor = {0.4f, 0.3f, 0.2f, 1};
    second->ambientLight = {0.6f, 0.6f, 0.7f, 1};
    second->ambientGroundLight = {0.2f, 0.1f, 0.1f, 1};
    SceneLighting l = Frame();
    ExpectRgb(l.sky, 0.1f, 0.2f, 0.3f);
    ExpectRgb(l.fog.color, 0.4f, 0.3f, 0.2f);
    ExpectRgb(l.ambient, 0.6f, 0.6f, 0.7f);
    ExpectRgb(l.ambientGround, 0.2f, 0.1f, 0.1f);
    // The density of 0.02 still comes from the scene's settings, although the fog's colour now
    // comes from the component.
    EXPECT_FLOAT_EQ(l.fog.density, 0.02f);

    // Switching off the winner hands over to the first one; with both off, the sky is the
    // settings' fog colour again.
    second->gameObject()->SetActive(false);
    ExpectRgb(Frame().sky, first->skyColor.r, first->skyColor.g, first->skyColor.b);
    first->gameObject()->SetActive(false);
    ExpectRgb(Frame().sky, 0.7f, 0.8f, 0.9f);
}

} // namespace
