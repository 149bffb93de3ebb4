/*
 * Checks which interface objects lie under a screen point and what taps, drags and direct event
 * calls do to them. The hit tests build a few canvases and compare the names under a point,
 * topmost first. The later tests send touches through input() and step the frames, or call
 * events() directly, and count what the listeners receive. Child rectangles are given relative to
 * the lower-left corner of their parent, so screen positions are sums along the hierarchy.
 */
#include "platform/ui/button.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_mask_2d.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "tests/platform/ui/ui_fixture.h"

using namespace plat::ui;
using Names = std::vector<std::string>;

namespace {

struct RayTest : test::UiFixture {
    // Steps after the press and again after the release, so the press has been handled before the
    // finger lifts and the effects are visible on return.
    void tap(glm::vec2 at) {
        input().touchDown(0, at);
        fx.step();
        input().touchUp(0);
        fx.step();
    }
};

TEST_F(RayTest, TopmostFirstWithoutInactiveObjectsOrDisabledCanvases) {
    plat::GameObject* hud = canvas("Hud");
    image("Panel", hud, {0, 0}, {1920, 1080});
    plat::GameObject* button = image("Button", hud, {100, 100}, {300, 200});
    rect("Label", button, {0, 0}, {200, 100})->addComponent<Text>();
    // This and the two images after it cover the tested point (160, 160) and are drawn above the
    // button; each is left out for a different reason.
    image("Hidden", hud, {0, 0}, {500, 500})->setActive(false);
    image("Decor", hud, {0, 0}, {500, 500})->getComponent<Image>()->raycastTarget = false;
    image("Dimmed", hud, {0, 0}, {500, 500})->getComponent<Image>()->setEnabled(false);
    plat::GameObject* popup = canvas("Popup", 5);
    image("Dialog", popup, {150, 150}, {600, 600});
    plat::GameObject* off = canvas("Off", 10);
    image("Ghost", off, {0, 0}, {1920, 1080});
    // Off has the highest sort order, so Ghost would head the first lists if its canvas were
    // enabled.
    off->getComponent<Canvas>()->setEnabled(false);

    // Dialog leads because its canvas has order 5. Within Hud, children come before their parents:
    // Label covers 100..300 by 100..200 on the screen.
    EXPECT_EQ(hitNames({160, 160}), (Names{"Dialog", "Label", "Button", "Panel"}));
    // (120, 120) lies outside Dialog, which starts at 150.
    EXPECT_EQ(hitNames({120, 120}), (Names{"Label", "Button", "Panel"}));
    EXPECT_EQ(hitNames({1000, 1000}), (Names{"Panel"}));

    popup->getComponent<Canvas>()->setEnabled(false);
    EXPECT_EQ(hitNames({160, 160}), (Names{"Label", "Button", "Panel"}));
    button->setActive(false);
    // Label goes with its inactive parent.
    EXPECT_EQ(hitNames({160, 160}), (Names{"Panel"}));
    off->getComponent<Canvas>()->setEnabled(true);
    // Popup is still disabled, so Ghost is followed directly by Panel.
    EXPECT_EQ(hitNames({160, 160}), (Names{"Ghost", "Panel"}));
    hud->setActive(false);
    EXPECT_EQ(hitNames({160, 160}), (Names{"Ghost"}));

    // Equal sort orders: the later canvas is drawn on top.
    plat::GameObject* later = canvas("Later", 10);
    image("Cover", later, {0, 0}, {300, 300});
    EXPECT_EQ(hitNames({160, 160}), (Names{"Cover", "Ghost"}));
}

TEST_F(RayTest, MasksClipAndLaterSiblingsCoverEarlierOnes) {
    plat::GameObject* root = canvas("Canvas");
    plat::GameObject* viewport = rect("Viewport", root, {0, 0}, {400, 300});
    viewport->addComponent<RectMask2D>();
    // Content spans -500..-200 and lies wholly below the viewport, yet its child can be hit: the
    // mask clips by the viewport's rectangle, not by Content's.
    plat::GameObject* content = rect("Content", viewport, {0, -500}, {400, 300});
    image("Visible", content, {0, 600}, {400, 700});      // 100..200 on the screen
    image("Scrolled away", content, {0, 0}, {400, 100});  // -500..-400, below the mask
    image("First", root, {1000, 0}, {1200, 200});
    image("Second", root, {1100, 0}, {1300, 200});

    EXPECT_EQ(hitNames({200, 150}), (Names{"Visible"}));
    // The point is inside "Scrolled away" but outside the mask.
    EXPECT_TRUE(hitNames({200, -450}).empty());
    // The two images overlap from x = 1100 to 1200.
    EXPECT_EQ(hitNames({1150, 100}), (Names{"Second", "First"}));
}

TEST_F(RayTest, TouchesClickTheButtonUnderTheirLabelAndDragsCancelTheClick) {
    plat::GameObject* root = canvas("Canvas");
    plat::GameObject* view = image("View", root, {0, 0}, {400, 400});
    auto* scroll = view->addComponent<ScrollRect>();
    plat::GameObject* content = rect("Content", view, {0, -600}, {400, 400});
    scroll->content = content->getComponent<RectTransform>();
    scroll->horizontal = false;
    // On the screen this is y 100..200, since 700 - 600 = 100.
    plat::GameObject* item = image("Item", content, {50, 700}, {350, 800});
    // The label is hit first but has no click handler, so the click has to climb to the Button on
    // its parent.
    rect("Label", item, {0, 0}, {300, 100})->addComponent<Text>();
    int clicks = 0;
    item->addComponent<Button>()->onClick.addListener([&] { ++clicks; });

    tap({200, 150});  // on the label, inside the item
    EXPECT_EQ(clicks, 1);

    // Moving the finger past the drag threshold scrolls instead of clicking.
    float before = scroll->verticalNormalizedPosition();
    input().touchDown(1, {200, 150});
    fx.step();
    // 50 pixels up, still over the item at its edge, so it is the drag and not a miss that cancels
    // the click.
    input().touchMove(1, {200, 200});
    fx.step();
    input().touchUp(1);
    fx.step();
    EXPECT_EQ(clicks, 1);
    EXPECT_LT(scroll->verticalNormalizedPosition(), before);
    // The content follows the finger by the full distance, -600 + 50, with nothing held back for
    // the threshold.
    EXPECT_FLOAT_EQ(content->getComponent<RectTransform>()->anchoredPosition.y, -550.0f);
}

TEST_F(RayTest, HeldControlsAndSelection) {
    plat::GameObject* root = canvas("Canvas");
    plat::GameObject* fire = image("Fire", root, {1700, 100}, {1800, 200});
    auto* trigger = fire->addComponent<EventTrigger>();
    std::vector<std::string> seen;
    trigger->pointerDown.addListener([&] { seen.push_back("down"); });
    trigger->pointerUp.addListener([&] { seen.push_back("up"); });
    plat::GameObject* chat = image("Chat", root, {0, 900}, {600, 950});
    auto* field = chat->addComponent<InputField>();
    field->onEndEdit.addListener([&](const std::string& t) { seen.push_back("end:" + t); });

    EXPECT_TRUE(events().pointerDown(*fire));
    // A refused press raises no event, so seen holds a single "down".
    EXPECT_FALSE(events().pointerDown(*fire));  // already held
    EXPECT_TRUE(events().pointerUp(*fire));
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up"}));

    // A touch on the field focuses it; a touch elsewhere ends the edit.
    seen.clear();
    tap({300, 920});
    EXPECT_TRUE(field->isFocused());
    field->typeText("hi");
    // Nothing lies at this point; a tap on empty screen is enough to take the focus away.
    tap({1000, 500});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(seen, (std::vector<std::string>{"end:hi"}));

    // The driver types by replacing the text and ends the edit.
    seen.clear();
    // type() needs no tap before it, and "hello" replaces the earlier "hi" instead of being added
    // to it.
    EXPECT_TRUE(events().type(*chat, "hello"));
    EXPECT_EQ(field->text(), "hello");
    EXPECT_EQ(seen, (std::vector<std::string>{"end:hello"}));
    // Fire has no input field, so there is nothing to type into.
    EXPECT_FALSE(events().type(*fire, "x"));
}

}  // namespace
