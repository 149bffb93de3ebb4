// The movement joystick on the authored HUD: where a touch may start it, the unit axis and
// its dead zone, sprinting on the run button and the run lock.

#include <glm/geometric.hpp>

#include "game/ui/PlayerCanvas.h"
#include "tests/game/player/MovementJoystick_scene.h"

namespace controls_test {
namespace {

struct Joystick : ControlsScene {
    void SetUp() override { load(); }
    glm::vec2 axis() { return MobileInput::moveAxis; }
    glm::vec2 knob() {
        return find("Hud/Joystick/Knob")->getComponent<plat::ui::RectTransform>()->position();
    }
    static bool near(glm::vec2 a, glm::vec2 b) { return glm::distance(a, b) < 1e-3f; }
    bool shown(const char* path) { return find(path) != nullptr; }
    bool imageOn(const char* path) {
        return find(path)->getComponent<plat::ui::Image>()->enabled();
    }
};

TEST_F(Joystick, MadeWithTheRunButtonHiddenAndTheRangeFromItsHeight) {
    EXPECT_FALSE(shown("Hud/RunButton"));
    EXPECT_FALSE(joystick->unlockedImage->enabled());
    EXPECT_EQ(joystick->startPosition, kBase);
    EXPECT_FLOAT_EQ(joystick->activationRadius, 350.0f - 1080.0f / 9.0f);
    EXPECT_EQ(axis(), glm::vec2(0.0f));
}

TEST_F(Joystick, WhereATouchMayStartIt) {
    struct Case {
        const char* name;
        glm::vec2 at;
        bool starts;
    };
    const Case cases[] = {
        {"on the base", kBase, true},
        {"at the edge of the radius", kBase + glm::vec2(230, 0), true},
        {"just beyond it", kBase + glm::vec2(230.5f, 0), false},
        {"on the reload button inside the radius", {420, 330}, false},
        {"inside the chat box", {250, 80}, false},
        {"on the chat box's border", {250, 110}, true},
        {"on the right half", {1200, 250}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        down(0, c.at);
        EXPECT_EQ(joystick->isTracking, c.starts);
        EXPECT_EQ(shown("Hud/RunButton"), c.starts);
        up(0);
        fx.step();
        EXPECT_FALSE(joystick->isTracking);
    }
    EXPECT_TRUE(MobileInput::reloadInput.get());  // the button took its touch
}

TEST_F(Joystick, TheAxisIsAUnitVectorBeyondTheDeadZoneAndZeroInside) {
    struct Case {
        glm::vec2 offset;
        glm::vec2 axis;
    };
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {{10, 0}, {0, 0}},  // exactly the dead zone
        {{0, -10}, {0, 0}},
        {{10.01f, 0}, {1, 0}},
        {{7.5f, 7.5f}, {d, d}},  // a short diagonal...
        {{150, 150}, {d, d}},    // ...and a long one: the same speed
        {{-30, 40}, {-0.6f, 0.8f}},
        {{0, 400}, {0, 1}},  // far beyond the base: the knob follows without a limit
    };
    down(0, kBase);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << ", " << c.offset.y);
        move(0, kBase + c.offset);
        EXPECT_NEAR(axis().x, c.axis.x, 1e-6f);
        EXPECT_NEAR(axis().y, c.axis.y, 1e-6f);
        float length = glm::length(axis());
        EXPECT_TRUE(length == 0.0f || std::abs(length - 1.0f) < 1e-6f);
        EXPECT_TRUE(near(knob(), kBase + c.offset));
    }
}

TEST_F(Joystick, LiftingAwayFromTheRunButtonStops) {
    down(0, kBase);
    move(0, kBase + glm::vec2(0, 100));
    EXPECT_EQ(axis(), glm::vec2(0, 1));
    EXPECT_FALSE(MobileInput::sprintInput.get());
    up(0);
    EXPECT_EQ(axis(), glm::vec2(0.0f));
    EXPECT_FALSE(joystick->isTracking);
    EXPECT_FALSE(shown("Hud/RunButton"));
    EXPECT_TRUE(near(knob(), kBase));
}

TEST_F(Joystick, TheFingerOnTheRunButtonSprintsAndLiftingThereLocksRunning) {
    down(0, kBase);
    move(0, kRunButton + glm::vec2(0, -80));  // at the edge of the run button's range
    EXPECT_TRUE(MobileInput::sprintInput.get());
    move(0, kRunButton + glm::vec2(0, -81));
    EXPECT_FALSE(MobileInput::sprintInput.get());
    move(0, kRunButton + glm::vec2(30, 0));
    EXPECT_TRUE(MobileInput::sprintInput.get());
    up(0);
    // Locked: forward at a run from the next frame, the base under the run button, the
    // lock shown.
    EXPECT_TRUE(joystick->runLocked);
    EXPECT_TRUE(joystick->isTracking);
    EXPECT_TRUE(MobileInput::sprintInput.get());
    fx.step();
    EXPECT_EQ(axis(), glm::vec2(0, 1));
    EXPECT_TRUE(near(joystick->rectTransform->position(), glm::vec2(kRunButton.x, kBase.y)));
    EXPECT_TRUE(near(knob(), kRunButton));
    EXPECT_TRUE(imageOn("Hud/RunButton/Locked"));
    EXPECT_FALSE(imageOn("Hud/RunButton/Unlocked"));
    fx.steps(30);
    EXPECT_EQ(axis(), glm::vec2(0, 1));
    EXPECT_TRUE(MobileInput::sprintInput.get());

    // A touch elsewhere (the look area, a button) keeps the lock; a joystick touch ends it.
    down(1, {1200, 500});
    up(1);
    down(2, {420, 330});
    up(2);
    EXPECT_TRUE(joystick->runLocked);
    down(3, kBase + glm::vec2(-100, 0));
    EXPECT_FALSE(joystick->runLocked);
    EXPECT_FALSE(MobileInput::sprintInput.get());
    EXPECT_TRUE(near(joystick->rectTransform->position(), kBase));
    EXPECT_FALSE(imageOn("Hud/RunButton/Locked"));
    EXPECT_TRUE(imageOn("Hud/RunButton/Unlocked"));
    fx.step();
    EXPECT_EQ(axis(), glm::vec2(-1, 0));
}

TEST_F(Joystick, ALiftedFingerPutDownAgainAtOnceIsANewTouch) {
    // Lifted on the run button and down again at once elsewhere with the same finger id:
    // the lift is still seen, so running locks, and the new touch (far from the base)
    // does not drive the joystick.
    down(0, kBase);
    move(0, kRunButton);
    input().touchUp(0);
    input().touchDown(0, {1200, 800});
    fx.step();
    fx.step();
    EXPECT_TRUE(joystick->runLocked);
    EXPECT_EQ(axis(), glm::vec2(0, 1));
}

TEST_F(Joystick, AnOpenScreenStillsTheAxisKeepsTheFingerAndStartsNoNewTouch) {
    down(0, kBase);
    move(0, kBase + glm::vec2(100, 0));
    EXPECT_EQ(axis(), glm::vec2(1, 0));
    PlayerCanvas::uiModeActive = true;
    move(0, kBase + glm::vec2(0, 100));
    EXPECT_EQ(axis(), glm::vec2(0.0f));
    EXPECT_TRUE(joystick->isTracking);
    PlayerCanvas::uiModeActive = false;
    fx.step();
    EXPECT_EQ(axis(), glm::vec2(0, 1));  // the same finger, followed again
    up(0);
    ASSERT_FALSE(joystick->isTracking);

    PlayerCanvas::uiModeActive = true;
    down(1, kBase);
    EXPECT_FALSE(joystick->isTracking);
    EXPECT_FALSE(shown("Hud/RunButton"));
    PlayerCanvas::uiModeActive = false;
    move(1, kBase + glm::vec2(100, 0));  // begun under the screen: never taken
    EXPECT_FALSE(joystick->isTracking);
    EXPECT_EQ(axis(), glm::vec2(0.0f));
}

TEST_F(Joystick, ARunLockKeepsRunningWhileAScreenIsOpen) {
    down(0, kBase);
    move(0, kRunButton);
    up(0);
    ASSERT_TRUE(joystick->runLocked);
    PlayerCanvas::uiModeActive = true;
    fx.steps(20);
    EXPECT_EQ(axis(), glm::vec2(0, 1));
    EXPECT_TRUE(MobileInput::sprintInput.get());
    // Nor does a joystick touch under the screen end the lock.
    down(1, kBase);
    EXPECT_TRUE(joystick->runLocked);
    EXPECT_EQ(axis(), glm::vec2(0, 1));
}

TEST_F(Joystick, IgnoresDisabledInput) {
    MobileInput::inputEnabled = false;
    down(0, kBase);
    move(0, kBase + glm::vec2(100, 0));
    EXPECT_EQ(axis(), glm::vec2(1, 0));
    move(0, kRunButton);
    EXPECT_TRUE(MobileInput::sprintInput.get());  // written directly, not as a press
}

}  // namespace
}  // namespace controls_test
