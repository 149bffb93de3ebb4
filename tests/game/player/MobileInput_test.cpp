// The touch input state: which writes land, and what the two resets clear.

#include <gtest/gtest.h>

#include "game/player/MobileInput.h"
#include "tests/support/harness.h"

namespace {

// Checks the MobileInput state through direct calls, without a HUD or scene. Button writes go
// through SetButton, which applies the press and release rule, while plain assignments and the
// move axis skip it. The two resets are then compared by what they leave standing. The state
// belongs to the current device, so a test that touches it makes a fixture first, and the table
// here makes one per row so that no row inherits another's flags.
TEST(MobileInputTest, PressesNeedInputEnabledReleasesAlwaysLand) {
    struct Case {
        const char* name;
        bool enabled;
        bool before;
        bool value;
        bool after;
    };
    const Case cases[] = {
        {"press", true, false, true, true},
        {"release", true, true, false, false},
        {"press while typing is dropped", false, false, true, false},
        {"release while typing lands", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::DeviceFixture fx;
        MobileInput::inputEnabled = c.enabled;
        MobileInput::sprintInput = c.before;
        MobileInput::SetButton(MobileInput::sprintInput, c.value);
        EXPECT_EQ(MobileInput::sprintInput.get(), c.after);
    }
}

// The table holds the eight combinations of the three inputs. A release is accepted in its four
// rows; a press is accepted only in the row with input enabled and no screen open, so closing
// either gate is enough to drop it.
TEST(MobileInputTest, TheButtonRuleWithBothGates) {
    struct Case {
        bool value, enabled, screenOpen, accepted;
    };
    const Case cases[] = {
        {true, true, false, true},  {true, false, false, false}, {true, true, true, false},
        {true, false, true, false}, {false, true, false, true},  {false, false, false, true},
        {false, true, true, true},  // a release while a screen is open lands
        {false, false, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MobileInput::ButtonWriteAccepted(c.value, c.enabled, c.screenOpen), c.accepted)
            << c.value << c.enabled << c.screenOpen;
    }
}

TEST(MobileInputTest, AHeldSprintReleasedWhileTypingDoesNotStick) {
    test::DeviceFixture fx;
    MobileInput::SetButton(MobileInput::sprintInput, true);
    MobileInput::inputEnabled = false;  // the chat line opens while sprint is held
    MobileInput::SetButton(MobileInput::sprintInput, false);
    EXPECT_FALSE(MobileInput::sprintInput.get());
    // Input is still off, so this press is dropped; it shows that the release above landed through
    // a closed gate.
    MobileInput::SetButton(MobileInput::sprintInput, true);
    EXPECT_FALSE(MobileInput::sprintInput.get());
}

TEST(MobileInputTest, TheAxisIsStoredWhateverTheGates) {
    test::DeviceFixture fx;
    MobileInput::inputEnabled = false;
    MobileInput::SetMoveAxis({0, 1});
    EXPECT_EQ(MobileInput::moveAxis.get(), glm::vec2(0, 1));
}

// Raises the ten flags and gives both vectors a nonzero value. Call it while inputEnabled is true:
// SetButton would otherwise drop the presses, and a check for cleared flags would prove nothing.
void pressEverything() {
    for (auto* flag :
         {&MobileInput::jumpInput, &MobileInput::sprintInput, &MobileInput::inventoryInput,
          &MobileInput::interactInput, &MobileInput::perspectiveInput, &MobileInput::reloadInput,
          &MobileInput::poseInput, &MobileInput::aimInput, &MobileInput::primaryActionInput,
          &MobileInput::secondaryActionInput})
        MobileInput::SetButton(*flag, true);
    MobileInput::moveAxis = glm::vec2(0, 1);
    MobileInput::lookDelta = glm::vec2(5, 5);
}

// Leaves aim out because ResetAll keeps it; each reset test checks aim separately.
bool anyPressedButAim() {
    return MobileInput::jumpInput || MobileInput::sprintInput || MobileInput::inventoryInput ||
           MobileInput::interactInput || MobileInput::perspectiveInput ||
           MobileInput::reloadInput || MobileInput::poseInput || MobileInput::primaryActionInput ||
           MobileInput::secondaryActionInput || MobileInput::moveAxis.get() != glm::vec2(0.0f) ||
           MobileInput::lookDelta.get() != glm::vec2(0.0f);
}

TEST(MobileInputTest, ResetAllAtDeathKeepsAPendingAim) {
    test::DeviceFixture fx;
    pressEverything();
    MobileInput::ResetAll();
    EXPECT_FALSE(anyPressedButAim());
    EXPECT_TRUE(MobileInput::aimInput.get());
}

TEST(MobileInputTest, ClearAllForNewControlsClearsAimAndReenablesInput) {
    test::DeviceFixture fx;
    pressEverything();
    // Turned off only after the presses, which need it on.
    MobileInput::inputEnabled = false;
    MobileInput::ClearAll();
    EXPECT_FALSE(anyPressedButAim());
    EXPECT_FALSE(MobileInput::aimInput.get());
    EXPECT_TRUE(MobileInput::inputEnabled.get());
}

TEST(MobileInputTest, EachDeviceHasItsOwnState) {
    test::MultiDevice devices(2);
    {
        plat::DeviceScope scope(devices[0]);
        MobileInput::SetButton(MobileInput::jumpInput, true);
        MobileInput::inputEnabled = false;
    }
    // The first scope has closed, so these reads see device 1, whose untouched state has input
    // enabled.
    plat::DeviceScope scope(devices[1]);
    EXPECT_FALSE(MobileInput::jumpInput.get());
    EXPECT_TRUE(MobileInput::inputEnabled.get());
}

}  // namespace
