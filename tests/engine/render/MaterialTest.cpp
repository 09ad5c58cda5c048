#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "tests/support/TempDir.h"

using namespace engine;

TEST(Material, CopiesValuesAndSharesTextures) {
    Material a;
    auto tex = std::make_shared<Texture2D>(2, 2);
    a.SetColor("_BaseColor", Color::red());
    a.SetFloat("_Metallic", 0.5f);
    a.SetVectorArray("_Samples", {Vector4(1, 2, 3, 4)});
    a.SetTexture("_BaseMap", tex);
    Material b(a);
    b.SetColor("_BaseColor", Color::blue());
    b.SetVectorArray("_Samples", {});
    EXPECT_EQ(a.GetColor("_BaseColor"), Color::red());
    EXPECT_EQ(a.GetVectorArray("_Samples").size(), 1u);
    EXPECT_EQ(b.GetTexture("_BaseMap"), tex);
    EXPECT_FLOAT_EQ(b.GetFloat("_Metallic"), 0.5f);
    // Absent or other-kind properties read as neutral defaults.
    EXPECT_EQ(a.GetColor("_Metallic"), Color::white());
    EXPECT_FLOAT_EQ(a.GetFloat("_Missing"), 0.0f);
    EXPECT_THROW(Material("NoSuchShader"), std::invalid_argument);
}

TEST(Material, RendererCopyIsMadeOnceAndLeavesTheSharedOneAlone) {
    SceneManager::CreateScene("Test");
    auto shared = std::make_shared<Material>();
    shared->name = "Skin";
    MeshRenderer* r1 = GameObject::Create("A")->AddComponent<MeshRenderer>();
    MeshRenderer* r2 = GameObject::Create("B")->AddComponent<MeshRenderer>();
    r1->setSharedMaterial(shared);
    r2->setSharedMaterial(shared);
    shared->setColor(Color::green()); // a shared change shows on both
    EXPECT_EQ(r2->sharedMaterial()->color(), Color::green());
    Material* own = r1->material();
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(r1->material(), own);
    EXPECT_EQ(own->name, "Skin (Instance)");
    own->setColor(Color::red());
    EXPECT_EQ(shared->color(), Color::green());
    EXPECT_EQ(r2->sharedMaterial(), shared.get());
    SceneManager::Reset();
}

TEST(Material, FileErrorsNameTheFile) {
    EXPECT_THROW(Material::FromJson(R"({"shader": "Glass"})", "Materials/Bad.json"), ResourceError);
    try {
        Material::FromJson(R"({"properties": {"_BaseColor": [1, 2]}})", "Materials/Bad.json");
        FAIL();
    } catch (const ResourceError& e) { EXPECT_NE(std::string(e.what()).find("Materials/Bad.json"), std::string::npos); }
    auto m =
        Material::FromJson(R"({"shader": "Unlit", "renderQueue": 3000, "properties": {"_BaseColor": [1, 0, 0]}})", "m");
    EXPECT_TRUE(m->transparent());
    EXPECT_EQ(m->color(), Color::red());
}

// Replacement by name matches "Men/Materials/RivalSkin" with "Men/Materials/Skin" only when the file says so.
TEST(Material, GoesByItsFileNameUnlessTheFileNamesIt) {
    TempDir dir;
    dir.Write("Men/Materials/Skin.json", R"({"shader": "Lit"})");
    dir.Write("Men/Materials/RivalSkin.json", R"({"name": "Skin", "shader": "Lit"})");
    const auto oldRoots = Resources::Roots();
    Resources::SetRoots({dir.path()});
    Resources::ClearCache();
    EXPECT_EQ(Resources::Load<Material>("Men/Materials/Skin")->name, "Skin");
    EXPECT_EQ(Resources::Load<Material>("Men/Materials/RivalSkin")->name, "Skin");
    Resources::ClearCache();
    Resources::SetRoots(oldRoots);
}
