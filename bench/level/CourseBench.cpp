// Course build of a realistic level (12 control points, the default 128 cells across and 48 noise octaves)
// and the road queries the level makes every physics step.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "tests/game/Terrain/CourseBuilder.h"

namespace {

using engine::Vector3;

// A winding course of about 1,100 units that climbs, banks into its turns and jumps one gap.
std::vector<CoursePoint> TwelvePointCourse() {
    const Vector3 positions[] = {{0, 0, 0},       {0, -10, 100},    {40, -25, 200},   {120, -35, 280},
                                 {200, -50, 330}, {240, -60, 420},  {220, -70, 520},  {150, -80, 600},
                                 {110, -95, 700}, {130, -105, 800}, {180, -115, 900}, {200, -130, 1000}};
    std::vector<CoursePoint> points;
    for (const Vector3& p : positions) {
        CoursePoint point{p};
        point.tangentGridSize = 2.5f;
        points.push_back(point);
    }
    points[3].usesUpVector = true;
    points[3].up = Vector3(-0.3f, 1, 0).normalized();
    points[6].width = 96;
    points[6].sectorAngle = 150;
    points[8].isGap = true;
    points[10].bumpFactor = 2;
    return points;
}

class Course {
public:
    Course() {
        engine::Log::SetStderrEnabled(false);
        engine::SceneManager::Reset();
        engine::SceneManager::SetActiveScene(engine::SceneManager::CreateScene("Bench"));
        terrain = MakeCourse(TwelvePointCourse());
    }
    ~Course() {
        engine::SceneManager::Reset();
        engine::Log::SetStderrEnabled(true);
    }
    RouteTerrain* terrain;
};

void BM_RouteTerrainBuild(benchmark::State& state) {
    Course course;
    for (auto _ : state) {
        course.terrain->ManualStart(false);
        benchmark::DoNotOptimize(course.terrain->mesh()->vertices().data());
    }
    state.counters["vertices"] = static_cast<double>(course.terrain->mesh()->vertexCount());
    state.counters["rings"] = static_cast<double>(course.terrain->mesh()->vertexCount() / 129);
}
BENCHMARK(BM_RouteTerrainBuild)->Unit(benchmark::kMillisecond);

// Position along the road, centre, width, progress and pose of one character, as one physics step asks them.
void BM_RoadQueriesOfOneStep(benchmark::State& state) {
    Course course;
    course.terrain->ManualStart(false);
    const RouteTerrain& t = *course.terrain;
    const float end = t.routeSpline().EndTime();
    float s0 = 0;
    for (auto _ : state) {
        s0 += 7.3f;
        if (s0 > end) s0 -= end;
        const Vector3 body = t.GetRoadCenter(s0) + Vector3(3, 2, 0);
        const float s = t.GetParameterizedPosition(body);
        benchmark::DoNotOptimize(t.GetRoadCenter(s));
        benchmark::DoNotOptimize(t.GetRoadWidth(s));
        benchmark::DoNotOptimize(t.GetProgress(s));
        benchmark::DoNotOptimize(t.CalcInterpolatedPose(body, s));
    }
}
BENCHMARK(BM_RoadQueriesOfOneStep)->Unit(benchmark::kMicrosecond);

} // namespace
