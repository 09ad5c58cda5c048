#include "game/Terrain/RouteTerrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "engine/core/Random.h"
#include "engine/render/CourseParts.h"
#include "engine/scene/Scene.h"
#include "tests/game/Terrain/CourseBuilder.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr float kPi = 3.14159265f;
constexpr int kCells = 16; // cells across the road in the fixtures; even, so one column runs down the middle

class RouteTerrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SceneManager::Reset();
        engine::SceneManager::SetActiveScene(engine::SceneManager::CreateScene("Test"));
    }
    void TearDown() override { engine::SceneManager::Reset(); }

    // Started with the fixtures' grid; without bumps unless asked.
    static RouteTerrain* Start(const std::vector<CoursePoint>& points, bool bumps = false, bool zFlipped = false) {
        RouteTerrain* terrain = MakeCourse(points);
        terrain->xMeshGridCount = kCells;
        if (!bumps) terrain->yScale = 0;
        terrain->ManualStart(zFlipped);
        return terrain;
    }
    static Vector3 Vertex(const RouteTerrain* t, int ring, int column) {
        return t->mesh()->vertices()[static_cast<size_t>(ring * (kCells + 1) + column)];
    }
    static int RingCount(const RouteTerrain* t) { return t->mesh()->vertexCount() / (kCells + 1); }

    LogCapture log;
};

// A straight road of 100 units along +z, rings every 10.
std::vector<CoursePoint> Straight() { return {{{0, 0, 0}}, {{0, 0, 50}}, {{0, 0, 100}}}; }

// A quarter circle of radius 60 around (60, 0, 0), from the origin heading +z to (60, 0, 60) heading +x.
constexpr float kArcRadius = 60;
constexpr int kArcKeys = 5;
Vector3 ArcPoint(int i) {
    const float phi = static_cast<float>(i) / (kArcKeys - 1) * kPi / 2;
    return {kArcRadius - kArcRadius * std::cos(phi), 0, kArcRadius * std::sin(phi)};
}
std::vector<CoursePoint> Arc() {
    std::vector<CoursePoint> points;
    for (int i = 0; i < kArcKeys; ++i) points.push_back({ArcPoint(i)});
    return points;
}

TEST_F(RouteTerrainTest, StraightCourseBuildsRingsUpToTheEndAndLogsIt) {
    RouteTerrain* t = Start(Straight());
    EXPECT_EQ(t->mesh()->name, "RouteTerrain");
    EXPECT_EQ(RingCount(t), 10); // s = 0, 10, …, 90: the last ring is the last one before the end
    EXPECT_EQ(t->mesh()->vertexCount() % (kCells + 1), 0);
    EXPECT_EQ(t->mesh()->triangles().size(), static_cast<size_t>(9 * 2 * kCells * 3));
    EXPECT_EQ(t->mesh()->normals().size(), t->mesh()->vertices().size());
    EXPECT_EQ(t->mesh()->tangents().size(), t->mesh()->vertices().size());
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back().level, engine::LogLevel::Info);
    EXPECT_EQ(log.lines.back().message, "RouteTerrain: vertices=170 Len=100");
}

TEST_F(RouteTerrainTest, HalfPipeCrossSectionSitsOnTheUpOffset) {
    std::vector<CoursePoint> points = Straight();
    for (CoursePoint& p : points) p.meshUpOffset = 2;
    RouteTerrain* t = Start(points);
    const float radius = 128 / kPi; // ≈ 40.7
    for (int ring : {0, 4, 9}) {
        const float z = 10.0f * static_cast<float>(ring);
        const Vector3 middle = Vertex(t, ring, kCells / 2);
        EXPECT_NEAR(middle.x, 0, 1e-4f);
        EXPECT_NEAR(middle.y, 2, 1e-4f);
        EXPECT_NEAR(middle.z, z, 1e-3f);
        // Both rims stand one radius above the lowest point, one radius out to the sides.
        const Vector3 left = Vertex(t, ring, 0), rightRim = Vertex(t, ring, kCells);
        EXPECT_NEAR(left.x, -radius, 1e-3f);
        EXPECT_NEAR(rightRim.x, radius, 1e-3f);
        EXPECT_NEAR(left.y, 2 + radius, 1e-3f);
        EXPECT_NEAR(rightRim.y, 2 + radius, 1e-3f);
    }
    EXPECT_NEAR(t->GetRoadWidth(37), 2 * radius, 1e-3f); // ≈ 81.5
    // The surface faces into the pipe.
    EXPECT_GT(t->mesh()->normals()[kCells / 2].y, 0.999f);
}

TEST_F(RouteTerrainTest, TextureCoordinatesRunInMetresAndRedRunsFromLipToLip) {
    RouteTerrain* t = Start(Straight());
    const auto& uv = t->mesh()->uv();
    const auto& colors = t->mesh()->colors32();
    ASSERT_EQ(uv.size(), t->mesh()->vertices().size());
    ASSERT_EQ(colors.size(), t->mesh()->vertices().size());
    for (int ring : {0, 5, 9}) {
        const size_t first = static_cast<size_t>(ring * (kCells + 1));
        // Across: metres of arc from the centre line; along: metres of route.
        EXPECT_NEAR(uv[first].x, -64, 1e-3f);
        EXPECT_NEAR(uv[first + kCells / 2].x, 0, 1e-3f);
        EXPECT_NEAR(uv[first + kCells].x, 64, 1e-3f);
        EXPECT_NEAR(uv[first].y, 10.0f * static_cast<float>(ring), 1e-3f);
        EXPECT_EQ(colors[first].r, 0);
        EXPECT_EQ(colors[first + kCells / 2].r, 128);
        EXPECT_EQ(colors[first + kCells].r, 255);
    }
}

TEST_F(RouteTerrainTest, StraightCourseMapsPointsOntoDistanceAndProgress) {
    RouteTerrain* t = Start(Straight());
    struct Case {
        Vector3 point;
        float s;
    };
    // Points off the centre line map to the distance of their foot on it; before the start and past the end
    // they map onto the ends.
    for (const Case& c : {Case{{0, 0, 0}, 0}, Case{{5, 3, 37}, 37}, Case{{-20, 10, 62.5f}, 62.5f},
                          Case{{0, 0, 100}, 100}, Case{{0, 0, -20}, 0}, Case{{3, 0, 130}, 100}}) {
        const float s = t->GetParameterizedPosition(c.point);
        EXPECT_NEAR(s, c.s, 1e-3f) << c.point.z;
        EXPECT_NEAR(t->GetProgress(s), c.s / 100, 1e-5f);
        const Vector3 center = t->GetRoadCenter(s);
        EXPECT_NEAR((center - Vector3(0, 0, c.s)).magnitude(), 0, 1e-3f);
    }
    EXPECT_EQ(t->GetProgress(0), 0.0f);
    EXPECT_EQ(t->GetProgress(100), 1.0f);
    const Vector3 start = t->GetStartDirection();
    EXPECT_NEAR(start.x, 0, 1e-5f);
    EXPECT_NEAR(start.y, 0, 1e-5f);
    EXPECT_NEAR(start.z, 1, 1e-4f); // the route's time runs at one per unit of distance
}

TEST_F(RouteTerrainTest, RoadWidthAndCrossSectionFollowThePointsSmoothly) {
    std::vector<CoursePoint> points = Straight();
    points[0].width = 128;
    points[0].sectorAngle = 180;
    points[2].width = 64;
    points[2].sectorAngle = 90;
    points[1].width = 96;
    points[1].sectorAngle = 135;
    RouteTerrain* t = Start(points);
    auto chord = [](float w, float angleDeg) {
        const float a = angleDeg * kPi / 180;
        return 2 * (w / a) * std::sin(a / 2);
    };
    // Each piece rests on its keys and passes the middle of the two values halfway between them.
    EXPECT_NEAR(t->GetRoadWidth(0), chord(128, 180), 1e-3f);
    EXPECT_NEAR(t->GetRoadWidth(25), chord(112, 157.5f), 1e-3f);
    EXPECT_NEAR(t->GetRoadWidth(50), chord(96, 135), 1e-3f);
    EXPECT_NEAR(t->GetRoadWidth(100), chord(64, 90), 1e-3f);
    // The mesh's rims span that width.
    const Vector3 rim0 = Vertex(t, 5, 0), rim1 = Vertex(t, 5, kCells);
    EXPECT_NEAR((rim1 - rim0).magnitude(), chord(96, 135), 1e-2f);
}

TEST_F(RouteTerrainTest, CurvedCourseMapsPointsOntoChordDistance) {
    RouteTerrain* t = Start(Arc());
    // Key times are the cumulative chord lengths between the control points.
    const float chord = 2 * kArcRadius * std::sin(kPi / 4 / (kArcKeys - 1));
    for (int i = 0; i < kArcKeys; ++i) {
        const float expected = chord * static_cast<float>(i);
        // Lifted off the road: the nearest road point is still the key.
        const float s = t->GetParameterizedPosition(ArcPoint(i) + Vector3(0, 4, 0));
        EXPECT_NEAR(s, expected, 0.05f) << i;
        EXPECT_NEAR((t->GetRoadCenter(expected) - ArcPoint(i)).magnitude(), 0, 1e-3f);
        EXPECT_NEAR(t->GetProgress(s), expected / t->routeSpline().EndTime(), 1e-3f);
    }
    // Halfway between two keys the centre line stays on the circle.
    const float halfway = t->GetParameterizedPosition(ArcPoint(2));
    const Vector3 c = t->GetRoadCenter(halfway + chord / 2);
    EXPECT_NEAR((c - Vector3(kArcRadius, 0, 0)).magnitude(), kArcRadius, 0.1f);
    // The pose looks along the curve: +z at the start, +x at the end.
    EXPECT_GT(Vector3::Dot(t->CalcInterpolatedPose(ArcPoint(0), 0) * Vector3::forward(), {0, 0, 1}), 0.99f);
    const float end = t->routeSpline().EndTime();
    EXPECT_GT(Vector3::Dot(t->CalcInterpolatedPose(ArcPoint(kArcKeys - 1), end) * Vector3::forward(), {1, 0, 0}),
              0.99f);
}

TEST_F(RouteTerrainTest, PoseUpIsTheSurfaceNormalAtTheRoadCentre) {
    // A banked curve: the middle point fixes a roll of 30° towards the inside.
    std::vector<CoursePoint> points = Arc();
    for (CoursePoint& p : points) p.tangentGridSize = 2;
    const Vector3 inward = (Vector3(kArcRadius, 0, 0) - ArcPoint(2)).normalized();
    points[2].usesUpVector = true;
    points[2].up = Quaternion::AngleAxis(30, Vector3::Cross(Vector3::up(), inward)) * Vector3::up();
    RouteTerrain* t = Start(points);
    const float bankedS = t->GetParameterizedPosition(ArcPoint(2));
    EXPECT_GT(Vector3::Dot(t->upVectorSpline().Evaluate(bankedS).normalized(), points[2].up.normalized()), 0.999f);
    for (int ring = 1; ring < RingCount(t) - 1; ++ring) {
        const size_t middle = static_cast<size_t>(ring * (kCells + 1) + kCells / 2);
        const Vector3 center = t->mesh()->vertices()[middle];
        const float s = 2.0f * static_cast<float>(ring);
        const Vector3 poseUp = t->CalcInterpolatedPose(center, s) * Vector3::up();
        EXPECT_GT(Vector3::Dot(poseUp, t->mesh()->normals()[middle]), 0.999f) << ring;
    }
}

TEST_F(RouteTerrainTest, GapLeavesNoTrianglesBetweenItsPointAndTheNext) {
    // Gap from z = 40 to z = 70; the last point's own flag changes nothing.
    std::vector<CoursePoint> points = {{{0, 0, 0}}, {{0, 0, 40}}, {{0, 0, 70}}, {{0, 0, 100}}};
    points[1].isGap = true;
    points[3].isGap = true;
    RouteTerrain* t = Start(points);
    ASSERT_EQ(RingCount(t), 10);
    // Band k joins ring k - 1 to ring k; a triangle belongs to the band of its farther ring.
    std::vector<bool> bandFilled(10, false);
    const std::vector<int> triangles = t->mesh()->triangles();
    for (size_t i = 0; i < triangles.size(); i += 3)
        bandFilled[static_cast<size_t>(std::max({triangles[i], triangles[i + 1], triangles[i + 2]}) / (kCells + 1))] =
            true;
    // Rings at s in [40, 70) get nothing towards the ring before them: rings 4, 5 and 6.
    const std::vector<bool> expected = {false, true, true, true, false, false, false, true, true, true};
    EXPECT_EQ(bandFilled, expected);
    EXPECT_EQ(triangles.size(), static_cast<size_t>(6 * 2 * kCells * 3));
}

TEST_F(RouteTerrainTest, CourseThatNeedsTooManyVerticesStopsWithItsMessage) {
    // 129 vertices a ring: ring 509 (s = 509) reaches 65536 vertices on a 600-unit course.
    RouteTerrain* t = MakeCourse({{{0, 0, 0}, 128, 180, 1}, {{0, 0, 600}, 128, 180, 1}});
    t->octaves = 1;
    t->ManualStart(false);
    ASSERT_GE(log.lines.size(), 2u);
    const auto& error = log.lines[log.lines.size() - 2];
    EXPECT_EQ(error.level, engine::LogLevel::Error);
    EXPECT_EQ(error.message, "65536頂点超えた! tangentGridSize小さすぎるか、コース長すぎる。t=509 / 600");
    // The course ends with the last ring that 16-bit indices can address.
    EXPECT_EQ(t->mesh()->vertexCount(), 508 * 129);
    EXPECT_EQ(t->mesh()->indexFormat(), engine::IndexFormat::UInt16);
    EXPECT_EQ(t->mesh()->triangles().size(), static_cast<size_t>(507 * 2 * 128 * 3));
    EXPECT_EQ(log.lines.back().message, "RouteTerrain: vertices=65532 Len=600");
}

TEST_F(RouteTerrainTest, BumpsAreTheSameOnEveryLoadWhateverTheSharedSeed) {
    auto build = [](uint32_t sharedSeed, int noiseSeed) {
        engine::Random::InitState(sharedSeed);
        RouteTerrain* t = MakeCourse(Arc());
        t->xMeshGridCount = kCells;
        t->noiseSeed = noiseSeed;
        t->ManualStart(false);
        return t->mesh();
    };
    auto same = [](const engine::MeshPtr& a, const engine::MeshPtr& b) {
        return a->vertices().size() == b->vertices().size() &&
               std::memcmp(a->vertices().data(), b->vertices().data(), a->vertices().size() * sizeof(Vector3)) == 0 &&
               std::memcmp(a->normals().data(), b->normals().data(), a->normals().size() * sizeof(Vector3)) == 0 &&
               a->triangles() == b->triangles();
    };
    const engine::MeshPtr first = build(1, 0);
    EXPECT_TRUE(same(first, build(99, 0)));
    EXPECT_TRUE(same(build(5, 1234), build(6, 1234)));
    EXPECT_FALSE(same(first, build(1, 1234))); // an authored seed picks other bumps
    // The bumps are really there: the middle of a ring is off the centre line.
    EXPECT_GT(std::fabs(first->vertices()[3 * (kCells + 1) + kCells / 2].y), 1e-3f);
}

TEST_F(RouteTerrainTest, ZFlippedMirrorsTheCourseFrontToBack) {
    std::vector<CoursePoint> points = Arc();
    points[1].meshUpOffset = 3;
    RouteTerrain* plain = Start(points);
    RouteTerrain* flipped = Start(points, false, true);
    ASSERT_EQ(flipped->mesh()->vertexCount(), plain->mesh()->vertexCount());
    // Mirroring swaps left and right, so column j meets column N - j.
    for (int ring = 0; ring < RingCount(plain); ++ring) {
        for (int j = 0; j <= kCells; ++j) {
            const Vector3 a = Vertex(plain, ring, j);
            const Vector3 b = Vertex(flipped, ring, kCells - j);
            EXPECT_NEAR((Vector3(a.x, a.y, -a.z) - b).magnitude(), 0, 1e-3f) << ring << " " << j;
        }
    }
    // Still facing into the pipe.
    EXPECT_GT(flipped->mesh()->normals()[kCells / 2].y, 0.99f);
    EXPECT_NEAR(flipped->GetParameterizedPosition({ArcPoint(2).x, 0, -ArcPoint(2).z}),
                plain->GetParameterizedPosition(ArcPoint(2)), 1e-3f);
    EXPECT_LT(flipped->GetStartDirection().z, 0);
}

TEST_F(RouteTerrainTest, PointsOnInactiveObjectsAreIgnored) {
    // A stray point far to the side, switched off, and a nested point that counts.
    RouteTerrain* t = MakeCourse({{{0, 0, 0}}, {{500, 0, 50}}, {{0, 0, 100}}});
    t->xMeshGridCount = kCells;
    engine::GameObject* stray = t->transform()->GetChild(1)->gameObject();
    engine::GameObject* nested = engine::GameObject::Create("Nested");
    nested->transform()->SetParent(stray->transform());
    nested->AddComponent<RouteTerrainPoint>();
    stray->SetActive(false);
    t->ManualStart(false);
    EXPECT_EQ(t->routeSpline().IntervalCount(), 1);
    EXPECT_NEAR(t->routeSpline().EndTime(), 100, 1e-4f);
}

// Values that cannot make a road are refused before anything is built, each with the object and the value
// named; the course stays empty and its road queries stay defined.
TEST_F(RouteTerrainTest, DegenerateCourseIsRefusedWithTheObjectAndTheValueNamed) {
    struct Case {
        const char* name;
        std::vector<CoursePoint> points;
        const char* error; // the first fault, as logged (the rest of the line follows)
        int xMeshGridCount = kCells;
        int octaves = 48;
    };
    auto with = [](auto change) {
        std::vector<CoursePoint> points = Straight();
        change(points[1]);
        return points;
    };
    const std::vector<Case> cases = {
        {"no points", {}, "RouteTerrain \"Terrain\": has 0 control points; a course needs at least 2"},
        {"one point", {{{0, 0, 0}}}, "RouteTerrain \"Terrain\": has 1 control points; a course needs at least 2"},
        {"same place", {{{0, 0, 0}}, {{0, 0, 0}}}, "RouteTerrain \"Terrain\": point \"Point1\" lies at the same place"},
        {"flat section", with([](CoursePoint& p) { p.sectorAngle = 0; }),
         "RouteTerrain \"Terrain\": point \"Point1\": sectorAngle 0 is outside 1..360"},
        {"inverted section", with([](CoursePoint& p) { p.sectorAngle = -90; }),
         "RouteTerrain \"Terrain\": point \"Point1\": sectorAngle -90 is outside 1..360"},
        {"no width", with([](CoursePoint& p) { p.width = 0; }),
         "RouteTerrain \"Terrain\": point \"Point1\": width 0 is outside (0, 10000]"},
        {"negative width", with([](CoursePoint& p) { p.width = -5; }),
         "RouteTerrain \"Terrain\": point \"Point1\": width -5 is outside (0, 10000]"},
        {"no ring step", with([](CoursePoint& p) { p.tangentGridSize = 0; }),
         "RouteTerrain \"Terrain\": point \"Point1\": tangentGridSize 0 must be positive"},
        {"huge bumps", with([](CoursePoint& p) { p.bumpFactor = 1e30f; }),
         "RouteTerrain \"Terrain\": point \"Point1\": bumpFactor 1e+30 makes bumps higher than 10000"},
        {"far away", with([](CoursePoint& p) { p.position.x = 1e30f; }),
         "RouteTerrain \"Terrain\": point \"Point1\": position 1e+30 is beyond 1e+06"},
        {"no cells", Straight(), "RouteTerrain \"Terrain\": xMeshGridCount 0 is outside 1..32767", 0},
        {"negative cells", Straight(), "RouteTerrain \"Terrain\": xMeshGridCount -3 is outside 1..32767", -3},
        // Would ask for billions of vertices a ring: refused before any is made.
        {"absurd cells", Straight(), "RouteTerrain \"Terrain\": xMeshGridCount 2147483647 is outside 1..32767",
         2147483647},
        {"no octaves", Straight(), "RouteTerrain \"Terrain\": octaves 0 is outside 1..64", kCells, 0},
    };
    for (const Case& c : cases) {
        log.lines.clear();
        RouteTerrain* t = MakeCourse(c.points);
        t->xMeshGridCount = c.xMeshGridCount;
        t->octaves = c.octaves;
        t->ManualStart(false);
        EXPECT_EQ(t->mesh()->vertexCount(), 0) << c.name;
        ASSERT_FALSE(t->BuildErrors().empty()) << c.name;
        EXPECT_EQ(t->BuildErrors()[0].rfind(c.error, 0), 0u) << t->BuildErrors()[0];
        ASSERT_EQ(log.lines.size(), 1u) << c.name; // the level that holds the course reports the faults
        EXPECT_EQ(log.lines.back().message, "RouteTerrain: vertices=0 Len=0") << c.name;
        // The road queries stay defined.
        EXPECT_EQ(t->GetProgress(t->GetParameterizedPosition({1, 2, 3})), 0.0f) << c.name;
        EXPECT_TRUE(std::isfinite(t->GetRoadWidth(0))) << c.name;
        EXPECT_TRUE(t->CalcInterpolatedPose({1, 2, 3}, 0).IsFinite()) << c.name;
    }
    EXPECT_TRUE(MakeCourse(Straight())->CheckCourse().empty());
}

} // namespace

namespace {
// The rings (by index) a list of triangles touches.
std::set<int> RingsOf(const std::vector<int>& triangles) {
    std::set<int> rings;
    for (int i : triangles) rings.insert(i / (kCells + 1));
    return rings;
}
// The edges along a ring (between neighbouring columns) that a list of triangles has.
std::set<std::pair<int, int>> RingEdges(const std::vector<int>& triangles, int ring) {
    std::set<std::pair<int, int>> edges;
    for (size_t t = 0; t < triangles.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            const int a = triangles[t + static_cast<size_t>(e)], b = triangles[t + static_cast<size_t>((e + 1) % 3)];
            if (a / (kCells + 1) == ring && b / (kCells + 1) == ring) edges.insert(std::minmax(a, b));
        }
    return edges;
}
} // namespace

TEST_F(RouteTerrainTest, RenderRunsStopAtGapsAndTheirCoarseListsKeepTheRunsEdges) {
    // 20 rings with a gap from z = 40 to z = 70 (bands 4..6 empty): runs cover bands 1..3, then 7..14, 15..19.
    std::vector<CoursePoint> points = {{{0, 0, 0}}, {{0, 0, 40}}, {{0, 0, 70}}, {{0, 0, 200}}};
    points[1].isGap = true;
    RouteTerrain* t = Start(points);
    const std::vector<int>& fine = t->mesh()->GetTriangles(0);
    const std::vector<engine::MeshRun>& runs = t->mesh()->GetRuns(0);
    ASSERT_EQ(runs.size(), 3u);
    const int expectedRings[3][2] = {{0, 3}, {6, 14}, {14, 19}};
    for (size_t r = 0; r < runs.size(); ++r) {
        const engine::MeshRun& run = runs[r];
        const std::vector<int> own(fine.begin() + run.firstIndex, fine.begin() + run.firstIndex + run.indexCount);
        const std::set<int> rings = RingsOf(own);
        ASSERT_EQ(*rings.begin(), expectedRings[r][0]) << r;
        ASSERT_EQ(*rings.rbegin(), expectedRings[r][1]) << r;
        // Every second, fourth, ... ring, down to one band from the first ring to the last.
        const int bands = expectedRings[r][1] - expectedRings[r][0];
        ASSERT_FALSE(run.coarser.empty()) << r;
        EXPECT_EQ(RingsOf(run.coarser.back().triangles).size(), 2u) << r;
        for (const engine::MeshRun::Level& coarse : run.coarser) {
            EXPECT_LT(coarse.triangles.size(), own.size()) << r;
            EXPECT_EQ(coarse.triangles.size() % (6 * kCells), 0u) << r;
            // The first and last rings keep all their edges, so a neighbour at any level meets them.
            for (int ring : {expectedRings[r][0], expectedRings[r][1]}) {
                EXPECT_EQ(RingEdges(coarse.triangles, ring), RingEdges(own, ring)) << r << " ring " << ring;
                EXPECT_EQ(RingEdges(own, ring).size(), static_cast<size_t>(kCells)) << r;
            }
            // A straight flat road loses nothing by skipping rings.
            EXPECT_LT(coarse.error, 1e-3f) << r;
        }
        EXPECT_LE(static_cast<int>(run.coarser.front().triangles.size()), bands * 6 * kCells) << r;
    }
}

TEST_F(RouteTerrainTest, CoarseRenderRunsOfACurveReportHowFarTheySkipTheBend) {
    RouteTerrain* t = Start(Arc());
    const engine::MeshRun& run = t->mesh()->GetRuns(0).front();
    ASSERT_GE(run.coarser.size(), 2u);
    // A chord of n bands over a bend of radius R sags by about (n step)^2 / 8R; each level skips twice as far.
    for (size_t k = 0; k + 1 < run.coarser.size(); ++k) EXPECT_GT(run.coarser[k + 1].error, run.coarser[k].error) << k;
    EXPECT_GT(run.coarser.front().error, 0.0f);
}

namespace {

// Every list of a run, its own regrouped one first, holds its triangles in the parts of the course's paint:
// each triangle in the part that the side of its corners (read from the red the material reads) asks for, and
// the regrouped list holds exactly the run's triangles.
TEST_F(RouteTerrainTest, RenderRunsListTheirTrianglesByThePartOfTheCoursePaint) {
    RouteTerrain* t = Start(Arc());
    const std::vector<engine::Color32>& colors = t->mesh()->colors32();
    const std::vector<int>& fine = t->mesh()->GetTriangles(0);
    const auto side = [&](int i) { return std::fabs(colors[static_cast<size_t>(i)].r / 255.0f - 0.5f) * 2.0f; };
    int painted[engine::CourseParts::kCount] = {};
    for (const engine::MeshRun& run : t->mesh()->GetRuns(0)) {
        std::multiset<int> own(fine.begin() + run.firstIndex, fine.begin() + run.firstIndex + run.indexCount);
        EXPECT_EQ(std::multiset<int>(run.fine.triangles.begin(), run.fine.triangles.end()), own);
        std::vector<const engine::MeshRun::Level*> levels = {&run.fine};
        for (const engine::MeshRun::Level& coarse : run.coarser) levels.push_back(&coarse);
        for (const engine::MeshRun::Level* level : levels) {
            ASSERT_EQ(level->partEnds.size(), static_cast<size_t>(engine::CourseParts::kCount));
            size_t begin = 0;
            for (int part = 0; part < engine::CourseParts::kCount; ++part) {
                const auto end = static_cast<size_t>(level->partEnds[static_cast<size_t>(part)]);
                for (size_t k = begin; k < end; k += 3) {
                    float lo = 1, hi = 0;
                    for (size_t c = k; c < k + 3; ++c) {
                        lo = std::min(lo, side(level->triangles[c]));
                        hi = std::max(hi, side(level->triangles[c]));
                    }
                    // The red is rounded to a 255th, so a corner may read a little off its column's side.
                    const float slack = 1.0f / 255;
                    EXPECT_TRUE(engine::CourseParts::Of(lo + slack, hi - slack) == part ||
                                engine::CourseParts::Of(lo - slack, hi + slack) == part)
                        << "part " << part << " sides " << lo << ".." << hi;
                    ++painted[part];
                }
                begin = end;
            }
        }
    }
    for (int part = 0; part < engine::CourseParts::kCount; ++part) EXPECT_GT(painted[part], 0) << part;
}

} // namespace
