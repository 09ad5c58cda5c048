// Routines that wait across frames, as C++20 coroutines:
//
//   Routine CoLevel() {
//       co_await NextFrame();
//       co_await WaitForSeconds(1.5f);          // game time
//       co_await WaitUntil([&] { return done; });
//       co_await CoChild();                     // runs the child routine to its end
//   }
//   StartRoutine(this, CoLevel());             // runs to the first wait now; dies with its owner
//
// The scheduler resumes waiting routines once per frame, after the frame work. An exception inside a
// routine is logged as an exception and ends that routine (and the routines awaiting it); the loop goes on.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

#include "engine/core/Object.h"

namespace engine {

class Routine {
public:
    struct promise_type;
    using handle = std::coroutine_handle<promise_type>;

    enum class Wait { None, NextFrame, Seconds, SecondsRealtime, Until };

    struct promise_type {
        Wait wait = Wait::None;
        double resumeAt = 0;      // game or real time, for the timed waits
        int64_t frameOfWait = -1; // a NextFrame wait never resumes in the frame it was made
        std::function<bool()> until;
        handle parent; // the routine awaiting this one
        handle child;  // the routine this one awaits
        bool done = false;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(h_); }

    // co_await child: the child starts now and the parent continues when it ends.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(handle parent) noexcept;
    void await_resume();

    handle release() {
        handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    explicit Routine(handle h) : h_(h) {}
    handle h_;
};

struct WaitAwaiter {
    Routine::Wait wait;
    double seconds = 0;
    std::function<bool()> until;
    bool await_ready() const noexcept;
    void await_suspend(Routine::handle h) noexcept;
    void await_resume() const noexcept {}
};

inline WaitAwaiter NextFrame() { return {Routine::Wait::NextFrame}; }
inline WaitAwaiter WaitForSeconds(float s) { return {Routine::Wait::Seconds, s}; }
inline WaitAwaiter WaitForSecondsRealtime(float s) { return {Routine::Wait::SecondsRealtime, s}; }
inline WaitAwaiter WaitUntil(std::function<bool()> pred) { return {Routine::Wait::Until, 0, std::move(pred)}; }

class Component;

// A started routine. Stop ends it at once; reads as finished afterwards.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool running() const;
    void Stop();

private:
    friend RoutineHandle StartRoutine(Component*, Routine);
    std::shared_ptr<struct RoutineSlot> slot_;
};

// Runs `r` until its first wait. An owner of nullptr makes a routine that lives until it ends.
RoutineHandle StartRoutine(Component* owner, Routine r);
// Stops every routine of `owner`.
void StopAllRoutines(Component* owner);

namespace RoutineScheduler {
// Resumes every routine whose wait is over; the app calls it once per frame.
void Tick();
int Count();
void Clear();
} // namespace RoutineScheduler

} // namespace engine
