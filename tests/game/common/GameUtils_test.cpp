/*
 * Checks the small static helpers for easing a value, testing a point against a screen rectangle,
 * walking a transform tree, resetting a local transform and cleaning text for display. The easing
 * cases are a table whose frame time is written into the device before each call. The tree tests
 * share one fixture with a nested child and an inactive one, and compare the objects a call should
 * change with those it should leave alone. Null arguments and unknown names are expected to change
 * nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/common/GameUtils.h"
#include "game/common/TransformExtensions.h"
#include "platform/core/engine.h"
#include "tests/game/common/common_test_support.h"

namespace {

TEST(GameUtilsTest, SmoothTowardsEasesFarAndSnapsNear) {
    test::DeviceFixture fx;
    struct Case {
        float value, target, speed, frame, expected;
    };
    // The step is the gap times a share of frame x speed, limited to 1, unless the gap is at most
    // 1.2 x speed. With speed 5 the snapping distance is 6. In the first row the share is 0.1 x 5
    // = 0.5, so 10 moves to 5; in the third it would be 5 and is cut to 1.
    const Case cases[] = {
        {10.0f, 0.0f, 5.0f, 0.1f, 5.0f},     // gap 10 > 6: half the gap at 0.1 s x 5
        {-10.0f, 0.0f, 5.0f, 0.1f, -5.0f},   // the same from below
        {10.0f, 0.0f, 5.0f, 1.0f, 0.0f},     // the share is clamped to the whole gap
        {5.5f, 0.0f, 5.0f, 0.1f, 0.0f},      // gap 5.5 <= 6: snaps at once
        {6.0f, 0.0f, 5.0f, 0.001f, 0.0f},    // exactly 1.2 x speed snaps too
        {3.0f, 3.0f, 5.0f, 0.1f, 3.0f},      // already there
        {100.0f, 0.0f, 5.0f, 0.0f, 100.0f},  // no frame time, no move (paused)
    };
    for (const Case& c : cases) {
        // SmoothTowards is not given a frame time; it reads the device's, so this must be set
        // before the call.
        fx.device().time().deltaTime = c.frame;
        // The helper changes its first argument in place, so it works on a copy of the constant
        // case.
        float v = c.value;
        GameUtils::SmoothTowards(v, c.target, c.speed);
        EXPECT_FLOAT_EQ(v, c.expected) << c.value << " towards " << c.target << " at " << c.speed;
    }
}

TEST(GameUtilsTest, IsPointInRectIsStrictlyInsideTheRectangleOnScreen) {
    test::DeviceFixture fx;
    plat::GameObject* o = fx.engine().createObject("ChatBox");
    auto* rect = o->addComponent<plat::ui::RectTransform>();
    // With both anchors at zero, anchoredPosition counts from the screen's origin. The default
    // pivot is the centre, so half the size lies on each side: 100 +/- 20 and 50 +/- 10.
    rect->anchorMin = rect->anchorMax = glm::vec2(0.0f);
    rect->anchoredPosition = glm::vec2(100.0f, 50.0f);
    rect->sizeDelta = glm::vec2(40.0f, 20.0f);  // x 80..120, y 40..60
    struct Case {
        glm::vec2 point;
        bool inside;
    };
    // A point on an edge or a corner counts as outside; a hundredth inside the edge is enough to
    // be in.
    const Case cases[] = {
        {{100, 50}, true},  {{80.01f, 40.01f}, true}, {{119.99f, 59.99f}, true}, {{80, 50}, false},
        {{120, 50}, false}, {{100, 40}, false},       {{100, 60}, false},        {{80, 40}, false},
        {{79, 50}, false},  {{100, 61}, false},       {{-100, -50}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameUtils::IsPointInRect(c.point, rect), c.inside)
            << c.point.x << ", " << c.point.y;
    }
    EXPECT_FALSE(GameUtils::IsPointInRect({100, 50}, nullptr));

    // The rectangle as it stands on the screen, whatever its pivot.
    rect->pivot = glm::vec2(0.0f);  // now x 100..140, y 50..70
    // Both results turn round with the pivot: (130, 65) lay outside the centred rectangle and is
    // now inside, while (90, 45) was inside and is now out.
    EXPECT_TRUE(GameUtils::IsPointInRect({130, 65}, rect));
    EXPECT_FALSE(GameUtils::IsPointInRect({90, 45}, rect));
}

// root
// |- a
// |  |- a1
// |- b
class TreeTest : public ::testing::Test {
  protected:
    TreeTest() {
        root = fx.engine().createObject("root");
        a = fx.engine().createObject("a", root);
        a1 = fx.engine().createObject("a1", a);
        b = fx.engine().createObject("b", root);
        b->setActive(false);  // inactive objects are walked too
    }
    // The order is root, a, a1, b, which is how the four-number lists in the tests are to be read.
    std::vector<int> layers() const { return {root->layer(), a->layer(), a1->layer(), b->layer()}; }
    CommonFixture fx;
    plat::GameObject *root, *a, *a1, *b;
};

TEST_F(TreeTest, RecursiveSettersReachTheWholeSubtreeAndNothingAbove) {
    GameUtils::SetLayerRecursively(&root->transform(), "Item");
    // In the fixture's layer table "Item" is 9 and "PlayerWear" is 8, so the names resolve only
    // because the fixture data is loaded.
    EXPECT_EQ(layers(), (std::vector<int>{9, 9, 9, 9}));
    // Starting at a changes a and a1; the parent and the sibling b keep the 9 from the call
    // before.
    GameUtils::SetLayerRecursively(&a->transform(), "PlayerWear");
    EXPECT_EQ(layers(), (std::vector<int>{9, 8, 8, 9}));

    GameUtils::SetTagRecursively(&a->transform(), "Player");
    EXPECT_EQ(root->tag(), "Untagged");
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_EQ(a1->tag(), "Player");
    EXPECT_EQ(b->tag(), "Untagged");

    GameUtils::SetStaticRecursively(&root->transform(), true);
    // Clearing the flag on b after setting it from the root shows that the value is passed down as
    // given and that the other branch is not touched.
    GameUtils::SetStaticRecursively(&b->transform(), false);
    EXPECT_TRUE(root->isStatic() && a->isStatic() && a1->isStatic());
    EXPECT_FALSE(b->isStatic());
}

TEST_F(TreeTest, MissingTransformAndUnknownLayerChangeNothing) {
    GameUtils::SetLayerRecursively(nullptr, "Item");
    GameUtils::SetTagRecursively(nullptr, "Player");
    GameUtils::SetStaticRecursively(nullptr, true);
    GameUtils::DestroyChildren(nullptr);
    // An unknown name is logged with the object it was meant for, and the layers stay at their
    // initial 0.
    GameUtils::SetLayerRecursively(&root->transform(), "NoSuchLayer");
    EXPECT_EQ(layers(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(fx.device().log().contains("unknown layer 'NoSuchLayer' for root"));
}

TEST_F(TreeTest, DestroyChildrenTakesEverySubtreeAndKeepsTheParent) {
    // The references read as false once their objects are gone, so the checks after the step need
    // not touch the raw pointers a, a1 and b.
    plat::Ref<plat::GameObject> refA(a), refA1(a1), refB(b);
    GameUtils::DestroyChildren(&root->transform());
    fx.step();
    EXPECT_FALSE(refA || refA1 || refB);
    ASSERT_NE(fx.engine().find("root"), nullptr);
    EXPECT_TRUE(root->children().empty());
}

TEST(TransformExtensionsTest, ResetLocalClearsPositionRotationAndScale) {
    test::DeviceFixture fx;
    plat::GameObject* parent = fx.engine().createObject("body");
    // The parent is moved and turned so that a reset in world space would give a different result:
    // clearing the local values must leave the model exactly at the parent's (5, 6, 7).
    parent->transform().setPosition({5, 6, 7});
    parent->transform().setEulerAngles({0, 45, 0});
    plat::GameObject* model = fx.engine().createObject("model", parent);
    model->transform().setLocalPosition({1, 2, 3});
    model->transform().setLocalEulerAngles({80, 10, 30});
    model->transform().setLocalScale({2, 0.5f, 3});
    TransformExtensions::ResetLocal(model->transform());
    EXPECT_EQ(model->transform().localPosition(), glm::vec3(0));
    EXPECT_EQ(model->transform().localScale(), glm::vec3(1));
    EXPECT_EQ(model->transform().localRotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(model->transform().position(), glm::vec3(5, 6, 7));
}

}  // namespace

TEST(GameUtilsText, BlankMeansOnlyWhiteSpaceAndOthersTextIsShownPlain) {
    // The last string is a no-break space and an ideographic space, so white space is judged by
    // Unicode and not just by ASCII.
    for (const char* blank : {"", " ", "\t\n", "\u00A0\u3000"})
        EXPECT_TRUE(GameUtils::IsBlank(blank)) << blank;
    for (const char* text : {"a", " a ", "\u00A0x"})
        EXPECT_FALSE(GameUtils::IsBlank(text)) << text;
    // Each '<' is wrapped in its own noparse pair, so the tag appears as typed instead of
    // colouring the text. The line break is removed without a space, which joins "Two" to the tag
    // before it.
    EXPECT_EQ(GameUtils::PlainText("<color=red>Camp</color>\nTwo", 100),
              "<noparse><</noparse>color=red>Camp<noparse><</noparse>/color>Two");
    // The limit counts characters, not bytes: each of these takes three bytes in UTF-8, and three
    // whole characters remain.
    EXPECT_EQ(GameUtils::PlainText("森の小屋です", 3), "森の小");
}
