// The sea around the local player: the underwater fog and overlay, the bubbles shown at
// random intervals, the bobbing water and the ripples held on the surface.

#include <gtest/gtest.h>

#include <cmath>

#include "game/world/UnderwaterEffect.h"
#include "game/world/UnderwaterParticles.h"
#include "game/world/WaterMover.h"
#include "game/world/WaterRipples.h"
#include "platform/core/engine.h"
#include "platform/media/render_settings.h"
#include "tests/support/harness.h"

namespace {

// The frame length used for all timing below: 60 steps make one second, so 2 s is 120 steps.
constexpr float kDt = 1.0f / 60.0f;

TEST(UnderwaterEffect, FogAndOverlayFollowTheSwitch) {
    test::DeviceFixture fx;
    plat::GameObject* overlay = fx.engine().createObject("Overlay");
    overlay->setActive(false);
    auto* effect = fx.engine().createObject("Water")->addComponent<UnderwaterEffect>();
    effect->screenOverlay = overlay;
    auto& render = plat::media::RenderSettings::current();
    effect->SetEffect(true);
    EXPECT_TRUE(render.fog);
    EXPECT_TRUE(overlay->activeSelf());
    effect->SetEffect(false);
    EXPECT_FALSE(render.fog);
    EXPECT_FALSE(overlay->activeSelf());

    // Without its overlay the fog still switches.
    effect->screenOverlay = nullptr;
    // The fog was left off by the previous call, so finding it on shows that the missing overlay
    // did not cut this call short.
    effect->SetEffect(true);
    EXPECT_TRUE(render.fog);
    EXPECT_TRUE(fx.device().log().contains("screenOverlay: variable not assigned!"));
}

struct Bubbles : ::testing::Test {
    test::DeviceFixture fx;
    plat::GameObject* root = nullptr;
    UnderwaterParticles* particles = nullptr;

    // The root stays inactive until the children and both bounds are in place, so the component
    // wakes with its final values. A second call points root and particles at a new object and
    // leaves the old one in the scene.
    void make(int children, float minInterval, float maxInterval) {
        root = fx.engine().createObject("Bubbles");
        root->setActive(false);
        for (int i = 0; i < children; ++i)
            fx.engine().createObject("Burst" + std::to_string(i), root);
        particles = root->addComponent<UnderwaterParticles>();
        particles->minInterval = minInterval;
        particles->maxInterval = maxInterval;
        root->setActive(true);
    }
    int shown() const {
        int n = 0;
        for (plat::GameObject* c : root->children())
            n += c->activeSelf() ? 1 : 0;
        return n;
    }
    void hideAll() {
        for (plat::GameObject* c : root->children())
            c->setActive(false);
    }
};

TEST_F(Bubbles, ChildrenStartHiddenAndOneIsShownEveryInterval) {
    make(3, 2.0f, 2.0f);
    EXPECT_EQ(shown(), 0);
    // 119 steps are 1.98 s and two more make 2.02 s. Checking on both sides of 2 s keeps rounding
    // in the summed frame times from deciding the result.
    fx.steps(119, kDt);  // just short of 2 s
    EXPECT_EQ(shown(), 0);
    fx.steps(2, kDt);
    EXPECT_EQ(shown(), 1);
    hideAll();  // the burst ended and hid itself
    // The wait counts again from the showing at about step 120, so the next is due at about 240:
    // this stops at 236 and the six steps after it reach 242.
    fx.steps(115, kDt);
    EXPECT_EQ(shown(), 0);
    fx.steps(6, kDt);
    EXPECT_EQ(shown(), 1);
}

TEST_F(Bubbles, IntervalsStayWithinTheirBoundsAndEveryChildGetsItsTurn) {
    make(4, 0.5f, 1.5f);
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 200; ++i) {
        EXPECT_GE(particles->nextInterval, 0.5f);
        EXPECT_LE(particles->nextInterval, 1.5f);
        // Runs just past the drawn interval: 0.51 s is 30.6 frames, rounded up to 31, plus one
        // spare. The shortest interval is about 30 frames, so a second showing does not fit in the
        // spare one.
        fx.steps(static_cast<int>(std::ceil(particles->nextInterval / kDt)) + 1, kDt);
        for (size_t c = 0; c < 4; ++c)
            seen[c] += root->children()[c]->activeSelf() ? 1 : 0;
        hideAll();
    }
    // An even draw would give each child about 50 of the 200 showings; 20 leaves wide room for
    // chance.
    for (int n : seen)
        EXPECT_GT(n, 20);
}

TEST_F(Bubbles, ReEnablingRestartsTheWaitAndNoChildrenIsHarmless) {
    make(1, 1.0f, 1.0f);
    // 50 frames are 0.83 s, short of the 1 s wait, while 100 frames would be 1.67 s and show the
    // child if the timer had carried on.
    fx.steps(50, kDt);
    root->setActive(false);
    root->setActive(true);
    EXPECT_EQ(particles->timer, 0.0f);
    fx.steps(50, kDt);
    EXPECT_EQ(shown(), 0);  // 50 + 50 frames, but the wait started again

    make(0, 0.1f, 0.1f);
    fx.steps(30, kDt);
    // Half a second has passed, so a timer this low must have been reset on the way even with no
    // child to show.
    EXPECT_LT(particles->timer, 0.2f);
}

TEST(WaterMover, RisesAtOneAndAHalfTimesItsSpeedAndSinksAtItsSpeed) {
    test::DeviceFixture fx;
    plat::GameObject* water = fx.engine().createObject("Water");
    water->setActive(false);  // created once its authored values are in
    water->transform().setPosition({3, -1, 7});
    auto* mover = water->addComponent<WaterMover>();
    mover->strength = 1.0f;
    mover->speed = 1.0f;
    water->setActive(true);
    // This equals the authored height of -1 plus the strength of 1, and the water starts by rising
    // towards it.
    EXPECT_EQ(mover->targetY, 0.0f);

    // The length of each phase, rising or sinking, over a few cycles.
    std::vector<float> phases;
    bool rising = true;
    float phase = 0, lowest = 100, highest = -100;
    float last = water->transform().position().y;
    for (int i = 0; i < 600; ++i) {
        fx.step(kDt);
        glm::vec3 p = water->transform().position();
        EXPECT_EQ(p.x, 3.0f);
        EXPECT_EQ(p.z, 7.0f);
        // A phase ends on the first frame that moves the other way. The time is added after this
        // check, so that frame counts towards the new phase, and an unfinished last phase is never
        // stored.
        if ((p.y > last) != rising) {
            phases.push_back(phase);
            rising = !rising;
            phase = 0;
        }
        phase += kDt;
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
        last = p.y;
    }
    // 2/3 s up, 1 s down.
    ASSERT_GE(phases.size(), 5u);
    // Even entries are rises: one unit at 1.5 per second takes 2/3 s, or 40 frames, against 60
    // frames to sink. The tolerance is three frames.
    for (size_t i = 0; i < phases.size(); ++i)
        EXPECT_NEAR(phases[i], i % 2 == 0 ? 2.0f / 3.0f : 1.0f, 0.05f) << i;
    // One rising frame covers 1.5 / 60 = 0.025, so a turn may miss the exact limit by about that
    // much.
    EXPECT_NEAR(highest, 0.0f, 0.03f);
    EXPECT_NEAR(lowest, -1.0f, 0.03f);
}

TEST(WaterRipples, StayJustAboveTheSeaWhateverTheirParentDoes) {
    test::DeviceFixture fx;
    plat::GameObject* swimmer = fx.engine().createObject("Swimmer");
    plat::GameObject* circles = fx.engine().createObject("Circles", swimmer);
    circles->transform().setLocalPosition({0.5f, 0.2f, 0});
    auto* ripples = circles->addComponent<WaterRipples>();
    ripples->seaLevel = 2.0f;
    // The parent is placed far below, just below and far above the sea at 2. Following it would
    // put the circles at -2.8, 1.7 and 40.2; only x and z may do so.
    for (glm::vec3 at : {glm::vec3(0, -3, 0), glm::vec3(10, 1.5f, -4), glm::vec3(-2, 40, 9)}) {
        swimmer->transform().setPosition(at);
        fx.step(kDt);
        glm::vec3 p = circles->transform().position();
        EXPECT_NEAR(p.y, 2.01f, 1e-5f);
        EXPECT_NEAR(p.x, at.x + 0.5f, 1e-5f);
        EXPECT_NEAR(p.z, at.z, 1e-5f);
    }
}

}  // namespace
