// The rival the game ships wears its own colours on every character: its material set replaces each
// material of each character template (the replacement goes by material name).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/core/Resources.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/Level/Enemy.h"
#include "game/Men/ManPart.h"

namespace {

void CollectMaterials(engine::Transform& node, std::set<std::string>& names) {
    if (auto* r = node.gameObject()->GetComponent<engine::MeshRenderer>())
        for (const auto& m : r->sharedMaterials())
            if (m) names.insert(m->name);
    if (auto* part = node.gameObject()->GetComponent<ManPart>(); part && part->cutFaceMaterial)
        names.insert(part->cutFaceMaterial->name);
    for (engine::Transform* child : node.children()) CollectMaterials(*child, names);
}

TEST(RivalContent, ItsMaterialsReplaceEveryMaterialOfEveryCharacter) {
    const auto oldRoots = engine::Resources::Roots();
    const std::filesystem::path content = std::filesystem::path(__FILE__).parent_path() / "../../../content";
    engine::Resources::SetRoots({content.string()});
    const Enemy* rival = engine::Resources::LoadTemplate("Enemies/Rival")->GetComponent<Enemy>();
    ASSERT_NE(rival, nullptr);
    std::set<std::string> replaced;
    for (const auto& m : rival->materials) replaced.insert(m.shared()->name);

    int characters = 0;
    for (const auto& file : std::filesystem::directory_iterator(content / "Men")) {
        if (file.path().extension() != ".json") continue;
        const std::string name = "Men/" + file.path().stem().string();
        SCOPED_TRACE(name);
        std::set<std::string> own;
        CollectMaterials(*engine::Resources::LoadTemplate(name)->transform(), own);
        EXPECT_FALSE(own.empty());
        for (const std::string& m : own) {
            // Blades and tyres keep their own look on every character, and the lamp's glow is its controller's.
            if (m.find("Blade") != std::string::npos || m.find("Tyre") != std::string::npos || m == "Lamp") continue;
            EXPECT_TRUE(replaced.count(m)) << "the rival has no material named " << m;
        }
        ++characters;
    }
    EXPECT_GE(characters, 1);
    engine::Resources::SetRoots(oldRoots);
}

} // namespace
