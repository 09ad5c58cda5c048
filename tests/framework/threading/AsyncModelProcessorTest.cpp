/*
 * Runs model work as jobs on worker threads and checks the results against the same work done
 * directly or against known counts. A call such as CutModel hands back a job at once, and the
 * output models or arrays may be read after Wait on that job returns. Each test disposes the
 * processor before it reads what the callbacks collected. Log callbacks can run on worker threads,
 * so the vectors they fill are guarded by a mutex.
 */
#include "framework/threading/AsyncModelProcessor.h"

#include <gtest/gtest.h>

#include <mutex>

#include "engine/core/Log.h"
#include "framework/mesh/ModelGenerator.h"

namespace Pelmo {
namespace {

using engine::Plane;
using engine::Vector2;
using engine::Vector3;

// The name "part" comes back in the error message that the failing cut is checked for.
std::shared_ptr<Model> Capsule() {
    return std::shared_ptr<Model>(ModelGenerator::GenerateCapsule("part", Vector3(0, 1, 0), 0.5f, 1.0f, 0.25f, 12, 4,
                                                                  Vector2(0, 1), Vector2(0, 1)));
}

// The division by three rounds down, 8 / 3 = 2, and the result is held at 1 or more so that a
// single processor still gets a worker.
TEST(AsyncModel, WorkerCountIsAThirdOfTheProcessors) {
    EXPECT_EQ(AsyncModelProcessor::WorkerCountFor(1), 1);
    EXPECT_EQ(AsyncModelProcessor::WorkerCountFor(4), 1);
    EXPECT_EQ(AsyncModelProcessor::WorkerCountFor(8), 2);
    EXPECT_EQ(AsyncModelProcessor::WorkerCountFor(12), 4);
}

TEST(AsyncModel, CutJobsMatchTheCutOnTheMainThread) {
    // Static, so that the lambda can use both without capturing anything.
    static std::mutex linesMutex;
    static std::vector<std::string> lines;
    AsyncModelProcessor::SetDiagnosticLog([](std::string_view l) {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(l);
    });
    auto src = Capsule();
    Model refFront("f"), refBack("b");
    const Plane plane(Vector3(0.3f, 1, 0.2f), 0.05f);
    // The reference cut is finished before any job is queued, so it doesn't compete with the
    // workers for the source.
    src->Cut(refFront, refBack, plane, 1e-4f, 1, Vector2(0.5f, 0.5f), 0);

    AsyncModelProcessor processor(3);
    std::vector<std::shared_ptr<AsyncModelProcessor::Job>> jobs;
    std::vector<std::pair<std::shared_ptr<Model>, std::shared_ptr<Model>>> pieces;
    for (int i = 0; i < 8; ++i) { // all on one source: its lock keeps them apart
        // Each job gets its own pair of output models; only the source is shared.
        pieces.emplace_back(std::make_shared<Model>("part_f"), std::make_shared<Model>("part_b"));
        jobs.push_back(processor.CutModel(src, pieces.back().first, pieces.back().second, plane, 1e-4f, 1,
                                          Vector2(0.5f, 0.5f), 0));
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
        jobs[i]->Wait();
        EXPECT_EQ(pieces[i].first->FaceCount(), refFront.FaceCount());
        EXPECT_EQ(pieces[i].second->FaceCount(), refBack.FaceCount());
        EXPECT_TRUE(pieces[i].first->IsClosed(true));
    }
    processor.Dispose();
    AsyncModelProcessor::SetDiagnosticLog(nullptr);
    std::lock_guard lock(linesMutex);
    // Eight jobs with three lines each: one for the CutModel call, one at the beginning of the run
    // and one at its end.
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], "AsyncModelProcessor CutModel");
    int begins = 0, ends = 0;
    for (const std::string& l : lines) {
        begins += l == "AsyncModelProcessor.Job.Execute Begin";
        // rfind with position 0 tests for a prefix. It comes first, so substr runs only on lines
        // that are long enough for size() - 3 not to wrap around.
        ends += l.rfind("AsyncModelProcessor.Job.Execute End t=", 0) == 0 && l.substr(l.size() - 3) == " ms";
    }
    EXPECT_EQ(begins, 8);
    EXPECT_EQ(ends, 8);
}

TEST(AsyncModel, CreateAndToArraysJobs) {
    AsyncModelProcessor processor(2);
    auto create = processor.CreateModel("tri", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {}, {}, {}, {},
                                        {Model::PrimitiveList(Model::PrimitiveType::Triangles, {0, 1, 2})});
    create->Wait();
    ASSERT_NE(create->model(), nullptr);
    EXPECT_EQ(create->model()->FaceCount(), 1);

    auto positions = std::make_shared<std::vector<Vector3>>();
    auto lists = std::make_shared<std::vector<Model::PrimitiveList>>();
    // The job is built directly here and handed to Add. Arrays that aren't wanted are passed as
    // nullptr, and the test keeps its own shared pointers to the two it reads afterwards.
    auto toArrays =
        std::make_shared<AsyncModelProcessor::Job>(Capsule(), positions, nullptr, nullptr, nullptr, nullptr, lists);
    processor.Add(toArrays);
    toArrays->Wait();
    // 2 * 13 * 5 + 2 = 132 positions.
    EXPECT_EQ(positions->size(), 2u * 13u * 5u + 2u);
    ASSERT_EQ(lists->size(), 1u);
    processor.Dispose();
}

TEST(AsyncModel, FailingCutIsLoggedAndTheJobCompletes) {
    std::mutex m;
    std::vector<std::string> exceptions;
    engine::Log::SetStderrEnabled(false);
    int id = engine::Log::AddListener([&](engine::LogLevel level, const std::string& msg, const std::string&) {
        std::lock_guard lock(m);
        if (level == engine::LogLevel::Exception) exceptions.push_back(msg);
    });
    AsyncModelProcessor processor(1);
    Plane bad;
    // A distance that is not a number makes the cut throw on the worker. The exception must end up
    // in the log, and Wait must still return.
    bad.distance = std::nanf("");
    auto job = processor.CutModel(Capsule(), std::make_shared<Model>("f"), std::make_shared<Model>("b"), bad, 0, 0,
                                  Vector2(), 0);
    job->Wait();
    // The callback refers to the local mutex and vector, so the workers are stopped and the
    // listener removed before the results are read without a lock.
    processor.Dispose();
    engine::Log::RemoveListener(id);
    engine::Log::SetStderrEnabled(true);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0], "Model.Cut(part): the plane is not finite");
}

} // namespace
} // namespace Pelmo
