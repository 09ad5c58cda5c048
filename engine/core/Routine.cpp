/*
 * Runs coroutines as chains: a slot owns the outermost routine, a routine that awaits another
 * links to it as its child, and the innermost one is resumed. StartRoutine runs a routine at once
 * up to its first wait. A wait stores its condition and the current frame in the promise, and
 * RoutineScheduler::Tick steps the routine once that condition holds. A finished child hands
 * control straight back to its parent.
 */
#include "engine/core/Routine.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Component.h"

namespace engine {

struct RoutineSlot {
    Handle<Component> owner;
    // A handle reads as null both when no owner was given and when the owner is gone; this flag
    // tells the two apart.
    bool hasOwner = false;
    Routine::handle top;
    bool finished = false;

    ~RoutineSlot() {
        if (top) top.destroy();
    }
};

namespace {
std::vector<std::shared_ptr<RoutineSlot>>& Slots() {
    static std::vector<std::shared_ptr<RoutineSlot>> slots;
    return slots;
}

Routine::handle Leaf(Routine::handle h) {
    while (h.promise().child) h = h.promise().child;
    return h;
}

bool WaitOver(Routine::promise_type& p) {
    switch (p.wait) {
    case Routine::Wait::None:
        return true;
    case Routine::Wait::NextFrame:
        return Time::frameCount() > p.frameOfWait;
    case Routine::Wait::Seconds:
        // The frame test makes even a zero wait last until a later frame: 0 seconds awaited in
        // frame 10 meets resumeAt at once but resumes in frame 11 at the earliest.
        return Time::time() >= p.resumeAt && Time::frameCount() > p.frameOfWait;
    case Routine::Wait::SecondsRealtime:
        return Time::realtimeSinceStartup() >= p.resumeAt && Time::frameCount() > p.frameOfWait;
    case Routine::Wait::Until:
        return p.until();
    }
    return true;
}

// Resumes the innermost routine; returns false when the whole chain has ended (normally or by error).
bool Step(RoutineSlot& slot) {
    Routine::handle leaf = Leaf(slot.top);
    // Cleared before resuming, because the routine may store its next wait in this same promise
    // while it runs.
    leaf.promise().wait = Routine::Wait::None;
    leaf.promise().until = nullptr;
    leaf.resume();
    // Asks the top, not `leaf`: a finished leaf continues its parent within the same resume, and
    // the parent may already have freed it.
    if (!slot.top.done()) return true;
    if (auto err = slot.top.promise().error) {
        try {
            std::rethrow_exception(err);
        } catch (const std::exception& e) { Log::Exception(e.what(), "in a routine"); } catch (...) {
            Log::Exception("unknown exception", "in a routine");
        }
    }
    return false;
}

bool OwnerGone(const RoutineSlot& s) { return s.hasOwner && !s.owner; }
} // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(handle h) noexcept {
    h.promise().done = true;
    if (handle parent = h.promise().parent) {
        // Unlinked before the parent runs, so Leaf no longer stops at the finished child.
        parent.promise().child = nullptr;
        return parent;
    }
    return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(handle parent) noexcept {
    h_.promise().parent = parent;
    parent.promise().child = h_;
    // Returning the child's handle starts it immediately, without waiting for a Tick.
    return h_;
}

void Routine::await_resume() {
    if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
}

bool WaitAwaiter::await_ready() const noexcept {
    if (wait != Routine::Wait::Until) return false;
    try {
        return until && until();
    } catch (...) {
        return false; // the scheduler calls it again and reports the error
    }
}

void WaitAwaiter::await_suspend(Routine::handle h) noexcept {
    auto& p = h.promise();
    p.wait = wait;
    p.frameOfWait = Time::frameCount();
    if (wait == Routine::Wait::Seconds) p.resumeAt = Time::time() + seconds;
    if (wait == Routine::Wait::SecondsRealtime) p.resumeAt = Time::realtimeSinceStartup() + seconds;
    if (wait == Routine::Wait::Until) p.until = until;
}

bool RoutineHandle::running() const { return slot_ && !slot_->finished && !OwnerGone(*slot_); }

void RoutineHandle::Stop() {
    if (!slot_ || slot_->finished) return;
    // Tick may be looping over a snapshot that still holds this slot; the mark makes it skip the
    // slot.
    slot_->finished = true;
    std::erase(Slots(), slot_);
}

RoutineHandle StartRoutine(Component* owner, Routine r) {
    RoutineHandle result;
    if (!r.valid()) return result;
    auto slot = std::make_shared<RoutineSlot>();
    slot->owner = Handle<Component>(owner);
    slot->hasOwner = owner != nullptr;
    slot->top = r.release();
    result.slot_ = slot;
    if (!Step(*slot)) {
        slot->finished = true;
        return result;
    }
    Slots().push_back(slot);
    return result;
}

void StopAllRoutines(Component* owner) {
    auto& slots = Slots();
    for (auto& s : slots)
        if (s->hasOwner && s->owner.get() == owner) s->finished = true;
    std::erase_if(slots, [](auto& s) { return s->finished; });
}

namespace RoutineScheduler {
void Tick() {
    // Stepping a routine can start or stop others and so change Slots(). The copy keeps the loop
    // valid and stopped slots alive; routines started meanwhile first get their turn in the next
    // Tick.
    auto snapshot = Slots();
    for (auto& s : snapshot) {
        if (s->finished) continue;
        if (OwnerGone(*s)) {
            s->finished = true;
            continue;
        }
        Routine::handle leaf = Leaf(s->top);
        bool over = false;
        try {
            over = WaitOver(leaf.promise());
        } catch (const std::exception& e) {
            Log::Exception(e.what(), "in a routine's wait condition");
            s->finished = true;
            continue;
        }
        if (over && !Step(*s)) s->finished = true;
    }
    std::erase_if(Slots(), [](auto& s) { return s->finished; });
}

int Count() { return static_cast<int>(Slots().size()); }
void Clear() { Slots().clear(); }
} // namespace RoutineScheduler

} // namespace engine
