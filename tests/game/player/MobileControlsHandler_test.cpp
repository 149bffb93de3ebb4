// The action buttons: each handler writes its own flag, through the authored bindings of the
// HUD's buttons, and making the controls clears what an earlier visit left behind.

#include <string>
#include <vector>

#include "tests/game/player/MovementJoystick_scene.h"

namespace controls_test {
namespace {

// Presses the action buttons by two routes, a binding invoked by handler name and a touch at a
// screen point, and reads the result from the MobileInput flags. The tests call load() themselves
// rather than from a SetUp, because the last one has to leave stale state behind before the
// controls are made. Touches are seen from the next frame, so down() and up() step the engine
// before a flag is read.
struct Handlers : ControlsScene {};

// Pairs a handler's name with the flag it should write. An unknown name gives null, and the caller
// dereferences the result unchecked, so each name in its list needs a row here.
plat::DeviceLocal<bool>* flagOf(const std::string& handler) {
    static const std::pair<const char*, plat::DeviceLocal<bool>*> table[] = {
        {"PrimaryActionInput", &MobileInput::primaryActionInput},
        {"SecondaryActionInput", &MobileInput::secondaryActionInput},
        {"AimInput", &MobileInput::aimInput},
        {"JumpInput", &MobileInput::jumpInput},
        {"SprintInput", &MobileInput::sprintInput},
        {"InventoryInput", &MobileInput::inventoryInput},
        {"InteractInput", &MobileInput::interactInput},
        {"PerspectiveInput", &MobileInput::perspectiveInput},
        {"ReloadInput", &MobileInput::reloadInput},
        {"PoseInput", &MobileInput::poseInput},
    };
    for (const auto& [name, flag] : table) {
        if (handler == name) return flag;
    }
    return nullptr;
}

TEST_F(Handlers, EachHandlerWritesItsOwnFlag) {
    load();
    plat::GameObject* hud = find("Hud");
    const char* handlers[] = {"PrimaryActionInput", "SecondaryActionInput", "AimInput",
                              "JumpInput",          "SprintInput",          "InventoryInput",
                              "InteractInput",      "PerspectiveInput",     "ReloadInput",
                              "PoseInput"};
    for (const char* name : handlers) {
        SCOPED_TRACE(name);
        // Starts the round with the flags down, so the one found true below can only come from
        // this press.
        MobileInput::ClearAll();
        plat::Binding press{hud, "MobileControlsHandler", name, true, false};
        ASSERT_TRUE(plat::invoke(press));
        for (const char* other : handlers) {
            EXPECT_EQ(flagOf(other)->get(), std::string(other) == name) << other;
        }
        plat::Binding release{hud, "MobileControlsHandler", name, false, false};
        ASSERT_TRUE(plat::invoke(release));
        EXPECT_FALSE(flagOf(name)->get());
    }
}

TEST_F(Handlers, AHeldButtonIsTrueWhileDownAndFalseOnceReleased) {
    load();
    down(0, {1500, 200});  // the sprint button
    EXPECT_TRUE(MobileInput::sprintInput.get());
    // Ten frames with no touch event: the flag follows the held finger and is not a one-frame
    // pulse.
    fx.steps(10);
    EXPECT_TRUE(MobileInput::sprintInput.get());
    up(0);
    EXPECT_FALSE(MobileInput::sprintInput.get());
    // The jump button presses once; the movement clears it, the release does not.
    down(1, {1750, 200});
    EXPECT_TRUE(MobileInput::jumpInput.get());
    up(1);
    EXPECT_TRUE(MobileInput::jumpInput.get());
}

TEST_F(Handlers, MakingTheControlsClearsWhatAnEarlierVisitLeft) {
    // The presses come before inputEnabled is turned off, since SetButton drops a press while it
    // is false and load() would then have nothing to clear.
    MobileInput::SetButton(MobileInput::aimInput, true);
    MobileInput::SetButton(MobileInput::sprintInput, true);
    MobileInput::moveAxis = glm::vec2(0, 1);
    MobileInput::inputEnabled = false;  // left while typing in the chat
    load();
    EXPECT_FALSE(MobileInput::aimInput.get());
    EXPECT_FALSE(MobileInput::sprintInput.get());
    EXPECT_EQ(MobileInput::moveAxis.get(), glm::vec2(0.0f));
    EXPECT_TRUE(MobileInput::inputEnabled.get());
}

}  // namespace
}  // namespace controls_test
