/*
 * Drives an audio source on a simulated device in steps of a tenth of a second and checks when it
 * reports that it is playing. Nothing is heard: the tests rely on the playing state, the journal
 * and list of what was started, and the device's warning count. The fixture gives each test a
 * fresh source and a one-second clip, so expected end times follow from the clip length, the pitch
 * and the steps run.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/media/audio_low_pass_filter.h"
#include "platform/media/audio_source.h"
#include "tests/support/harness.h"

using namespace plat::media;

namespace {

struct AudioTest : ::testing::Test {
    test::DeviceFixture fx;
    AudioSource* source = nullptr;
    AudioClipPtr second = makeClip("second", 1.0f);

    void SetUp() override {
        source = fx.engine().createObject("Speaker")->addComponent<AudioSource>();
    }
    // Steps in tenths of a second.
    void run(int tenths) { fx.steps(tenths, 0.1f); }
};

TEST_F(AudioTest, PlayingLastsTheClipLengthOverThePitchInUnscaledTime) {
    struct Case {
        float pitch;
        bool loop;
        int stillPlayingAt;  // tenths of a second
        int stoppedBy;       // -1: never (a loop)
    };
    // The clip lasts 1.0 s divided by the pitch: at pitch 2 that is 0.5 s, so it must still play
    // at 4 tenths and be over by 6. The tenth left on each side keeps float rounding at the exact
    // end from deciding the result. The loop is sampled at 5 s, five times the clip's length.
    for (Case c : {Case{1.0f, false, 9, 11}, Case{2.0f, false, 4, 6}, Case{0.5f, false, 19, 21},
                   Case{1.0f, true, 50, -1}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " loop " << c.loop);
        source->setClip(second);
        source->setPitch(c.pitch);
        source->setLoop(c.loop);
        source->play();
        EXPECT_TRUE(source->isPlaying());
        run(c.stillPlayingAt);
        EXPECT_TRUE(source->isPlaying());
        if (c.stoppedBy >= 0) {
            run(c.stoppedBy - c.stillPlayingAt);
            EXPECT_FALSE(source->isPlaying());
        }
        source->stop();
        EXPECT_FALSE(source->isPlaying());
    }

    // The time scale does not slow sound.
    plat::Time::setTimeScale(0.0f);
    source->setPitch(1.0f);
    // The last case left looping on, and a looping source would never end by itself.
    source->setLoop(false);
    source->play();
    run(11);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapAndCountAsPlaying) {
    source->setClip(second);
    source->play();
    run(5);
    source->playOneShot(makeClip("click", 2.0f), 0.5f);
    run(6);  // the clip is over, the one-shot is not
    EXPECT_TRUE(source->isPlaying());
    // The one-shot began at 0.5 s and lasts 2 s, so it ends at 2.5 s; this run reaches 2.6 s.
    run(15);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->played(), (std::vector<std::string>{"second", "click"}));
    // Entry 0 is the play call, entry 1 the one-shot with the volume passed to it.
    EXPECT_FLOAT_EQ(source->journal().entries()[1].volume, 0.5f);

    // Changing the clip stops the old one; stop ends one-shots too.
    source->play();
    source->playOneShot(makeClip("shot", 3.0f));
    source->setClip(makeClip("other", 1.0f));
    EXPECT_TRUE(source->isPlaying());  // the one-shot still sounds
    source->stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, DisabledSourcesDoNotPlayAndVolumeIsClamped) {
    source->setClip(second);
    source->play();
    source->setEnabled(false);  // disabling stops it
    EXPECT_FALSE(source->isPlaying());
    size_t warnings = fx.device().log().count(plat::LogKind::Warning);
    source->play();
    source->playOneShot(second);
    EXPECT_FALSE(source->isPlaying());
    // Each of the two refused calls warns once.
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Warning), warnings + 2);

    for (auto [in, out] : {std::pair{1.475f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}}) {
        source->setVolume(in);
        EXPECT_FLOAT_EQ(source->volume(), out);
    }

    // playOnAwake: enabling plays the clip; the filter is a plain switch beside it.
    auto* filter = source->gameObject().addComponent<AudioLowPassFilter>();
    filter->setCutoffFrequency(500000.0f);
    EXPECT_FLOAT_EQ(filter->cutoffFrequency(), 22000.0f);
    source->setEnabled(true);
    EXPECT_TRUE(source->isPlaying());
    source->gameObject().setActive(false);
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace
