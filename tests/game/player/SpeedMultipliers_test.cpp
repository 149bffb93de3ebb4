// Speed modifiers as sequences of adds and removes, with the speeds the movement receives.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/player/FirstPersonController.h"
#include "game/player/SpeedMultipliers.h"
#include "platform/core/engine.h"
#include "tests/support/harness.h"

namespace {

// Builds a movement object with a controller and its speed modifiers, then checks the speeds that
// reach the controller after adds, removes and refused values. No frame is stepped: the
// expectations hold as soon as each call returns. The fixture's pointers refer to the body made
// last.
struct SpeedScene : ::testing::Test {
    test::DeviceFixture fx;
    FirstPersonController* fpc = nullptr;
    SpeedMultipliers* speed = nullptr;

    // The defaults 4 and 6 are the base speeds behind the expected numbers in the case table.
    void make(float move = 4.0f, float sprint = 6.0f) {
        plat::GameObject* body = fx.engine().createObject("Player");
        plat::GameObject* movement = fx.engine().createObject("Movement", body);
        fpc = movement->addComponent<FirstPersonController>();
        fpc->MoveSpeed = move;
        fpc->SprintSpeed = sprint;
        // Starts off so that a test can see the modifiers component switch it on.
        fpc->canSprint = false;
        // Added last, because it takes its base speeds from the controller at this moment; speeds
        // set afterwards would not count as the base.
        speed = movement->addComponent<SpeedMultipliers>();
    }
};

TEST_F(SpeedScene, SequencesOfModifiers) {
    struct Op {
        bool add;
        std::string name;
        float value = 0.0f;
    };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        float move, sprint;             // what the movement receives
        // Base plus modifiers before limiting to 2..30. Fever and broken bone give 4 - 2 - 2 = 0
        // for walking, which the movement receives as 2; a boost of 30 gives 34 and 36, both
        // received as 30.
        float moveSum, sprintSum;       // the unclamped sums
        std::vector<std::string> left;  // the modifiers still in place
    };
    const Case cases[] = {
        {"fever and broken bone",
         {{true, "fever", -2}, {true, "broken_bone", -2}},
         2,
         2,
         0,
         2,
         {"fever", "broken_bone"}},
        {"both removed again",
         {{true, "fever", -2}, {true, "broken_bone", -2}, {false, "fever"}, {false, "broken_bone"}},
         4,
         6,
         4,
         6,
         {}},
        {"speed boost", {{true, "speed_boost", 1.5f}}, 5.5f, 7.5f, 5.5f, 7.5f, {"speed_boost"}},
        {"fever twice, removed once",
         {{true, "fever", -2}, {true, "fever", -3}, {false, "fever"}},
         4,
         6,
         4,
         6,
         {}},
        {"the first value stays",
         {{true, "pose1", -1}, {true, "pose1", -3}},
         3,
         5,
         3,
         5,
         {"pose1"}},
        {"removing what was never added", {{false, "fever"}}, 4, 6, 4, 6, {}},
        {"above 30", {{true, "speed_boost", 30}}, 30, 30, 34, 36, {"speed_boost"}},
        {"far below", {{true, "a", -10}, {true, "b", -10}}, 2, 2, -16, -14, {"a", "b"}},
        {"odd values come back to the bit",
         {{true, "a", 0.1f},
          {true, "b", 0.7f},
          {true, "c", -1.3f},
          {false, "b"},
          {false, "a"},
          {false, "c"}},
         4,
         6,
         4,
         6,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new body for each case, so modifiers left by the previous one cannot leak in.
        make();
        for (const Op& op : c.ops) {
            if (op.add) {
                speed->AddMultiplier(op.name, op.value);
            } else {
                speed->RemoveMultiplier(op.name);
            }
        }
        // Exact comparison on purpose: once 0.1, 0.7 and -1.3 are added and removed, the speeds
        // must be 4 and 6 again without rounding residue.
        EXPECT_EQ(fpc->MoveSpeed, c.move);
        EXPECT_EQ(fpc->SprintSpeed, c.sprint);
        EXPECT_FLOAT_EQ(speed->moveSpeed, c.moveSum);
        EXPECT_FLOAT_EQ(speed->sprintSpeed, c.sprintSum);
        std::vector<std::string> names;
        for (const SpeedModifier& m : speed->modifiers)
            names.push_back(m.name);
        // Order counts too: the names remain in the order they were added.
        EXPECT_EQ(names, c.left);
    }
}

TEST_F(SpeedScene, BaseSpeedsAreTheControllersAtCreationAndSprintingIsSwitched) {
    make(5.0f, 8.0f);
    EXPECT_TRUE(fpc->canSprint);  // switched on when made
    fpc->MoveSpeed = 100.0f;      // a later write is not a base speed
    speed->AddMultiplier("fever", -2);
    // 5 - 2 = 3, worked out from the speed at creation; the 100 is overwritten.
    EXPECT_EQ(fpc->MoveSpeed, 3.0f);
    EXPECT_EQ(fpc->SprintSpeed, 6.0f);
    speed->SetSprintAbility(false);
    EXPECT_FALSE(fpc->canSprint);
    speed->SetSprintAbility(true);
    EXPECT_TRUE(fpc->canSprint);
}

TEST_F(SpeedScene, ANonFiniteModifierIsRefused) {
    make();
    speed->AddMultiplier("pose1", std::nanf(""));
    speed->AddMultiplier("pose2", INFINITY);
    EXPECT_TRUE(speed->modifiers.empty());
    EXPECT_EQ(fpc->MoveSpeed, 4.0f);
    // One warning for each refused value, NaN and infinity.
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Warning), 2u);
}

TEST_F(SpeedScene, WithoutAControllerNothingIsWritten) {
    plat::GameObject* lone = fx.engine().createObject("Lone");
    auto* s = lone->addComponent<SpeedMultipliers>();
    // Logged while the component is being added, before any call on it.
    EXPECT_TRUE(fx.device().log().contains("variable not assigned!"));
    // These calls must get through with no controller to write to.
    s->AddMultiplier("fever", -2);
    s->SetSprintAbility(false);
    s->RemoveMultiplier("fever");
    EXPECT_TRUE(s->modifiers.empty());
}

}  // namespace
