// The level's ground queries count only what belongs to a Ground, and with excludeGoal not the goal.
#include "engine/physics/BoxCollider.h"
#include "game/Level/Goal.h"
#include "game/Level/Ground.h"
#include "tests/game/Level/LevelFixture.h"

namespace {

using engine::Vector3;

// Slabs are stacked in an empty scene and the query is asked from 50 units up, so the height it
// reports tells which slab it counted. Slab builds the boxes and marks them with the components
// the query looks for; the last test puts the marker on a parent instead.
class GroundQueryTest : public LevelFixture {
protected:
    // A 10 × 1 × 10 slab whose top is at `top`; marked as ground and goal as asked.
    engine::GameObject* Slab(float top, bool ground, bool goal) {
        engine::GameObject* go = engine::GameObject::Create("Slab", scene);
        // The box is one unit thick, so its centre sits half a unit under the wanted top: a top of
        // 5 puts it at 4.5.
        go->transform()->setPosition({0, top - 0.5f, 0});
        go->AddComponent<engine::BoxCollider>()->setSize({10, 1, 10});
        if (ground) go->AddComponent<Ground>();
        if (goal) go->AddComponent<Goal>();
        return go;
    }
};

TEST_F(GroundQueryTest, NearestCountedHitBelowThePoint) {
    struct Case {
        const char* what;
        bool groundSlab, goalSlab, plainSlab, excludeGoal;
        bool found;
        float y;
    };
    const Case cases[] = {
        {"nothing below", false, false, false, true, false, Level::kNoHeight},
        {"a plain object is not ground", false, false, true, true, false, Level::kNoHeight},
        {"ground under a plain object", true, false, true, true, true, 0},
        {"the goal platform above the ground, excluded", true, true, true, true, true, 0},
        {"the goal platform above the ground, counted", true, true, true, false, true, 5},
        {"only the goal platform, excluded", false, true, false, true, false, Level::kNoHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene per case keeps the slabs of earlier cases out of the ray's way.
        engine::SceneManager::Reset();
        scene = engine::SceneManager::CreateScene("Game");
        engine::SceneManager::SetActiveScene(scene);
        if (c.groundSlab) Slab(0, true, false);
        if (c.goalSlab) Slab(5, true, true);
        if (c.plainSlab) Slab(8, false, false);
        // No slab has its top at 1, so a hit cannot pass on a left-over value; on a miss the query
        // has to write kNoHeight itself.
        float y = 1;
        EXPECT_EQ(Level::TryGetGroundY({1, 50, 1}, y, c.excludeGoal), c.found);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(GroundQueryTest, AChildColliderBelongsToTheGroundAboveIt) {
    engine::GameObject* parent = engine::GameObject::Create("Course", scene);
    parent->AddComponent<Ground>();
    // The slab carries no Ground of its own, so the hit counts solely through the parent set
    // below.
    engine::GameObject* slab = Slab(3, false, false);
    slab->transform()->SetParent(parent->transform());
    float y = 0;
    EXPECT_TRUE(Level::TryGetGroundY({0, 50, 0}, y, true));
    EXPECT_FLOAT_EQ(y, 3);
}

} // namespace
