#include <gtest/gtest.h>

#include <cmath>

#include "game/ui/GameSettings.h"
#include "tests/support/harness.h"

namespace {

TEST(GameSettingsTest, FreshDeviceHoldsTheInitialValues) {
    test::DeviceFixture fx;
    EXPECT_EQ(GameSettings::drawDistance.get(), 350);
    EXPECT_EQ(GameSettings::playerDeathType.get(), DeathEffectType::ragdoll);
    EXPECT_EQ(GameSettings::framerateCap.get(), FramerateCap::thirty);
}

TEST(GameSettingsTest, LoadingAnEmptyStoreZeroesLoadedFieldsButNotFixedOnes) {
    test::DeviceFixture fx;
    GameSettings::loadFromPrefs();
    EXPECT_EQ(GameSettings::drawDistance.get(), 0);
    EXPECT_EQ(GameSettings::zombieDeathType.get(), DeathEffectType::none);
    EXPECT_EQ(GameSettings::playerDeathType.get(), DeathEffectType::none);
    EXPECT_EQ(GameSettings::framerateCap.get(), FramerateCap::thirty);
    EXPECT_FALSE(GameSettings::displayFps.get() || GameSettings::bloom.get() ||
                 GameSettings::potatoMode.get());
    EXPECT_EQ(GameSettings::zombieSpawnInterval.get(), 15.0f);
    EXPECT_EQ(GameSettings::itemSpawnInterval.get(), 15.0f);
    EXPECT_EQ(GameSettings::itemSpawnChanceFactor.get(), 1.0f);
    EXPECT_EQ(GameSettings::zombieSpawnChanceFactor.get(), 0.8f);
    EXPECT_EQ(GameSettings::itemCullDistance.get(), 40);
}

TEST(GameSettingsTest, ConversionsOnLoad) {
    test::DeviceFixture fx;
    auto& prefs = fx.device().prefs();
    prefs.setFloat("bloom", 0.5f);
    prefs.setFloat("displayFps", 2.0f);
    prefs.setFloat("potatoMode", 1.0f);
    prefs.setFloat("shadows", 2.9f);
    prefs.setFloat("grassDensity", 2.9f);
    prefs.setFloat("skyQuality", 1.0f);
    prefs.setFloat("currentRegion", 3.0f);
    prefs.setFloat("drawDistance", -12.7f);
    prefs.setFloat("zombieDeath", 1.0f);
    prefs.setFloat("waterQuality", 3e30f);  // clamped, not undefined
    prefs.setFloat("framerateCap", 7.0f);
    prefs.setFloat("sensivity", 0.25f);
    GameSettings::loadFromPrefs();
    EXPECT_FALSE(GameSettings::bloom.get());
    EXPECT_FALSE(GameSettings::displayFps.get());
    EXPECT_TRUE(GameSettings::potatoMode.get());
    EXPECT_EQ(GameSettings::shadows.get(), 2.0f);
    EXPECT_FLOAT_EQ(GameSettings::grassDensity.get(), 2.9f);
    EXPECT_EQ(GameSettings::skyQuality.get(), 0);
    EXPECT_EQ(GameSettings::drawDistance.get(), -12);
    EXPECT_EQ(GameSettings::zombieDeathType.get(), DeathEffectType::explode);
    EXPECT_EQ(GameSettings::waterQuality.get(), std::numeric_limits<int>::max());
    EXPECT_EQ(targetFrameRate(GameSettings::framerateCap.get()), 60);  // unknown cap
    EXPECT_EQ(GameSettings::sensitivity.get(), 0.25f);
    EXPECT_EQ(GameSettings::readSetting(settName::currentRegion), 3.0f);
    EXPECT_EQ(GameSettings::readSetting(settName::resolution), 0.0f);
}

TEST(GameSettingsTest, EachDeviceLoadsItsOwnSettings) {
    test::MultiDevice devices(2);
    devices[0].prefs().setFloat("drawDistance", 500.0f);
    for (size_t i = 0; i < 2; ++i) {
        plat::DeviceScope scope(devices[i]);
        GameSettings::loadFromPrefs();
    }
    plat::DeviceScope a(devices[0]);
    EXPECT_EQ(GameSettings::drawDistance.get(), 500);
    plat::DeviceScope b(devices[1]);
    EXPECT_EQ(GameSettings::drawDistance.get(), 0);
}

TEST(GameSettingsTest, KeysAreTheValueNames) {
    EXPECT_EQ(settNameKey(settName::sensivity), "sensivity");
    EXPECT_EQ(settNameKey(settName::lightningQuality), "lightningQuality");
    EXPECT_EQ(settNameKey(settName::resolution), "resolution");
}

}  // namespace
