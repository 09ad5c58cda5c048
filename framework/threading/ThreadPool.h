// A small fixed pool of worker threads fed from one first-in-first-out queue. An empty queue entry is a
// stop marker; markers queue behind pending jobs, which still run.
#pragma once

#include <memory>
#include <thread>
#include <vector>

#include "framework/threading/Events.h"

namespace Pelmo {

class ThreadPool {
public:
    class Job {
    public:
        virtual ~Job() = default;
        virtual void Execute() = 0;
        void Wait() { completeEvent_.Wait(); }
        bool Complete() { return completeEvent_.IsSet(); }
        void Reset() { completeEvent_.Reset(); }
        void SetComplete() { completeEvent_.Set(); }

    private:
        ManualResetEvent completeEvent_;
    };

    // Worker threads run at below-normal priority; a count of 0 or less makes none (jobs never run). Where
    // the platform has no worker threads, a positive count runs each job inline as it is added.
    explicit ThreadPool(int threadCount);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Resets the job's completion and queues it.
    void Add(std::shared_ptr<Job> job);
    // Queues one stop marker per worker and waits about 500 ms in all for them to end; workers still busy
    // finish their job later on their own. May be called more than once.
    void Dispose();

    int ThreadCount() const { return static_cast<int>(threads_.size()); }

    struct Shared; // the queue and event, owned jointly with the workers so a late worker never sees them freed

private:
    // Queues one stop marker and waits until `endedWanted` workers in all have ended.
    bool JoinThread(int maxWaitMs, int endedWanted);

    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> threads_;
    bool inline_;
    bool disposed_ = false;
};

} // namespace Pelmo
