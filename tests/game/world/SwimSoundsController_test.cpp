// The swimmer's sounds: the loop by walking state and head depth, restarted only when the
// situation changes, and the one-shots of entering, leaving and diving.

#include <gtest/gtest.h>

#include "game/world/SwimSoundsController.h"
#include "tests/game/world/world_test_support.h"
#include "tests/support/harness.h"

namespace {

using Strings = std::vector<std::string>;

// Builds a swimmer whose movement and swim sounds sit on sibling objects, then lets each test
// drive the movement's callbacks by hand. Every test starts with an empty journal.
struct SwimSounds : ::testing::Test {
    test::DeviceFixture fx;
    FirstPersonController* movement = nullptr;
    SwimSoundsController* swim = nullptr;
    plat::media::AudioSource* source = nullptr;

    SwimSounds() {
        world_test::makeSounds(fx.engine());
        // The body's part only its owner keeps: the movement, and the swim sounds beside it.
        // Without a character controller the movement stays put and the test drives it.
        plat::GameObject* body = fx.engine().createObject("Player");
        plat::GameObject* part = fx.engine().createObject("Owned", body);
        movement =
            fx.engine().createObject("Movement", part)->addComponent<FirstPersonController>();
        plat::GameObject* o = fx.engine().createObject("SwimSounds", part);
        source = o->addComponent<plat::media::AudioSource>();
        // With this off and the journal cleared after the first step, whatever a test reads was
        // caused by its own calls.
        source->playOnAwake = false;
        source->setLoop(true);
        swim = o->addComponent<SwimSoundsController>();
        fx.step();  // start: found the movement, subscribed
        source->clearJournal();
    }
    // The static flag is set before the callback, so a handler that reads it already sees the new
    // state. It belongs to the class, not to this fixture's movement object.
    void body(bool in) {
        FirstPersonController::swimming = in;
        movement->OnBodyUnderwater(in);
    }
    void head(bool under) { movement->OnHeadUnderwater(under); }
    std::string loop() const { return source->clip() ? source->clip()->name : "none"; }
    // Reading also empties the journal, so each expectation covers only what happened since the
    // previous take.
    Strings take() {
        Strings r = world_test::records(*source);
        source->clearJournal();
        return r;
    }
};

TEST_F(SwimSounds, TheLoopFollowsWalkingStateAndHeadDepth) {
    // Nothing in the fixture assigns this field; the component has to find the movement on the
    // sibling object by itself.
    EXPECT_EQ(swim->firstPersonController.get(), movement);
    body(true);
    // Both records appear without a step, so they are made inside the callback, the loop first and
    // the one-shot after it.
    EXPECT_EQ(take(), (Strings{"play swim_idle", "oneshot swim_start"}));
    struct Case {
        WalkingState state;
        bool under;
        const char* clip;
    };
    // Each row changes one input from the row before, either the walking state or the depth, so a
    // wrong clip points at that change. The order of the rows therefore matters.
    const Case cases[] = {
        {WalkingState::walking, false, "swim_slow_above"},
        {WalkingState::running, false, "swim_fast_above"},
        {WalkingState::running, true, "swim_fast_under"},
        {WalkingState::walking, true, "swim_slow_under"},
        {WalkingState::standing, true, "swim_idle"},
    };
    for (const Case& c : cases) {
        movement->walkingState = c.state;
        // The callback is sent only when the depth differs, which leaves the other rows to test
        // the walking state alone.
        if (c.under != swim->headUnderwater) head(c.under);
        // The walking state is a plain field written without any callback, so the new loop is
        // picked only once a frame has run.
        fx.step();
        EXPECT_EQ(loop(), c.clip) << static_cast<int>(c.state) << c.under;
        EXPECT_TRUE(source->isPlaying());
    }
}

TEST_F(SwimSounds, SprintingWhileDivingSwitchesTheLoopOnceAndItDoesNotRestart) {
    body(true);
    movement->walkingState = WalkingState::walking;
    head(true);
    fx.step();
    EXPECT_EQ(loop(), "swim_slow_under");
    take();
    movement->walkingState = WalkingState::running;
    fx.step();
    // The exact list matters: a sprint under water swaps the loop with a single play, without a
    // stop or a second diving one-shot.
    EXPECT_EQ(take(), (Strings{"play swim_fast_under"}));
    fx.steps(30);  // the same state: nothing restarts
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(SwimSounds, DivingAndLeavingPlayTheirOneShotsAndLeavingStopsTheLoop) {
    body(true);
    take();
    head(true);
    // A change of depth plays the loop again even where the clip stays the same, as swim_idle does
    // here above and below the surface.
    EXPECT_EQ(take(), (Strings{"play swim_idle", "oneshot swim_goUnder"}));
    head(false);
    EXPECT_EQ(take(), (Strings{"play swim_idle"}));  // surfacing has no one-shot
    body(false);
    EXPECT_EQ(take(), (Strings{"stop", "oneshot swim_stop"}));
    // On land the walking state changes nothing.
    movement->walkingState = WalkingState::running;
    fx.steps(3);
    EXPECT_TRUE(take().empty());
}

TEST(SwimSoundsAlone, WithoutAMovementControllerItDoesNothing) {
    test::DeviceFixture fx;
    world_test::makeSounds(fx.engine());
    plat::GameObject* o = fx.engine().createObject("SwimSounds");
    auto* source = o->addComponent<plat::media::AudioSource>();
    o->addComponent<SwimSoundsController>();
    // Swimming is switched on so that the silence is explained by the missing movement controller
    // and not by being on land.
    FirstPersonController::swimming = true;
    fx.steps(3);
    EXPECT_TRUE(world_test::records(*source).empty());
    EXPECT_TRUE(fx.device().log().contains("firstPersonController: variable not assigned!"));
}

}  // namespace
