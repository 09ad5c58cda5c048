// Rising pillars: only the player's character fires them, with their two sounds from sound version 34 on;
// the PID lift raises the body by goalY for onDuration and lets it sink back.
#include "engine/physics/Collider.h"
#include "game/Level/CannonPillar.h"
#include "tests/game/Level/HazardFixture.h"

namespace {

using engine::Vector3;

class PillarTest : public HazardFixture {
protected:
    // The pillar is placed before ManualStart, so it starts up where it is to stand. As a child of
    // the level it goes away with the level's object.
    CannonPillar* PlacePillar(Level* level, const Vector3& at) {
        engine::GameObject* go =
            engine::Instantiate(engine::Resources::LoadTemplate("Prefabs/Hazards/Pillar"), level->transform());
        go->transform()->setPosition(at);
        auto* pillar = go->GetComponent<CannonPillar>();
        pillar->ManualStart(level);
        return pillar;
    }
    // Gives a collider of the holder's character, to be passed to OnEnter in place of a contact
    // found by the physics. The holder must have its man, as Man() is dereferenced unchecked.
    static engine::Collider* ColliderOf(const IPlayer* holder) {
        return holder->Man()->gameObject()->GetComponentInChildren<engine::Collider>();
    }
};

TEST_F(PillarTest, ThePlayerFiresItAndTheRivalDoesNot) {
    struct Case {
        int soundVersion;
        bool sounds;
    };
    // The two versions on either side of the limit: 33 is the last silent one, 34 the first with
    // sounds.
    const Case cases[] = {{33, false}, {34, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soundVersion);
        // The sound player is shared by both cases, so it is emptied for Playing() to list only
        // what this case starts.
        sound->StopAllSe();
        Level* level = Load("Level01");
        Enemy* rivalTemplate = engine::Resources::LoadTemplate("Enemies/TestEnemy")->GetComponent<Enemy>();
        // The 12 after the rival's character name is the enemy version, one of those that spawn a
        // rival; the sound version under test follows it.
        level->ManualStart(sound, "TestMan", std::nullopt, 6, 7, rivalTemplate, "TestMan", 12, c.soundVersion,
                           &vibrator, 24);
        Frame(level); // the rival spawns
        ASSERT_NE(level->Enemy(), nullptr);
        CannonPillar* pillar = PlacePillar(level, level->Player()->CenterPosition() + Vector3(0, 0, 5));
        TriggerReporter& trigger = *pillar->triggerReporters.front().get();
        EXPECT_EQ(trigger.Receiver(), pillar);

        // The rival has to go first: once the player has fired the pillar, Time() no longer reads
        // kNeverFired and a wrongly accepted rival would not show.
        pillar->OnEnter(trigger, ColliderOf(level->Enemy()));
        EXPECT_EQ(pillar->Time(), CannonPillar::kNeverFired);
        EXPECT_FALSE(pillar->Raised());
        EXPECT_TRUE(Playing().empty());

        pillar->OnEnter(trigger, ColliderOf(level->Player()));
        // Exactly 0, because no fixed update runs between the firing and this check.
        EXPECT_EQ(pillar->Time(), 0);
        EXPECT_TRUE(pillar->Raised());
        const auto playing = Playing();
        if (c.sounds) {
            ASSERT_EQ(playing.size(), 2u);
            EXPECT_EQ(playing[0].first, "鉄の扉を開ける");
            EXPECT_EQ(playing[1].first, "ドアを蹴破る");
        } else {
            EXPECT_TRUE(playing.empty());
        }
        // The level is removed at once, so the next case does not load its course and characters
        // into a scene that still holds these.
        engine::DestroyImmediate(level->gameObject());
    }
}

TEST_F(PillarTest, ItRisesByGoalYForItsDurationAndSinksBack) {
    Level* level = Start("Level01");
    // Beside the road, clear of the man, so the lift alone moves it.
    CannonPillar* pillar = PlacePillar(level, level->Player()->CenterPosition() + Vector3(0, 20, 40));
    const Vector3 rest = pillar->root->transform()->position();
    // Steps only the pillar and the physics, 240 times per simulated second, leaving out the
    // level's own update. The pillar updates before Simulate, so each step moves the body by the
    // lift just worked out.
    auto run = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 240); ++i) {
            pillar->ManualFixedUpdate(kStep);
            engine::PhysicsScene::Of(scene).Simulate(kStep);
        }
    };
    run(1);
    EXPECT_NEAR((pillar->body->position() - rest).magnitude(), 0, 0.05f) << "at rest until fired";
    pillar->OnEnter(*pillar->triggerReporters.front().get(), ColliderOf(level->Player()));
    // Stops 0.2 s short of onDuration, when the pillar has had its time to climb but is still held
    // up.
    run(pillar->onDuration - 0.2f);
    EXPECT_NEAR((pillar->body->position() - (rest + Vector3(0, pillar->goalY, 0))).magnitude(), 0, 0.1f);
    // Of these 2.2 s the first 0.2 use up onDuration, which leaves 2 s for sinking back to within
    // 0.1 of the rest position.
    run(2.2f);
    EXPECT_FALSE(pillar->Raised());
    EXPECT_NEAR((pillar->body->position() - rest).magnitude(), 0, 0.1f);
}

TEST_F(PillarTest, ThePlayerRunningIntoTheTriggerFiresIt) {
    Level* level = Start("Level01");
    const Vector3 man = level->Player()->CenterPosition();
    // The trigger lies 9 ahead of the pillar's foot: put it on the man.
    CannonPillar* pillar = PlacePillar(level, man + Vector3(0, -1.5f, 9));
    // OnEnter is not called by hand here: the level's own steps have to find the man inside the
    // trigger.
    for (int i = 0; i < 8; ++i) FixedStep(level);
    // Firing sets the time to 0 and the 8 steps last only 8/240, about 0.03 s, so a pillar that
    // fired is still far below 1.
    EXPECT_LT(pillar->Time(), 1.0f);
}

} // namespace
