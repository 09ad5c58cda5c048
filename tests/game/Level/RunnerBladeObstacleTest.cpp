// A runner's forearm blade meets a launched hazard ball on the first course: the ball splits along the
// blade into two capped pieces that share its mass, the cut is counted and logged, and the runner runs on.
#include <string>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "game/Level/Blade.h"
#include "game/Level/Player.h"
#include "game/Men/ManPivotFoot.h"
#include "tests/game/Level/HazardFixture.h"

namespace {

using engine::Vector3;

class RunnerBladeObstacle : public HazardFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(RunnerBladeObstacle, TheForearmBladeSplitsALaunchedBall) {
    Level* level = Load("Level01");
    level->ManualStart(sound, GetParam(), std::nullopt, 6, 7, nullptr, "", 0, 34, &vibrator, 24);
    pointer.OnDown(0, {270, 480});     // held: the runner runs
    for (int i = 0; i < 60 * 2; ++i) { // two seconds into his run
        for (int s = 0; s < 4; ++s) FixedStep(level);
        Frame(level);
    }
    auto* runner = dynamic_cast<ManPivotFoot*>(level->Player()->Man());
    ASSERT_NE(runner, nullptr);
    const Blade* blade = runner->forearmR->gameObject()->GetComponentInChildren<Blade>();
    ASSERT_NE(blade, nullptr);

    // Thrown from just ahead at the outer half of the blade, the way a turret's ball comes at him.
    engine::GameObject* template_ = engine::Resources::LoadTemplate("Prefabs/Hazards/Ball");
    const float mass = template_->GetComponent<engine::Rigidbody>()->mass();
    const Vector3 aim = blade->EdgeCenter() + blade->transform()->right() * 0.1f;
    auto* ball = engine::Instantiate(template_, level->transform())->GetComponent<DynamicObstacle>();
    ball->transform()->setPosition(aim + Vector3(0, 0, 1.2f));
    ball->ManualStart(nullptr, level, {}, level->Player()->CenterVelocity() + Vector3(0, 0, -8));
    for (int i = 0; i < 240 && ball->CutCount() == 0; ++i) FixedStep(level);

    EXPECT_EQ(ball->CutCount(), 1) << "the blade cut it once";
    std::vector<DynamicObstacle*> pieces;
    for (DynamicObstacle* o : level->gameObject()->GetComponentsInChildren<DynamicObstacle>())
        if (o != ball && o->CutLevel() == 1) pieces.push_back(o);
    ASSERT_EQ(pieces.size(), 1u) << "one piece came off";
    for (DynamicObstacle* o : {ball, pieces[0]}) {
        EXPECT_TRUE(o->Model()->IsClosed(true));
        EXPECT_FALSE(o->DynamicMesh()->GetTriangles(1).empty()) << "capped in the cut-face material";
    }
    EXPECT_NEAR(ball->body->mass() + pieces[0]->body->mass(), mass, 1e-4f);
    int logged = 0;
    for (const auto& line : log.lines) logged += line.message == "Obstacle \"Ball\" cut at level 0";
    EXPECT_EQ(logged, 1);
    EXPECT_TRUE(runner->Alive());
}

INSTANTIATE_TEST_SUITE_P(Men, RunnerBladeObstacle, ::testing::Values("ManDefaultCtrl11", "ManDefaultCtrl25"));

} // namespace
