#pragma once
// The on-screen controls of the HUD loaded from an authored scene (fixtures/game/player/
// scenes/Controls.json) on a 1920 x 1080 screen: the joystick at (250, 250) with its run
// button at (250, 600) (activation radius 350 - 1080 / 9 = 230, run button range 80, dead
// zone 10), the chat box around (250, 80), a reload button at (420, 330) inside the
// joystick's reach, sprint and jump buttons on the right half, the look area and the
// button handlers. Touches are fed to the device's input and seen from the next frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "game/player/LookArea.h"
#include "game/player/MobileControlsHandler.h"
#include "game/player/MobileInput.h"
#include "game/player/MovementJoystick.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/scene_files.h"
#include "platform/ui/input.h"
#include "platform/ui/types.h"
#include "tests/support/harness.h"

inline void registerControlsTestTypes(plat::Registry& r) {
    plat::ui::registerUiTypes(r);
    PLAT_REGISTER(r, MobileControlsHandler);
    PLAT_REGISTER(r, LookArea);
    PLAT_REGISTER(r, MovementJoystick);
}

namespace controls_test {

inline std::filesystem::path fixtureRoot() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "fixtures" /
           "game" / "player";
}

class ControlsScene : public ::testing::Test {
  protected:
    ControlsScene() {
        plat::useAuthoredData(fx.device(), plat::Registry::build(registerControlsTestTypes),
                              fixtureRoot());
    }
    // Loads the HUD and lets it start.
    void load() {
        fx.engine().loadScene("Controls");
        fx.step();
        joystick = fx.engine().findObjectOfType<MovementJoystick>();
        look = fx.engine().findObjectOfType<LookArea>();
        ASSERT_NE(joystick, nullptr);
        ASSERT_NE(look, nullptr);
        fx.step();  // start: the joystick's range
    }
    plat::ui::Input& input() { return plat::ui::Input::of(fx.device()); }
    plat::GameObject* find(const std::string& path) { return fx.engine().find(path); }

    void down(int finger, glm::vec2 at) {
        input().touchDown(finger, at);
        fx.step();
    }
    void move(int finger, glm::vec2 to) {
        input().touchMove(finger, to);
        fx.step();
    }
    void up(int finger) {
        input().touchUp(finger);
        fx.step();
    }

    static constexpr glm::vec2 kBase{250, 250};
    static constexpr glm::vec2 kRunButton{330, 600};

    test::DeviceFixture fx;
    MovementJoystick* joystick = nullptr;
    LookArea* look = nullptr;
};

}  // namespace controls_test
