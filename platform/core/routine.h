#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Routine Gun::reload(float seconds) {
//       co_await WaitForSeconds{seconds};
//       ...
//   }
//   startRoutine(reload(2.0f));
//
// Rules: the body runs up to its first wait inside startRoutine; stopping cancels (a routine
// that stops its own routines runs on to its next wait); deactivating or destroying the
// owner's object ends its routines; an exception in a body is logged and ends that routine.
// Write routines as member functions taking parameters by value, never capturing lambdas.

#include <coroutine>
#include <cstdint>
#include <memory>

#include "platform/core/ref.h"
#include "platform/core/time.h"

namespace plat {

class Component;
class RoutineScheduler;

struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct NextFrame {};
struct EndOfFrame {};

// Something that completes later (a scene load, say); a routine can wait for it.
class AsyncOperation {
  public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // Done without its effect (a scene that could not be read).
    bool failed() const { return failed_; }
    void setProgress(float p) { progress_ = p; }
    void complete() {
        progress_ = 1.0f;
        done_ = true;
    }
    void fail() {
        done_ = true;
        failed_ = true;
    }

  private:
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
};
using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

struct RoutineState;

// A started routine; reads as not running once it finished or was stopped.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool running() const;
    explicit operator bool() const { return running(); }
    std::shared_ptr<RoutineState> state() const { return state_.lock(); }
    bool operator==(const RoutineHandle& o) const { return state_.lock() == o.state_.lock(); }

  private:
    std::weak_ptr<RoutineState> state_;
};

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class Wait : uint8_t { None, Seconds, Realtime, NextFrame, EndOfFrame, Routine, Async };

    struct promise_type {
        RoutineState* state = nullptr;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            promise_type* promise;
            Wait wait;
            double amount = 0.0;
            std::shared_ptr<RoutineState> routine;
            AsyncOperationPtr op;
            bool await_ready() const noexcept;
            void await_suspend(Handle) noexcept;
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitForSeconds w) {
            return {this, Wait::Seconds, w.seconds, nullptr, nullptr};
        }
        Awaiter await_transform(WaitForSecondsRealtime w) {
            return {this, Wait::Realtime, w.seconds, nullptr, nullptr};
        }
        Awaiter await_transform(NextFrame) {
            return {this, Wait::NextFrame, 0.0, nullptr, nullptr};
        }
        Awaiter await_transform(EndOfFrame) {
            return {this, Wait::EndOfFrame, 0.0, nullptr, nullptr};
        }
        Awaiter await_transform(RoutineHandle h) {
            return {this, Wait::Routine, 0.0, h.state(), nullptr};
        }
        Awaiter await_transform(AsyncOperationPtr op) {
            return {this, Wait::Async, 0.0, nullptr, std::move(op)};
        }
    };

    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

struct RoutineState {
    Routine::Handle handle;
    Ref<Component> owner;
    const Component* ownerKey = nullptr;
    Routine::Wait wait = Routine::Wait::None;
    double resumeAt = 0.0;
    uint64_t suspendFrame = 0;
    std::shared_ptr<RoutineState> waitingOn;
    AsyncOperationPtr waitingOp;
    RoutineScheduler* scheduler = nullptr;
    bool running = false;
    bool cancelled = false;
    bool done = false;
};

// The device's list of live routines, resumed by the frame loop.
class RoutineScheduler {
  public:
    explicit RoutineScheduler(const TimeState& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle start(Component& owner, Routine routine);
    void stop(const RoutineHandle& handle);
    void stopAll(const Component* owner);

    // Resumes time, next-frame, routine and async waits that are due.
    void resumeFrame();
    // Resumes end-of-frame waits.
    void resumeEndOfFrame();

    size_t liveCount() const { return live_.size(); }
    size_t countFor(const Component* owner) const;

  private:
    friend struct Routine::promise_type::Awaiter;
    void resume(const std::shared_ptr<RoutineState>& state);
    void finish(RoutineState& state);
    bool due(const RoutineState& state, bool endOfFrame) const;
    void compact();

    const TimeState& time_;
    std::vector<std::shared_ptr<RoutineState>> live_;
    bool compactPending_ = false;
};

}  // namespace plat
