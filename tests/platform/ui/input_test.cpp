/*
 * Feeds raw touch, key and screen events into the input and checks what a frame sees of them.
 * Touch and key events wait until fx.step(), which turns them into phases and down or up flags
 * that last one frame; a screen size applies at once.
 */
#include "tests/platform/ui/ui_fixture.h"

using namespace plat::ui;

namespace {

struct InputTest : test::UiFixture {
    // Keeps the order of touches(), in which a finger that began earlier comes first.
    std::vector<TouchPhase> phases() {
        std::vector<TouchPhase> out;
        for (const Touch& t : input().touches())
            out.push_back(t.phase);
        return out;
    }
    using P = std::vector<TouchPhase>;
};

TEST_F(InputTest, TouchPhasesFrameByFrame) {
    input().touchDown(3, {100, 100});
    EXPECT_EQ(input().touchCount(), 0);  // seen from the next frame
    fx.step();
    EXPECT_EQ(phases(), (P{TouchPhase::Began}));
    EXPECT_EQ(input().touches()[0].fingerId, 3);
    fx.step();
    EXPECT_EQ(phases(), (P{TouchPhase::Stationary}));

    input().touchMove(3, {110, 95});
    input().touchDown(4, {1500, 500});
    fx.step();
    EXPECT_EQ(phases(), (P{TouchPhase::Moved, TouchPhase::Began}));
    // (110, 95) minus (100, 100) gives (10, -5).
    EXPECT_EQ(input().findTouch(3)->deltaPosition, glm::vec2(10, -5));
    EXPECT_EQ(input().mousePosition(), glm::vec2(110, 95));  // the pointer is the first finger

    input().touchUp(3);
    fx.step();
    // An ended touch stays listed for one frame, so finger 4 is still second here.
    EXPECT_EQ(phases(), (P{TouchPhase::Ended, TouchPhase::Stationary}));
    EXPECT_TRUE(input().getMouseButtonUp(0));
    fx.step();
    EXPECT_EQ(phases(), (P{TouchPhase::Stationary}));
    // Finger 4 is still down, but it does not take over the button from the first finger.
    EXPECT_FALSE(input().getMouseButton(0));

    // A tap between two frames is still seen beginning, then ending; a quick second tap
    // at the same place counts twice.
    input().touchUp(4);
    input().touchDown(5, {600, 600});
    input().touchUp(5);
    fx.step();
    // Finger 5 went down and up before this step; its end is held back a frame so that its
    // beginning can be seen.
    EXPECT_EQ(phases(), (P{TouchPhase::Ended, TouchPhase::Began}));
    fx.step();
    EXPECT_EQ(phases(), (P{TouchPhase::Ended}));
    input().touchDown(5, {605, 600});
    fx.step();
    // It came down 5 pixels from the last tap, near enough to count as the second.
    EXPECT_EQ(input().findTouch(5)->tapCount, 2);
    input().touchCancel(5);
    fx.step();
    EXPECT_EQ(phases(), (P{TouchPhase::Canceled}));
    fx.step();
    EXPECT_EQ(input().touchCount(), 0);
}

TEST_F(InputTest, KeysAndScreen) {
    input().keyDown(KeyCode::Return);
    input().keyUp(KeyCode::Return);  // pressed and released between frames
    fx.step();
    // Both events arrived before one step, so the release is reported a frame later.
    EXPECT_TRUE(input().getKeyDown(KeyCode::Return));
    EXPECT_TRUE(input().getKey(KeyCode::Return));
    fx.step();
    EXPECT_FALSE(input().getKeyDown(KeyCode::Return));
    EXPECT_TRUE(input().getKeyUp(KeyCode::Return));
    EXPECT_FALSE(input().getKey(KeyCode::Return));
    fx.step();
    EXPECT_FALSE(input().getKeyUp(KeyCode::Return));

    input().keyDown(KeyCode::T);
    fx.steps(3);
    EXPECT_TRUE(input().getKey(KeyCode::T));
    // The down flag belonged to the first of the three frames.
    EXPECT_FALSE(input().getKeyDown(KeyCode::T));

    EXPECT_EQ(input().screenWidth(), 1920);
    EXPECT_EQ(input().screenHeight(), 1080);
    input().setScreenSize(1080, 2340);
    input().setScreenSize(0, -1);  // refused
    // The refused call leaves the earlier size whole.
    EXPECT_EQ(input().screenSize(), glm::vec2(1080, 2340));
}

}  // namespace
