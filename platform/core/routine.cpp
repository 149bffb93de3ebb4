/*
 * Runs coroutines on behalf of components. start takes over the coroutine frame and runs it to its
 * first wait; each wait is recorded in the shared RoutineState, which due reads on later passes to
 * decide whether to resume. finish destroys the frame and marks the state done, but the entry
 * stays in live_ until compact runs at the end of a pass, so routines can stop one another while
 * the list is being walked.
 */
#include "platform/core/routine.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/game_object.h"

namespace plat {

// A cancelled routine reads as not running even while its body is still on the way to its next
// wait.
bool RoutineHandle::running() const {
    auto s = state_.lock();
    return s && !s->done && !s->cancelled;
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    // Empty once release has handed the frame to the scheduler, so only a routine that was never
    // started is destroyed here.
    if (handle_) handle_.destroy();
}

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        // Runs while the exception is being handled, so a bare throw raises it again to reach its
        // message. It is swallowed after logging; the coroutine then stops at its final suspend
        // point and resume finishes it.
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    if (Device* device = Device::current()) {
        const Component* owner = state ? state->owner.get() : nullptr;
        device->log().write(LogKind::Exception, what,
                            owner ? owner->describe() + ".routine" : std::string("routine"));
    }
}

bool Routine::promise_type::Awaiter::await_ready() const noexcept {
    // Waiting on an empty, finished or stopped routine continues at once without suspending. Timed
    // waits suspend even for zero seconds.
    if (wait == Wait::Routine) return !routine || routine->done || routine->cancelled;
    if (wait == Wait::Async) return !op || op->isDone();
    return false;
}

void Routine::promise_type::Awaiter::await_suspend(Handle) noexcept {
    RoutineState* s = promise->state;
    if (!s) return;
    const TimeState& t = s->scheduler->time_;
    s->wait = wait;
    s->suspendFrame = t.frameCount;
    s->waitingOn = routine;
    s->waitingOp = op;
    // Stored as an absolute time: a 2 second wait begun at 10 is due once the clock reaches 12.
    // due must compare against the same clock, scaled or unscaled.
    if (wait == Wait::Seconds) s->resumeAt = t.time + amount;
    if (wait == Wait::Realtime) s->resumeAt = t.unscaledTime + amount;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& s : live_) {
        if (s->handle) s->handle.destroy();
        s->handle = {};
        s->done = true;
    }
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    // The frame now belongs to this function, so each way out must destroy it or store it in a
    // state.
    Routine::Handle h = routine.release();
    if (!h) return {};
    if (owner.destroyPending() || !owner.gameObject().activeInHierarchy()) {
        h.destroy();
        logWarning("Coroutine couldn't be started because the game object '" +
                   owner.gameObject().name() + "' is inactive or destroyed");
        return {};
    }
    auto state = std::make_shared<RoutineState>();
    state->handle = h;
    state->owner = Ref<Component>(&owner);
    state->ownerKey = &owner;
    state->scheduler = this;
    h.promise().state = state.get();
    // Listed before the first resume, because the body may call stopAll or countFor, which search
    // live_.
    live_.push_back(state);
    resume(state);
    return RoutineHandle(state);
}

// Must not be called while the body is executing, since only a suspended coroutine may be
// destroyed; stop and stopAll check running first.
void RoutineScheduler::finish(RoutineState& s) {
    if (s.handle) s.handle.destroy();
    s.handle = {};
    s.done = true;
    s.waitingOn.reset();
    s.waitingOp.reset();
    compactPending_ = true;
}

void RoutineScheduler::resume(const std::shared_ptr<RoutineState>& state) {
    RoutineState& s = *state;
    if (s.done) return;
    if (s.cancelled) {
        finish(s);
        return;
    }
    s.running = true;
    s.wait = Routine::Wait::None;
    Component* owner = s.owner.get();
    Device* device = Device::current();
    if (device && owner) {
        device->guarded(owner, "routine", [&] { s.handle.resume(); });
    } else {
        s.handle.resume();
    }
    s.running = false;
    // Covers a normal return, a logged exception and a stop made by the body itself, which only
    // set cancelled while running was true.
    if (s.handle.done() || s.cancelled) finish(s);
}

void RoutineScheduler::stop(const RoutineHandle& handle) {
    auto s = handle.state();
    if (!s || s->done) return;
    s->cancelled = true;
    if (!s->running) finish(*s);
}

void RoutineScheduler::stopAll(const Component* owner) {
    for (auto& s : live_) {
        // Matches on the raw address, which is only compared, so it works even when the owner
        // reference already reads null.
        if (s->ownerKey != owner || s->done) continue;
        s->cancelled = true;
        if (!s->running) finish(*s);
    }
}

size_t RoutineScheduler::countFor(const Component* owner) const {
    return std::count_if(live_.begin(), live_.end(), [owner](const auto& s) {
        return s->ownerKey == owner && !s->done && !s->cancelled;
    });
}

bool RoutineScheduler::due(const RoutineState& s, bool endOfFrame) const {
    if (s.done || s.running) return false;
    using W = Routine::Wait;
    // No frame check here, so a routine that reaches this wait during resumeFrame can resume at
    // the end of that same frame.
    if (endOfFrame) return s.wait == W::EndOfFrame;
    // A routine suspended in frame 7 is due in frame 8 at the earliest.
    if (s.suspendFrame >= time_.frameCount) return false;  // never twice in the frame it waited
    switch (s.wait) {
        case W::Seconds:
            return time_.time >= s.resumeAt;
        case W::Realtime:
            return time_.unscaledTime >= s.resumeAt;
        case W::NextFrame:
            return true;
        case W::Routine:
            return !s.waitingOn || s.waitingOn->done || s.waitingOn->cancelled;
        case W::Async:
            return !s.waitingOp || s.waitingOp->isDone();
        default:
            return false;
    }
}

void RoutineScheduler::resumeFrame() {
    // Routines started while resuming are appended; they already ran to their first wait.
    for (size_t i = 0; i < live_.size(); ++i) {
        // Copies the pointer because the body may start routines, and growth of live_ would
        // invalidate a reference into it.
        auto s = live_[i];
        if (due(*s, false)) resume(s);
    }
    compact();
}

void RoutineScheduler::resumeEndOfFrame() {
    // The count is fixed up front, so routines started during this pass wait for the next one even
    // if they already wait for the end of the frame.
    size_t count = live_.size();
    for (size_t i = 0; i < count && i < live_.size(); ++i) {
        auto s = live_[i];
        if (due(*s, true)) resume(s);
    }
    compact();
}

void RoutineScheduler::compact() {
    if (!compactPending_) return;
    compactPending_ = false;
    std::erase_if(live_, [](const auto& s) { return s->done; });
}

}  // namespace plat
