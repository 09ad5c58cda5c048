// Every course template of the level tables loads, builds a course the physics collides with, and starts
// the player on the road.
#include <cmath>

#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "game/Flow/LevelTable.h"
#include "game/Level/Goal.h"
#include "game/Level/Owner.h"
#include "game/Level/Player.h"
#include "tests/game/Level/LevelFixture.h"

namespace {

using engine::Vector3;

// The courses of the shipped tables, in play order (both tables list the same ones).
const char* const kCourses[] = {"Level01",  "Level02", "Hazard01", "Level03", "Hazard02", "Level04",
                                "Hazard03", "Level05", "Hazard04", "Level06", "Hazard05", "Level07",
                                "Hazard06", "Level08", "Hazard07", "Level09", "Hazard08", "Level10",
                                "Hazard09", "Level11", "Hazard10", "Level12", "Hazard11", "Hazard12"};

class LevelTemplateTest : public LevelFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(LevelTemplateTest, BuildsACourseThePhysicsSeesAndStartsThePlayerOnIt) {
    Level* level = Start(GetParam());
    ASSERT_NE(level, nullptr);
    for (const auto& line : log.lines) EXPECT_NE(line.level, engine::LogLevel::Error) << line.message;
    ASSERT_FALSE(level->End());
    RouteTerrain* terrain = level->terrain.get();
    ASSERT_NE(terrain, nullptr);
    EXPECT_GT(terrain->mesh()->vertexCount(), 0);
    EXPECT_LT(terrain->mesh()->vertexCount(), RouteTerrain::kMaxVertexCount);
    EXPECT_EQ(terrain->meshFilter->sharedMeshPtr(), terrain->mesh());
    EXPECT_EQ(terrain->collider->sharedMesh(), terrain->mesh());

    // The road's lowest line is solid ground all along, gaps aside.
    const float end = terrain->routeSpline().EndTime();
    int hits = 0, probes = 0;
    for (float s = 2; s < end - 2; s += 5, ++probes) {
        const Vector3 c = terrain->GetRoadCenter(s);
        // Hazards may stand over the road: only the road and the goal count.
        for (const engine::RaycastHit& hit :
             engine::PhysicsScene::Of(scene).RaycastAll(c + Vector3(0, 20, 0), Vector3(0, -1, 0), 40)) {
            if (hit.collider != terrain->collider.get() && !GetOwner<Goal>(hit.collider)) continue;
            ++hits;
            EXPECT_NEAR(hit.point.y, c.y, 1.5f) << "s=" << s;
            break;
        }
    }
    EXPECT_GE(hits, probes * 9 / 10);

    // The player stands startYOffset above the ground at the start, facing along the road.
    const TestMan* man = ManOf(level->Player());
    ASSERT_NE(man, nullptr);
    const Vector3 start = terrain->GetRoadCenter(level->startZOffset);
    float groundY = 0;
    ASSERT_TRUE(Level::TryGetGroundY(start + Vector3(0, 100, 0), groundY, true));
    EXPECT_NEAR(man->CenterBody()->transform()->position().y, groundY + level->startYOffset, 0.3f);
    EXPECT_NEAR(level->Progress(), level->startZOffset / end, 0.02f);

    // The goal lies at the end of the course.
    ASSERT_NE(level->Goal(), nullptr);
    EXPECT_GT(terrain->GetProgress(terrain->GetParameterizedPosition(level->Goal()->transform()->position())), 0.9f);
}

// The goal is a band across the whole cross-section, walls included, well before the course ends: a man
// cannot run past it on a wall into the drop at the end.
TEST_P(LevelTemplateTest, TheGoalSpansTheRoadWellBeforeTheEnd) {
    Level* level = Start(GetParam());
    const RouteTerrain* terrain = level->terrain.get();
    const Vector3 goal = level->Goal()->transform()->position();
    const float s = terrain->GetParameterizedPosition(goal);
    EXPECT_LT(s, terrain->routeSpline().EndTime() - 8) << "the goal is too close to the end";
    const engine::Quaternion pose = terrain->CalcInterpolatedPose(goal, s);
    const Vector3 up = pose * Vector3::up(), right = pose * Vector3::right();
    // From a point over the road's middle, rays fan out across the cross-section from wall to wall.
    const Vector3 eye = terrain->GetRoadCenter(s) + up * (0.4f * terrain->GetRoadWidth(s));
    int onGoal = 0;
    for (int i = -8; i <= 8; ++i) {
        const float a = static_cast<float>(i) * 10.0f * engine::Mathf::Deg2Rad;
        const Vector3 direction = right * std::sin(a) - up * std::cos(a);
        engine::RaycastHit hit;
        if (!engine::PhysicsScene::Of(scene).Raycast(eye, direction, hit, 100)) continue; // over a lip
        EXPECT_NE(GetOwner<Goal>(hit.collider), nullptr)
            << "the road is open at " << i * 10 << " degrees: " << hit.collider->gameObject()->name();
        onGoal += GetOwner<Goal>(hit.collider) != nullptr;
    }
    EXPECT_GE(onGoal, 13);
}

INSTANTIATE_TEST_SUITE_P(Courses, LevelTemplateTest, ::testing::ValuesIn(kCourses));

TEST_F(LevelFixture, TheLevelTablesNameTheCourseTemplates) {
    for (const char* name : {"42", "43"}) {
        const std::unique_ptr<LevelTable> table = LevelTable::Load(name);
        ASSERT_NE(table, nullptr) << name;
        ASSERT_EQ(table->Count(), static_cast<int>(std::size(kCourses))) << name;
        for (int i = 0; i < table->Count(); ++i) {
            EXPECT_EQ(table->LevelPath(i), std::string("Levels/") + kCourses[i]);
            EXPECT_NE(table->LoadTemplate(i), nullptr) << table->LevelPath(i);
        }
    }
    for (const auto& line : log.lines) EXPECT_EQ(line.level, engine::LogLevel::Info) << line.message;
}

TEST_F(LevelFixture, CoursesGetLongerAndNarrowerWithTheLevel) {
    float firstLength = 0, firstWidth = 0, lastLength = 0, lastWidth = 0;
    for (int i : {1, 12}) {
        Level* level = Start(std::string("Level") + (i < 10 ? "0" : "") + std::to_string(i));
        const RouteTerrain* t = level->terrain.get();
        (i == 1 ? firstLength : lastLength) = t->routeSpline().EndTime();
        (i == 1 ? firstWidth : lastWidth) = t->GetRoadWidth(t->routeSpline().EndTime() / 2);
    }
    EXPECT_GT(lastLength, 2 * firstLength);
    EXPECT_LT(lastWidth, firstWidth / 1.5f);
}

TEST_F(LevelFixture, ALevelWithoutItsCharacterEndsAtOnce) {
    Level* level = Start("Level01", {}, "NoSuchMan");
    EXPECT_EQ(level->Player()->Man(), nullptr);
    ASSERT_FALSE(log.lines.empty());
    bool logged = false;
    for (const auto& line : log.lines) logged |= line.message == "Can't Load Man: NoSuchMan";
    EXPECT_TRUE(logged);
    FixedStep(level);
    Frame(level);
    EXPECT_TRUE(level->End());
    EXPECT_FALSE(level->Cleared());
}

} // namespace
