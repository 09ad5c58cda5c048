// Wait handles of the worker pool. An auto-reset event releases one waiter per signal; a manual-reset
// event stays set until reset and releases every waiter.
#pragma once

#include <condition_variable>
#include <mutex>

namespace Pelmo {

class AutoResetEvent {
public:
    void Set() {
        std::lock_guard lock(mutex_);
        signaled_ = true;
        cv_.notify_one();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return signaled_; });
        signaled_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signaled_ = false;
};

class ManualResetEvent {
public:
    // Notifies under the lock: a waiter that returns may destroy the event as soon as Set unlocks.
    void Set() {
        std::lock_guard lock(mutex_);
        signaled_ = true;
        cv_.notify_all();
    }
    void Reset() {
        std::lock_guard lock(mutex_);
        signaled_ = false;
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return signaled_; });
    }
    bool IsSet() {
        std::lock_guard lock(mutex_);
        return signaled_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signaled_ = false;
};

} // namespace Pelmo
