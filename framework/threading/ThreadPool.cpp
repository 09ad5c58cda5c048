#include "framework/threading/ThreadPool.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/ThreadPriority.h"

namespace Pelmo {

struct ThreadPool::Shared {
    AutoResetEvent nonEmptyEvent;
    std::mutex queueLock;
    std::deque<std::shared_ptr<Job>> queue; // null = stop marker
    std::atomic<int> endedWorkers{0};
};

namespace {

void Run(ThreadPool::Job& job) {
    try {
        job.Execute();
    } catch (const std::exception& e) { engine::Log::Exception(e, "ThreadPool worker"); } catch (...) {
        engine::Log::Exception("unknown exception", "ThreadPool worker");
    }
    job.SetComplete();
}

// One round of the worker loop; false when the worker took a stop marker.
bool TryExecute(ThreadPool::Shared& shared) {
    std::shared_ptr<ThreadPool::Job> job;
    bool empty = false;
    {
        std::lock_guard lock(shared.queueLock);
        if (shared.queue.empty()) {
            empty = true;
        } else {
            job = std::move(shared.queue.front());
            shared.queue.pop_front();
            // Signals given while every worker slept merge into one; pass the wake on so that no entry,
            // stop markers included, is left waiting beside a sleeping worker.
            if (!shared.queue.empty()) shared.nonEmptyEvent.Set();
        }
    }
    if (empty) {
        shared.nonEmptyEvent.Wait();
        return true;
    }
    if (!job) return false;
    Run(*job);
    return true;
}

void WorkerLoop(std::shared_ptr<ThreadPool::Shared> shared) {
    engine::LowerCurrentThreadPriority();
    while (TryExecute(*shared)) {}
    shared->endedWorkers.fetch_add(1, std::memory_order_release);
}

} // namespace

ThreadPool::ThreadPool(int threadCount) :
    shared_(std::make_shared<Shared>()), inline_(threadCount > 0 && !engine::Application::workerThreadsAvailable()) {
    if (inline_) return;
    for (int i = 0; i < threadCount; ++i) threads_.emplace_back(WorkerLoop, shared_);
}

ThreadPool::~ThreadPool() {
    // Workers that ended are joined; any still busy keep the shared state alive and end on their own.
    if (!disposed_) Dispose();
    const bool allEnded = shared_->endedWorkers.load(std::memory_order_acquire) == ThreadCount();
    for (std::thread& t : threads_) {
        if (allEnded)
            t.join();
        else
            t.detach();
    }
}

void ThreadPool::Add(std::shared_ptr<Job> job) {
    job->Reset();
    if (inline_) {
        if (!disposed_) Run(*job);
        return;
    }
    {
        std::lock_guard lock(shared_->queueLock);
        shared_->queue.push_back(std::move(job));
    }
    shared_->nonEmptyEvent.Set();
}

void ThreadPool::Dispose() {
    disposed_ = true;
    const int n = ThreadCount();
    for (int i = 0; i < n; ++i)
        if (!JoinThread(500 / n, i + 1)) engine::Log::Exception("ThreadPool.Dispose() : Timeout", "ThreadPool.Dispose");
}

bool ThreadPool::JoinThread(int maxWaitMs, int endedWanted) {
    {
        std::lock_guard lock(shared_->queueLock);
        shared_->queue.push_back(nullptr);
    }
    shared_->nonEmptyEvent.Set();
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (shared_->endedWorkers.load(std::memory_order_acquire) >= endedWanted) return true;
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(maxWaitMs)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace Pelmo
