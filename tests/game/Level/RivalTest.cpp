// The rival's life cycle: which versions spawn one, where it is placed, how it is replaced after a fall
// or a crash, and how it is driven.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/Level/Enemy.h"
#include "game/Level/Player.h"
#include "game/Men/ManPivotFoot.h"
#include "tests/game/Level/LevelFixture.h"

namespace {

using engine::Vector3;

class RivalTest : public LevelFixture {
protected:
    Level* StartWithRival(int enemyVersion, int deathCondition = 6) {
        LevelVersions v;
        v.withEnemy = true;
        v.enemy = enemyVersion;
        v.deathCondition = deathCondition;
        return Start("Level01", v);
    }
    // The rival's placement relative to the player on the straight course along +z.
    struct Placement {
        float lateral, ahead, aboveGround;
    };
    Placement PlacementOf(Level* level) {
        const Vector3 rival = level->Enemy()->Man()->CenterBody()->transform()->position();
        const Vector3 player = level->Player()->CenterPosition();
        const RouteTerrain* t = level->terrain.get();
        float ground = 0;
        EXPECT_TRUE(Level::TryGetGroundY(rival + Vector3(0, 100, 0), ground, true));
        return {rival.x, t->GetParameterizedPosition(rival) - t->GetParameterizedPosition(player), rival.y - ground};
    }
};

TEST_F(RivalTest, OnlyEnemyVersions11And12SpawnARival) {
    const struct {
        int version;
        bool spawns;
    } cases[] = {{0, false}, {10, false}, {11, true}, {12, true}, {13, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Level* level = StartWithRival(c.version);
        EXPECT_EQ(level->Enemy(), nullptr) << "the rival comes with the first frame";
        Frame(level);
        EXPECT_EQ(level->Enemy() != nullptr, c.spawns);
        engine::DestroyImmediate(level->gameObject());
    }
}

TEST_F(RivalTest, NoRivalWithoutTemplateNameOrOnANoEnemyLevel) {
    Level* unnamed = Load("Level01");
    unnamed->ManualStart(nullptr, "TestMan", std::nullopt, 6, 7,
                         engine::Resources::LoadTemplate("Enemies/TestEnemy")->GetComponent<Enemy>(), "", 11, 21,
                         &vibrator, 24);
    Frame(unnamed);
    EXPECT_EQ(unnamed->Enemy(), nullptr);

    Level* untemplated = Load("Level01");
    untemplated->ManualStart(nullptr, "TestMan", std::nullopt, 6, 7, nullptr, "TestMan", 11, 21, &vibrator, 24);
    Frame(untemplated);
    EXPECT_EQ(untemplated->Enemy(), nullptr);

    Level* quiet = Load("Level01");
    quiet->noEnemy = true;
    quiet->ManualStart(nullptr, "TestMan", std::nullopt, 6, 7,
                       engine::Resources::LoadTemplate("Enemies/TestEnemy")->GetComponent<Enemy>(), "TestMan", 11, 21,
                       &vibrator, 24);
    Frame(quiet);
    EXPECT_EQ(quiet->Enemy(), nullptr);
}

TEST_F(RivalTest, ARivalWithoutItsCharacterIsTriedOnce) {
    Level* level = Load("Level01");
    level->ManualStart(nullptr, "TestMan", std::nullopt, 6, 7,
                       engine::Resources::LoadTemplate("Enemies/TestEnemy")->GetComponent<Enemy>(), "NoSuchMan", 11, 21,
                       &vibrator, 24);
    for (int i = 0; i < 5; ++i) Frame(level);
    EXPECT_EQ(level->Enemy(), nullptr);
    int logged = 0;
    for (const auto& line : log.lines) logged += line.message == "Can't Load Man: NoSuchMan";
    EXPECT_EQ(logged, 1);
    EXPECT_EQ(level->gameObject()->GetComponentsInChildren<Enemy>().size(), 0u);
}

TEST_F(RivalTest, FirstRivalBesideThePlayerAReplacementFurtherAheadAndHigher) {
    Level* level = StartWithRival(11);
    Frame(level);
    ASSERT_NE(level->Enemy(), nullptr);
    const Placement first = PlacementOf(level);
    EXPECT_NEAR(first.ahead, 3, 0.05f);
    EXPECT_GE(std::fabs(first.lateral), 3 * 0.25f - 1e-4f);
    EXPECT_LE(std::fabs(first.lateral), 3 * 0.5f + 1e-4f);
    EXPECT_NEAR(first.aboveGround, 2, 1e-3f);

    // A rival that fell is replaced in the same frame.
    const int fallenId = level->Enemy()->instanceId();
    level->Enemy()->Die(Man::CauseOfDeath::Fall);
    Frame(level);
    ASSERT_NE(level->Enemy(), nullptr);
    EXPECT_NE(level->Enemy()->instanceId(), fallenId);
    const Placement second = PlacementOf(level);
    EXPECT_NEAR(second.ahead, 10, 0.05f);
    EXPECT_GE(std::fabs(second.lateral), 10 * 0.25f - 1e-4f);
    EXPECT_LE(std::fabs(second.lateral), 10 * 0.5f + 1e-4f);
    EXPECT_NEAR(second.aboveGround, 10, 1e-3f);
    EXPECT_EQ(level->gameObject()->GetComponentsInChildren<Enemy>().size(), 1u) << "the fallen one is gone";
}

TEST_F(RivalTest, ACrashedRivalLiesThreeSecondsBeforeItIsReplaced) {
    Level* level = StartWithRival(12);
    Frame(level);
    Enemy* crashed = level->Enemy();
    ASSERT_NE(crashed, nullptr);
    crashed->Die(Man::CauseOfDeath::Crash);
    ASSERT_TRUE(crashed->Crashed());
    const int crashedId = crashed->instanceId();
    for (int i = 0; i < 23; ++i) Frame(level, 0.125f);
    EXPECT_EQ(level->Enemy(), crashed);
    EXPECT_EQ(level->EnemyDeathTimer(), 2.875f);
    Frame(level, 0.125f);
    ASSERT_NE(level->Enemy(), nullptr);
    EXPECT_NE(level->Enemy()->instanceId(), crashedId);
    EXPECT_EQ(level->EnemyDeathTimer(), 0);
    EXPECT_NEAR(PlacementOf(level).ahead, 10, 0.05f);
}

TEST_F(RivalTest, EnemyVersion12AppliesTheFallRuleToTheRivalToo) {
    for (int version : {11, 12}) {
        SCOPED_TRACE(version);
        Level* level = StartWithRival(version, 7);
        Frame(level);
        Enemy* rival = level->Enemy();
        ASSERT_NE(rival, nullptr);
        rival->Warp(level->RoadCenter() - Vector3(0, 30, 0), engine::Quaternion::identity());
        rival->Man()->CenterBody()->setVelocity({0, -5, 0});
        FixedStep(level);
        EXPECT_EQ(rival->Alive(), version == 11);
        engine::DestroyImmediate(level->gameObject());
    }
}

TEST_F(RivalTest, TheRivalHoldsThePointerDownWithoutSteeringAndIsHeldBackAhead) {
    Level* level = StartWithRival(11);
    pointer.OnDown(1, {0, 0});
    pointer.GetPointer(1).screenPosition = {200, 50};
    Frame(level);
    FixedStep(level);
    const TestMan* rival = ManOf(level->Enemy());
    EXPECT_TRUE(rival->pointerDown);
    EXPECT_EQ(rival->deltaRight, 0);
    EXPECT_EQ(rival->deltaUp, 0);
    EXPECT_NEAR(rival->tiltMultiplier, std::exp(-3 * 0.5f), 0.05f);
}

// The pivot-foot runners honour the governor: a rival that leads the standing player covers less ground
// in 10 s than one that is never held back. The lamp runner leans less and stands; the skater, whose pivot
// kick drives him whatever his lean, also kicks softer, and kicking softly he may fall.
TEST_F(RivalTest, ALeadingRunnerRivalIsHeldBack) {
    const struct {
        const char* name;
        float largestShare; // of the free rival's distance
        bool standsHeldBack;
    } rivals[] = {{"ManDefaultCtrl11", 0.5f, true}, {"ManDefaultCtrl25", 0.5f, false}};
    for (const auto& r : rivals) {
        const char* rivalName = r.name;
        SCOPED_TRACE(rivalName);
        float covered[2] = {0, 0};
        for (int governed = 0; governed < 2; ++governed) {
            Level* level = Load("Level01");
            level->ManualStart(nullptr, "TestMan", std::nullopt, 6, 7,
                               engine::Resources::LoadTemplate("Enemies/TestEnemy")->GetComponent<Enemy>(), rivalName,
                               12, 21, &vibrator, 24);
            Frame(level);
            ASSERT_NE(level->Enemy(), nullptr);
            auto* rival = dynamic_cast<ManPivotFoot*>(level->Enemy()->Man());
            ASSERT_NE(rival, nullptr);
            const float start = rival->CenterPosition().z;
            int steps = 0;
            for (; steps < 240 * 10 && rival->Alive(); ++steps) { // a fallen rival is soon replaced
                level->ManualFixedUpdate(kStep, pointer, governed ? 0.5f : 0.0f);
                engine::PhysicsScene::Of(scene).Simulate(kStep);
                if (steps % 4 == 3) Frame(level);
            }
            covered[governed] = rival->CenterPosition().z - start;
            std::printf("[%s rival, governed %d] %.1f units in %.1f s, alive %d\n", rivalName, governed,
                        covered[governed], steps * kStep, rival->Alive());
            EXPECT_TRUE(rival->Alive() || (governed && !r.standsHeldBack)) << "governed " << governed;
            if (governed) { EXPECT_LT(rival->TiltMultiplier(), 0.5f) << "leading, it is held back"; }
            engine::DestroyImmediate(level->gameObject());
        }
        EXPECT_LT(covered[1], covered[0] * r.largestShare) << "free " << covered[0] << ", held back " << covered[1];
    }
}

// A runner rival beside a player who holds the finger without dragging, on the first course with the
// shipped governor factor: leading, the rival is held back until the player is alongside, so the two meet
// within blade reach whichever is faster on his own, and the fights begin: a cut through the player's
// thigh or hips by the rival's blade kills him with OtherBlade.
TEST_F(RivalTest, ARunnerRivalIsHeldWithinBladeReachOfTheHoldingPlayer) {
    constexpr float kReach = 1.5f; // centres this close: a forearm blade can meet the other's limb
    constexpr float kSeconds = 20;
    struct Duel {
        float leadSum = 0, sampled = 0; // the first rival's lead along the road, summed over its live frames
        float firstClose = -1;          // seconds until the two first came within reach
        float closeTime = 0;            // seconds within reach
        float duration = 0;             // seconds run: at most kSeconds, less when the player died
        std::string rivalDeaths;        // causes, in order
    };
    auto causeName = [](std::optional<Man::CauseOfDeath> c) {
        const char* names[] = {"Crash", "MyBlade", "OtherBlade", "Fall"};
        return c ? names[static_cast<int>(*c)] : "alive";
    };
    for (const char* rivalName : {"ManDefaultCtrl11", "ManDefaultCtrl25"}) {
        float leadSum = 0, sampled = 0;
        int bladeKills = 0;
        for (const char* playerName : {"ManDefault", "ManDefaultCtrl11", "ManDefaultCtrl25"}) {
            int met = 0, crashedFirst = 0;
            for (unsigned seed : {1u, 2u, 3u}) {
                SCOPED_TRACE(std::string(playerName) + " against " + rivalName + ", seed " + std::to_string(seed));
                engine::Random::InitState(seed);
                Level* level = Load("Level01");
                level->ManualStart(nullptr, playerName, std::nullopt, 6, 7,
                                   engine::Resources::LoadTemplate("Enemies/TestEnemy")->GetComponent<Enemy>(),
                                   rivalName, 12, 21, &vibrator, 24);
                pointer.OnDown(1, {270, 480});
                Frame(level);
                ASSERT_NE(level->Enemy(), nullptr);
                const RouteTerrain* t = level->terrain.get();
                Duel d;
                bool rivalWasAlive = true;
                for (int frame = 1; frame <= 60 * kSeconds && level->Player()->Alive(); ++frame) {
                    for (int i = 0; i < 4; ++i) FixedStep(level);
                    const Enemy* rival = level->Enemy();
                    if (rival && rivalWasAlive && !rival->Alive())
                        d.rivalDeaths +=
                            std::string(d.rivalDeaths.empty() ? "" : ", ") + causeName(rival->Man()->DeathCause());
                    rivalWasAlive = rival && rival->Alive();
                    Frame(level);
                    d.duration = frame / 60.0f;
                    rival = level->Enemy();
                    if (!rival || !rival->Alive()) continue;
                    rivalWasAlive = true;
                    const Vector3 r = rival->CenterPosition(), p = level->Player()->CenterPosition();
                    // A replacement drops in 10 ahead: the governor is judged on the first rival.
                    if (d.rivalDeaths.empty()) {
                        d.leadSum += t->GetParameterizedPosition(r) - t->GetParameterizedPosition(p);
                        d.sampled += 1;
                    }
                    if (Vector3::Distance(r, p) > kReach) continue;
                    d.closeTime += 1.0f / 60;
                    if (d.firstClose < 0) d.firstClose = d.duration;
                }
                std::printf("[%s, rival %s, seed %u] %.1f s: lead %.2f on average, first within %.1f at %.1f s, "
                            "within for %.1f s; player %s; rival deaths: %s\n",
                            playerName, rivalName, seed, d.duration, d.sampled > 0 ? d.leadSum / d.sampled : 0, kReach,
                            d.firstClose, d.closeTime, causeName(level->Player()->Man()->DeathCause()),
                            d.rivalDeaths.empty() ? "none" : d.rivalDeaths.c_str());
                met += d.firstClose >= 0;
                crashedFirst += d.firstClose < 0 && !d.rivalDeaths.empty();
                bladeKills += level->Player()->Man()->DeathCause() == Man::CauseOfDeath::OtherBlade;
                leadSum += d.leadSum;
                sampled += d.sampled;
                engine::DestroyImmediate(level->gameObject());
            }
            // A rival that crashes before they meet drops in again too far ahead to be caught: the held-back
            // skater still falls at times (see the runners' tuning log), so such a run does not count against
            // the governor, but they must meet at least once.
            EXPECT_GE(met, 1) << playerName << " never met the rival " << rivalName;
            EXPECT_GE(met + crashedFirst, 2) << playerName << " met the rival " << rivalName << " in " << met
                                             << " of 3 runs, and it crashed first in " << crashedFirst;
        }
        EXPECT_LT(leadSum / sampled, 3.5f) << rivalName << " leads on average by this much";
        EXPECT_GE(bladeKills, 1) << "the rival's blade never killed the player";
    }
}

TEST(EnemyTilt, MultiplierByLead) {
    const struct {
        float ahead, factor, expected;
    } cases[] = {{10, 0.1f, std::exp(-1.0f)}, {0, 0.1f, 1}, {-10, 0.1f, std::exp(1.0f)}, {25, 0, 1}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Enemy::CalcTiltMultiplier(c.ahead, c.factor), c.expected) << c.ahead;
}

} // namespace
