// The look area on the authored HUD: the right-half rule and the look delta.

#include "game/ui/PlayerCanvas.h"
#include "tests/game/player/MovementJoystick_scene.h"

namespace controls_test {
namespace {

struct Look : ControlsScene {
    void SetUp() override { load(); }
    glm::vec2 delta() { return MobileInput::lookDelta; }
};

TEST_F(Look, OnlyTouchesBeginningStrictlyInsideTheRightHalf) {
    EXPECT_EQ(look->areaMinX, 960.0f);
    EXPECT_EQ(look->areaMaxX, 1920.0f);
    struct Case {
        float x;
        bool tracked;
    };
    const Case cases[] = {{959, false}, {960, false},  {960.5f, true},
                          {1919, true}, {1920, false}, {100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        down(0, {c.x, 540});
        EXPECT_EQ(look->isTracking, c.tracked);
        EXPECT_EQ(look->fingerId, c.tracked ? 0 : -1);
        up(0);
        EXPECT_FALSE(look->isTracking);
    }
}

TEST_F(Look, TheDeltaIsTheFingersMovementTimesTenWithYNegated) {
    down(1, {1200, 500});
    EXPECT_EQ(delta(), glm::vec2(0.0f));  // not written on the first frame
    move(1, {1205, 503});
    EXPECT_EQ(delta(), glm::vec2(50, -30));
    fx.step();  // a still finger
    EXPECT_EQ(delta(), glm::vec2(0.0f));
    move(1, {1190, 490});
    EXPECT_EQ(delta(), glm::vec2(-150, 130));
    // Leaving the half ends the look, and the finger does not take it back.
    move(1, {900, 490});
    EXPECT_EQ(delta(), glm::vec2(0.0f));
    EXPECT_FALSE(look->isTracking);
    move(1, {1300, 490});
    EXPECT_EQ(delta(), glm::vec2(0.0f));
    EXPECT_FALSE(look->isTracking);
}

TEST_F(Look, LiftingStopsTheLookAtOnce) {
    down(0, {1200, 500});
    move(0, {1210, 500});
    EXPECT_EQ(delta(), glm::vec2(100, 0));
    up(0);
    EXPECT_EQ(delta(), glm::vec2(0.0f));
    EXPECT_FALSE(look->isTracking);
}

TEST_F(Look, AButtonOnTheRightHalfStillDrivesTheLookAlongsideTheJoystick) {
    MobileInput::inputEnabled = false;  // typing does not stop the look either
    down(0, kBase);                     // the joystick's finger first
    down(1, {1750, 200});               // on the jump button
    EXPECT_EQ(look->fingerId, 1);
    EXPECT_FALSE(MobileInput::jumpInput.get());  // a press while typing is dropped
    move(1, {1760, 200});
    EXPECT_EQ(delta(), glm::vec2(100, 0));
    EXPECT_TRUE(joystick->isTracking);
}

TEST_F(Look, AnOpenScreenStillsTheLookKeepsTheFingerAndTakesNoNewOne) {
    down(0, {1200, 500});
    move(0, {1210, 500});
    EXPECT_EQ(delta(), glm::vec2(100, 0));
    PlayerCanvas::uiModeActive = true;
    move(0, {1220, 500});
    EXPECT_EQ(delta(), glm::vec2(0.0f));
    EXPECT_TRUE(look->isTracking);
    PlayerCanvas::uiModeActive = false;
    move(0, {1225, 500});
    EXPECT_EQ(delta(), glm::vec2(50, 0));
    up(0);

    PlayerCanvas::uiModeActive = true;
    down(1, {1300, 500});
    EXPECT_FALSE(look->isTracking);
    PlayerCanvas::uiModeActive = false;
    move(1, {1310, 500});  // begun under the screen: never taken
    EXPECT_FALSE(look->isTracking);
    EXPECT_EQ(delta(), glm::vec2(0.0f));
}

TEST_F(Look, TheHalfIsMeasuredWhenTheAreaIsMade) {
    input().setScreenSize(1000, 500);
    down(0, {1200, 400});
    EXPECT_TRUE(look->isTracking);
}

}  // namespace
}  // namespace controls_test
