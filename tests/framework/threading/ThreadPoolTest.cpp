/*
 * Checks the pool's queue, completion and shutdown with small jobs that count, block or throw. Add
 * queues a job, a worker calls its Execute, and Wait returns once that run has ended, even if it
 * threw. Dispose queues a stop marker behind the waiting jobs and gives the workers a limited time
 * to finish. Errors and timeouts go to the engine log, which ExceptionLog captures.
 */
#include "framework/threading/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/core/Log.h"

namespace Pelmo {
namespace {

using namespace std::chrono_literals;

// The position is the job's place in the order of execution, taken from a counter shared between
// jobs; it stays -1 until a run with a counter. It is a plain int, so read it after Wait.
struct CountingJob : ThreadPool::Job {
    std::atomic<int> runs{0};
    std::atomic<int>* order = nullptr;
    int position = -1;
    void Execute() override {
        if (order) position = order->fetch_add(1);
        runs.fetch_add(1);
    }
};

// Keeps a worker busy for as long as a test needs: started tells the test that Execute is running,
// and release lets it end.
struct GateJob : ThreadPool::Job {
    ManualResetEvent started, release;
    void Execute() override {
        started.Set();
        release.Wait();
    }
};

struct ThrowingJob : ThreadPool::Job {
    void Execute() override { throw std::runtime_error("Infinite loop in Close()"); }
};

// Collects exception lines from any thread.
struct ExceptionLog {
    std::mutex mutex;
    std::vector<std::string> lines;
    int id;
    ExceptionLog() {
        engine::Log::SetStderrEnabled(false);
        id = engine::Log::AddListener([this](engine::LogLevel level, const std::string& m, const std::string&) {
            if (level != engine::LogLevel::Exception) return;
            std::lock_guard lock(mutex);
            lines.push_back(m);
        });
    }
    // As a destructor this also runs when an ASSERT leaves the test early, so later tests get
    // stderr back.
    ~ExceptionLog() {
        engine::Log::RemoveListener(id);
        engine::Log::SetStderrEnabled(true);
    }
    // Returns a copy made under the lock, since a worker may be adding a line at the same time.
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex);
        return lines;
    }
};

TEST(ThreadPool, OneJobRunsOnceWithTwoWorkers) {
    ThreadPool pool(2);
    auto job = std::make_shared<CountingJob>();
    pool.Add(job);
    job->Wait();
    std::this_thread::sleep_for(20ms); // the other worker must stay idle
    EXPECT_EQ(job->runs.load(), 1);
    EXPECT_TRUE(job->Complete());
    pool.Dispose();
}

// One worker makes the order certain. With several, two jobs could leave the queue in order and
// still reach the counter the other way round.
TEST(ThreadPool, BurstOfJobsRunsInQueueOrderOnOneWorker) {
    ThreadPool pool(1);
    std::atomic<int> order{0};
    std::vector<std::shared_ptr<CountingJob>> jobs;
    for (int i = 0; i < 50; ++i) {
        jobs.push_back(std::make_shared<CountingJob>());
        jobs.back()->order = &order;
        pool.Add(jobs.back());
    }
    for (int i = 0; i < 50; ++i) {
        jobs[size_t(i)]->Wait();
        EXPECT_EQ(jobs[size_t(i)]->position, i);
    }
    pool.Dispose();
}

TEST(ThreadPool, AJobCanBeAddedAgainAfterCompletion) {
    ThreadPool pool(3);
    auto job = std::make_shared<CountingJob>();
    for (int i = 0; i < 20; ++i) {
        pool.Add(job);
        // Completion must be reset by each Add. If it stayed set from the previous round, Wait
        // could return before the new run and the count might fall short of 20.
        job->Wait();
    }
    EXPECT_EQ(job->runs.load(), 20);
    pool.Dispose();
}

TEST(ThreadPool, ThrowingJobIsLoggedAndStillCompletes) {
    ExceptionLog log;
    ThreadPool pool(1);
    auto job = std::make_shared<ThrowingJob>();
    pool.Add(job);
    job->Wait();
    auto after = std::make_shared<CountingJob>();
    pool.Add(after);
    after->Wait(); // the worker lived on
    pool.Dispose();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "Infinite loop in Close()");
}

TEST(ThreadPool, DisposeWithABusyWorkerReturnsInAboutHalfASecond) {
    ExceptionLog log;
    auto job = std::make_shared<GateJob>();
    auto pending = std::make_shared<CountingJob>();
    {
        ThreadPool pool(1);
        pool.Add(job);
        pool.Add(pending);
        // Makes sure the worker is inside the job, so that Dispose really meets a busy thread.
        job->started.Wait();
        const auto t0 = std::chrono::steady_clock::now();
        pool.Dispose();
        const auto took = std::chrono::steady_clock::now() - t0;
        EXPECT_LT(took, 2000ms); // about 500 ms; generous for loaded machines
        // The gate is still closed: Dispose gave up waiting and did not end the job.
        EXPECT_FALSE(job->Complete());
    } // the pool is gone; its worker still holds the queue
    job->release.Set();
    job->Wait();
    pending->Wait(); // jobs queued before the stop marker still run
    EXPECT_EQ(pending->runs.load(), 1);
    // One timeout line in all, although the pool has been destroyed since the call to Dispose.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "ThreadPool.Dispose() : Timeout");
}

TEST(ThreadPool, SecondDisposeReturnsAtOnce) {
    ThreadPool pool(4);
    pool.Dispose();
    const auto t0 = std::chrono::steady_clock::now();
    pool.Dispose();
    // The limit is far below the half second a timeout takes, so a second wait for the workers
    // would show.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 100ms);
}

TEST(ThreadPool, NoWorkersForACountOfZero) {
    ThreadPool pool(0);
    EXPECT_EQ(pool.ThreadCount(), 0);
    auto job = std::make_shared<CountingJob>();
    pool.Add(job);
    // Nothing takes the job from the queue, so waiting for it here would block forever.
    EXPECT_FALSE(job->Complete());
    pool.Dispose();
}

} // namespace
} // namespace Pelmo
