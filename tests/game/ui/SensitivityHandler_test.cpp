// The look sensitivity in force: taken from the settings store at start, and reset to that
// value, not to one the settings screen changed later in the same visit.

#include <gtest/gtest.h>

#include "game/ui/GameSettings.h"
#include "game/ui/SensitivityHandler.h"
#include "platform/core/engine.h"
#include "tests/support/harness.h"

namespace {

TEST(SensitivityHandlerTest, ResetReturnsToTheValueLoadedAtStart) {
    test::DeviceFixture fx;
    plat::DeviceScope scope(fx.device());
    GameSettings::sensitivity = 1.5f;
    fx.engine().createObject("Sensitivity")->addComponent<SensitivityHandler>();
    fx.step(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(SensitivityHandler::sensitivity.get(), 1.5f);
    EXPECT_FLOAT_EQ(SensitivityHandler::defaultSensitivity.get(), 1.5f);

    SensitivityHandler::sensitivity = 1.5f * 20.0f / 70.0f;  // aimed
    GameSettings::sensitivity = 3.0f;                        // changed on the settings screen
    SensitivityHandler::ResetSensitivity();
    EXPECT_FLOAT_EQ(SensitivityHandler::sensitivity.get(), 1.5f);
}

}  // namespace
