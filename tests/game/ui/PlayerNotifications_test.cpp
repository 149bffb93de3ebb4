// The notification line: the last text wins at once and the animation restarts each time.

#include <gtest/gtest.h>

#include "tests/game/ui/hud_test_support.h"
#include "tests/support/harness.h"

namespace {

// Counts the starts of "Show" in the animator's journal, because currentState() reads the same
// after one start or several.
size_t showPlays(const plat::media::Animator& anim) {
    size_t n = 0;
    for (auto& r : anim.journal().entries()) {
        if (r.kind == plat::media::AnimatorRecord::Kind::Play && r.name == "Show") ++n;
    }
    return n;
}

TEST(PlayerNotifications, TheSecondMessageOfAFrameReplacesTheFirstAndRestartsTheAnimation) {
    test::DeviceFixture fx;
    ASSERT_NE(test::makeHud(fx.device()), nullptr);
    fx.step();
    PlayerNotifications* notes = PlayerNotifications::instance.get().get();
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(notes->notificationSound, nullptr);
    plat::media::Animator& anim = *notes->notificationAnim;
    EXPECT_EQ(anim.currentState(), "Hidden");

    notes->AddNotification("You are starving!");
    notes->AddNotification("You are dehydrated!");
    EXPECT_EQ(notes->notificationText->text, "You are dehydrated!");
    EXPECT_EQ(showPlays(anim), 2u);
    EXPECT_EQ(anim.currentState(), "Show");

    fx.steps(60);  // halfway through the message
    // No frame runs between this call and the check of normalizedTime(), so the rewind to 0 has to
    // happen inside AddNotification itself.
    notes->AddNotification("You are starving!");
    EXPECT_NEAR(anim.normalizedTime(), 0.0f, 1e-6f);
    // The restarted animation gets four more batches of 60 steps, enough to run out and return to
    // Hidden without another call.
    fx.steps(4 * 60);
    EXPECT_EQ(anim.currentState(), "Hidden");
}

}  // namespace
