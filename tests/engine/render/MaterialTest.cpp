/*
 * Checks materials as sets of values, as assets shared between renderers and as JSON files.
 * Copying a material separates its values but keeps its textures shared, and a renderer makes a
 * private copy only when asked for its own material. Scenes and resource roots are static state,
 * so the tests that change them restore them at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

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
    // Emptying the copy's array must leave the one element in the original, so arrays are copied
    // and not shared.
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
    // The first call makes the copy and the renderer keeps it, so the second call returns the same
    // pointer. After that, changes to it reach neither the shared material nor the other renderer.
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
    // An unknown shader makes the constructor throw std::invalid_argument; loading from a file has
    // to turn that into a ResourceError.
    EXPECT_THROW(Material::FromJson(R"({"shader": "Glass"})", "Materials/Bad.json"), ResourceError);
    try {
        // Two numbers are too few for a colour, while the three used further down are accepted.
        Material::FromJson(R"({"properties": {"_BaseColor": [1, 2]}})", "Materials/Bad.json");
        FAIL();
    } catch (const ResourceError& e) { EXPECT_NE(std::string(e.what()).find("Materials/Bad.json"), std::string::npos); }
    auto m =
        Material::FromJson(R"({"shader": "Unlit", "renderQueue": 3000, "properties": {"_BaseColor": [1, 0, 0]}})", "m");
    EXPECT_TRUE(m->transparent());
    EXPECT_EQ(m->color(), Color::red());
}

// A material loaded by path is named by its path, unless it names the material it stands in for (a rival's
// replacement set matches the character's own materials by name).
TEST(Material, ANamedMaterialKeepsItsNameOthersTakeTheirPath) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "hp_material_names";
    std::filesystem::create_directories(dir / "Looks");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // anything loads it.
    std::ofstream(dir / "Looks" / "Suit.json") << R"({"shader": "Lit"})";
    std::ofstream(dir / "Looks" / "RivalSuit.json") << R"({"name": "Looks/Suit", "shader": "Lit"})";
    const std::vector<std::string> roots = Resources::Roots();
    // Put ahead of the other roots, so these files win over content with the same path.
    Resources::AddRootFirst(dir.string());
    EXPECT_EQ(Resources::Load<Material>("Looks/Suit")->name, "Looks/Suit");
    EXPECT_EQ(Resources::Load<Material>("Looks/RivalSuit")->name, "Looks/Suit");
    Resources::SetRoots(roots);
    // Drops the cached materials too, or later loads could still return ones from the deleted
    // directory.
    Resources::ClearCache();
    std::filesystem::remove_all(dir);
}
