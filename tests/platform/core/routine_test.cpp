/*
 * Checks when routines started on a component resume, how they are waited for and stopped, and how
 * they end with their owner. The Steps component supplies bodies that append to its log, and the
 * tests step the engine by hand, so the log after a number of frames shows when a body ran. A body
 * runs at once up to its first wait, and what follows a wait needs a step. The live count is
 * checked beside the log because a silent routine may still be held.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "tests/support/harness.h"

using plat::Component;
using plat::GameObject;
using plat::NextFrame;
using plat::Routine;
using plat::RoutineHandle;
using plat::WaitForSeconds;
using plat::WaitForSecondsRealtime;

namespace {

struct Steps : Component {
    std::vector<std::string> log;

    Routine timed(float seconds) {
        log.push_back("begin");
        co_await WaitForSeconds{seconds};
        log.push_back("after " + std::to_string(static_cast<int>(seconds)));
    }
    Routine realtime(float seconds) {
        co_await WaitForSecondsRealtime{seconds};
        log.push_back("realtime");
    }
    Routine frames(int count) {
        for (int i = 0; i < count; ++i) {
            co_await NextFrame{};
            log.push_back("frame");
        }
    }
    Routine outer() {
        log.push_back("outer");
        // The inner routine is started in its own right, and the outer one waits on the handle
        // that startRoutine returns.
        co_await startRoutine(frames(2));
        log.push_back("outer done");
    }
    Routine waitOp(plat::AsyncOperationPtr op) {
        co_await op;
        log.push_back("op done");
    }
    Routine stopsItself() {
        log.push_back("before stop");
        // Stopping does not cut off a body in mid-run; the routine is just not resumed after the
        // co_await below.
        stopAllRoutines();
        log.push_back("runs on to its next wait");
        co_await NextFrame{};
        log.push_back("never");
    }
    Routine throws() {
        co_await NextFrame{};
        throw std::runtime_error("routine failed");
    }
};

struct Routines : ::testing::Test {
    test::DeviceFixture fx;
    Steps* steps = nullptr;
    GameObject* object = nullptr;
    void SetUp() override {
        object = fx.engine().createObject("owner");
        steps = object->addComponent<Steps>();
    }
    // Steps frames of 0.1 s until `seconds` have passed.
    void advance(float seconds) {
        // Adding 0.5 rounds to the nearest count before the cast cuts it: 0.9 gives 9.5 and so 9
        // steps, even if the product falls just under 9.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i)
            fx.step(0.1f);
    }
};

TEST_F(Routines, StartRunsToTheFirstWaitThenResumesWhenTimeIsUp) {
    steps->startRoutine(steps->timed(1.0f));
    EXPECT_EQ(steps->log, (std::vector<std::string>{"begin"}));
    advance(0.9f);
    EXPECT_EQ(steps->log.size(), 1u);
    advance(0.1f);
    EXPECT_EQ(steps->log.back(), "after 1");
}

TEST_F(Routines, ScaledWaitsFollowTimeScaleAndRealtimeWaitsDoNot) {
    fx.device().time().timeScale = 0.5f;
    steps->startRoutine(steps->timed(1.0f));
    steps->startRoutine(steps->realtime(1.0f));
    advance(1.0f);
    // Ten steps of 0.1 s are 1 s of real time but 0.5 s at half scale, so the scaled wait needs
    // the second advance.
    EXPECT_EQ(steps->log, (std::vector<std::string>{"begin", "realtime"}));
    advance(1.0f);
    EXPECT_EQ(steps->log.back(), "after 1");
}

TEST_F(Routines, ZeroSecondWaitStillWaitsAFrame) {
    steps->startRoutine(steps->timed(0.0f));
    EXPECT_EQ(steps->log.size(), 1u);
    fx.step(0.1f);
    EXPECT_EQ(steps->log.back(), "after 0");
}

TEST_F(Routines, WaitingForAnotherRoutineAndForAnAsyncOperation) {
    steps->startRoutine(steps->outer());
    auto op = std::make_shared<plat::AsyncOperation>();
    steps->startRoutine(steps->waitOp(op));
    fx.steps(2);
    EXPECT_EQ(steps->log, (std::vector<std::string>{"outer", "frame", "frame"}));
    // The inner routine ends in the second step, and the outer one resumes in the step after it.
    fx.step();
    EXPECT_EQ(steps->log.back(), "outer done");
    op->complete();
    fx.step();
    EXPECT_EQ(steps->log.back(), "op done");
}

TEST_F(Routines, StopCancelsAndAStoppingRoutineRunsOnToItsNextWait) {
    RoutineHandle h = steps->startRoutine(steps->frames(10));
    EXPECT_TRUE(h.running());
    steps->stopRoutine(h);
    EXPECT_FALSE(h.running());
    fx.steps(2);
    // The body logs after its wait, so a routine stopped before the first step leaves nothing.
    EXPECT_TRUE(steps->log.empty());

    steps->startRoutine(steps->stopsItself());
    fx.steps(2);
    EXPECT_EQ(steps->log, (std::vector<std::string>{"before stop", "runs on to its next wait"}));
    EXPECT_EQ(fx.engine().routines().liveCount(), 0u);
}

TEST_F(Routines, DeactivatingOrDestroyingTheOwnerEndsItsRoutines) {
    steps->startRoutine(steps->frames(10));
    fx.step();
    object->setActive(false);
    object->setActive(true);
    fx.steps(3);
    // The one entry comes from the step before deactivation; turning the object back on does not
    // revive the routine.
    EXPECT_EQ(steps->log.size(), 1u);

    steps->startRoutine(steps->frames(10));
    fx.engine().destroy(object);
    fx.steps(2);
    EXPECT_EQ(fx.engine().routines().liveCount(), 0u);
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefused) {
    object->setActive(false);
    RoutineHandle h = steps->startRoutine(steps->frames(1));
    EXPECT_FALSE(h.running());
    EXPECT_TRUE(fx.device().log().contains("inactive"));
}

TEST_F(Routines, ARoutineStartedOnAnotherComponentBelongsToIt) {
    GameObject* other = fx.engine().createObject("other");
    Steps* host = other->addComponent<Steps>();
    host->startRoutine(steps->frames(10));  // body of `steps`, owned by `host`
    fx.step();
    object->setActive(false);  // the body's own object: the routine stays with host
    fx.step();
    EXPECT_EQ(fx.engine().routines().countFor(host), 1u);
    // The second entry was written while the body's own object was inactive, because host was
    // still active.
    EXPECT_EQ(steps->log.size(), 2u);
    other->setActive(false);
    EXPECT_EQ(fx.engine().routines().countFor(host), 0u);
}

TEST_F(Routines, AnExceptionIsLoggedAndEndsOnlyThatRoutine) {
    steps->startRoutine(steps->throws());
    steps->startRoutine(steps->frames(3));
    fx.steps(3);
    // The body of frames(3) logs in all three steps although the other routine threw in the first.
    EXPECT_EQ(steps->log.size(), 3u);
    EXPECT_TRUE(fx.device().log().contains("routine failed"));
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Exception), 1u);
}

}  // namespace
