// The order in which a camera's items reach the device.
#include "engine/render/RenderPipeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Keeps the names of the last camera's opaque and transparent items, in drawing order.
class OrderRecorder final : public RenderDevice {
public:
    void BeginFrame(int, int, const PipelineAsset&) override {}
    void RenderCamera(const CameraFrame& f, const SceneLighting&) override {
        opaque.clear();
        transparent.clear();
        for (const DrawItem& item : f.opaque) opaque.push_back(item.material->name);
        for (const DrawItem& item : f.transparent) transparent.push_back(item.material->name);
    }
    void DrawOverlay(const UiDrawList&) override {}
    void EndFrame() override {}
    std::vector<std::string> opaque, transparent;
};

TEST(RenderPipeline, DrawsOpaqueItemsNearToFarAndBlendedOnesFarToNearEachQueueInTurn) {
    SceneManager::Reset();
    SceneManager::SetActiveScene(SceneManager::CreateScene("Test"));
    GameObject::Create("Camera")->AddComponent<Camera>(); // at the origin, looking along +z
    // Named by their material: where they stand ahead of the camera and the queue they are drawn in.
    const struct {
        const char* name;
        float ahead;
        int queue;
    } items[] = {{"far", 12, 2000},      {"near", 3, 2000},     {"middle", 7, 2000}, {"cutout", 2, 2450},
                 {"glassNear", 4, 3000}, {"glassFar", 9, 3000}, {"behind", -5, 2000}};
    for (const auto& it : items) {
        GameObject* go = GameObject::Create(it.name);
        go->transform()->setPosition({0, 0, it.ahead});
        go->AddComponent<MeshFilter>()->setSharedMesh(Primitives::Cube());
        auto material = std::make_shared<Material>();
        material->name = it.name;
        material->renderQueue = it.queue;
        go->AddComponent<MeshRenderer>()->setSharedMaterial(material);
    }
    OrderRecorder device;
    RenderPipeline::RenderFrame(device);
    EXPECT_EQ(device.opaque, (std::vector<std::string>{"near", "middle", "far", "cutout"}));
    EXPECT_EQ(device.transparent, (std::vector<std::string>{"glassFar", "glassNear"}));
    SceneManager::Reset();
}

} // namespace
