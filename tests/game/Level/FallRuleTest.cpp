// The positional fall rule of each death-condition version, seen through a holder whose measures the test
// sets: below the threshold and falling, a character dies unless it is heading for ground.
#include <optional>

#include "engine/physics/BoxCollider.h"
#include "game/Level/Ground.h"
#include "tests/game/Level/LevelFixture.h"

namespace {

using engine::Vector3;

class FakePerson final : public IPlayer {
public:
    Vector3 massCenter, velocity;
    bool alive = true;
    std::optional<Man::CauseOfDeath> died;

    ::Man* Man() const override { return nullptr; }
    // Both position queries answer from the same field, so a verdict cannot depend on which of the
    // two the rule reads.
    Vector3 CenterPosition() const override { return massCenter; }
    Vector3 MassCenter() const override { return massCenter; }
    Vector3 CenterVelocity() const override { return velocity; }
    Vector3 LastMoveForward() const override { return Vector3::forward(); }
    bool Goaled() const override { return false; }
    bool Alive() const override { return alive; }
    bool Crashed() const override { return false; }
    void Die(::Man::CauseOfDeath cause) override {
        died = cause;
        alive = false;
    }
};

TEST_F(LevelFixture, FallRulePerDeathConditionVersion) {
    struct Case {
        const char* what;
        int version;
        float depth; // below the road centre at the player
        Vector3 velocity;
        bool groundBelow; // a ground slab 40 units under the road
        bool dies;
    };
    // The depths bracket each threshold: version 5 between 1.5 and 2.5 units, version 7 between 9
    // and 11, version 8 between 14 and 16.
    const Case cases[] = {
        {"version 6 has no positional rule", 6, 30, {0, -5, 0}, false, false},
        {"version 5 just above its threshold", 5, 1.5f, {0, -5, 0}, false, false},
        {"version 5 below its threshold", 5, 2.5f, {0, -5, 0}, false, true},
        {"version 7 above its threshold", 7, 9, {0, -5, 0}, false, false},
        {"version 7 falling into nothing", 7, 11, {0, -5, 0}, false, true},
        {"version 7 rising", 7, 11, {0, 3, 0}, false, false},
        {"version 7 falling flat", 7, 11, {0, 0, 4}, false, false},
        {"version 7 heading for ground", 7, 11, {0, -5, 1}, true, false},
        {"version 7 falling past the ground", 7, 11, {200, -1, 0}, true, true},
        {"version 8 above its threshold", 8, 14, {0, -5, 0}, false, false},
        {"version 8 below its threshold", 8, 16, {0, -5, 0}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp before the body, so each round closes that scene
        // first. Otherwise the slab of one case would still lie under the next.
        TearDown();
        SetUp();
        LevelVersions versions;
        versions.deathCondition = c.version;
        Level* level = Start("Level01", versions);
        if (c.groundBelow) {
            engine::GameObject* slab = engine::GameObject::Create("Below", scene);
            // The slab's top is 39.5 under the road, 28.5 below a character 11 deep. In a straight
            // line, velocity (0, -5, 1) drifts 5.7 units forward on the way down, while (200, -1,
            // 0) passes the slab's edge at x = 20 almost at once.
            slab->transform()->setPosition({0, level->RoadCenter().y - 40, 0});
            slab->AddComponent<engine::BoxCollider>()->setSize({40, 1, 400});
            slab->AddComponent<Ground>();
        }
        FakePerson person;
        person.massCenter = level->RoadCenter() - Vector3(0, c.depth, 0);
        person.velocity = c.velocity;
        const float g = level->CheckPositionalDeath(person);
        EXPECT_EQ(person.died.has_value(), c.dies);
        if (c.dies) { EXPECT_EQ(*person.died, Man::CauseOfDeath::Fall); }
        const bool positional = c.version == 5 || c.version == 7 || c.version == 8;
        // The returned height depends on the version alone, not on whether the character died.
        EXPECT_EQ(g, positional ? Level::kNoHeight : level->Goal()->transform()->position().y);
    }
}

TEST_F(LevelFixture, FallRuleLeavesTheDeadAlone) {
    LevelVersions versions;
    versions.deathCondition = 7;
    Level* level = Start("Level01", versions);
    FakePerson person;
    person.alive = false;
    // A living character dies from 11 units down under this version, so at 50 units nothing but
    // the alive flag can spare this one.
    person.massCenter = level->RoadCenter() - Vector3(0, 50, 0);
    person.velocity = {0, -5, 0};
    level->CheckPositionalDeath(person);
    EXPECT_FALSE(person.died.has_value());
}

TEST_F(LevelFixture, ThePlayersCharacterGetsTheGoalHeightOfTheVersion) {
    for (int version : {6, 7}) {
        SCOPED_TRACE(version);
        TearDown();
        SetUp();
        LevelVersions versions;
        versions.deathCondition = version;
        Level* level = Start("Level01", versions);
        FixedStep(level);
        const float expected = version == 7 ? Level::kNoHeight : level->Goal()->transform()->position().y;
        EXPECT_EQ(ManOf(level->Player())->goalHeightForDeathCheck, expected);
    }
}

} // namespace
