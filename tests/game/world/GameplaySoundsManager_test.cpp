// The map's sound library: one-shots over what its own source plays, and the notification
// line's sound played through it.

#include <gtest/gtest.h>

#include "tests/game/ui/hud_test_support.h"
#include "tests/game/world/world_test_support.h"
#include "tests/support/harness.h"

namespace {

using Strings = std::vector<std::string>;

// The journal keeps the order of calls, so the expected list proves both that the loop was started
// once and that each non-null clip was laid over it.
TEST(GameplaySoundsManager, PlaysOneShotsOverItsLoopAndNothingForNoClip) {
    test::DeviceFixture fx;
    GameplaySoundsManager* sounds = world_test::makeSounds(fx.engine());
    EXPECT_EQ(GameplaySoundsManager::instance.get().get(), sounds);
    plat::media::AudioSource& source = *sounds->audioSource;
    source.setClip(plat::media::makeClip("ambience", 10.0f));
    source.setLoop(true);
    source.play();
    sounds->PlayUniversal(sounds->craftSound);
    // Three calls must leave only two one-shot records: the null clip is dropped before it reaches
    // the source, which is why the log is also checked for "no clip".
    sounds->PlayUniversal(nullptr);
    sounds->PlayUniversal(sounds->craftSound);  // overlaps the first
    EXPECT_EQ(world_test::records(source),
              (Strings{"play ambience", "oneshot craftSound", "oneshot craftSound"}));
    // A one-shot must not take over the source's own clip, or the loop would be lost after the
    // first effect.
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.clip()->name, "ambience");
    EXPECT_FALSE(fx.device().log().contains("no clip"));
}

TEST(GameplaySoundsManager, WithoutItsSourceItLogsAndPlaysNothing) {
    test::DeviceFixture fx;
    // Adding the component directly leaves audioSource unset. The clip passed next is a real one,
    // so the logged message can only come from the missing source.
    auto* sounds = fx.engine().createObject("Bare")->addComponent<GameplaySoundsManager>();
    sounds->PlayUniversal(plat::media::makeClip("craftSound", 1.0f));
    EXPECT_TRUE(fx.device().log().contains("audioSource: variable not assigned!"));
}

TEST(GameplaySoundsManager, EachNotificationPlaysItsSoundOnce) {
    test::DeviceFixture fx;
    ASSERT_NE(test::makeHud(fx.device()), nullptr);
    GameplaySoundsManager* sounds = world_test::makeSounds(fx.engine());
    fx.step();
    PlayerNotifications* notes = PlayerNotifications::instance.get().get();
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(notes->notificationSound, nullptr);
    // No frame runs between these calls and the check, so the sound has to be played inside
    // AddNotification itself.
    notes->AddNotification("You are starving!");
    notes->AddNotification("You are dehydrated!");
    EXPECT_EQ(world_test::records(*sounds->audioSource),
              (Strings{"oneshot Notification", "oneshot Notification"}));
}

}  // namespace
