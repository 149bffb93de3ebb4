/*
 * Checks how saved preferences turn into the fields of GameSettings. Tests put floats into a
 * device's prefs under string keys, call loadFromPrefs and read the fields back with get(). The
 * fields look static but belong to the current device, so a fixture or a DeviceScope must be in
 * place before both the load and the reads. A stored float reaches its field only through
 * loadFromPrefs and may be converted on the way, while readSetting returns the float as it was
 * stored.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/ui/GameSettings.h"
#include "tests/support/harness.h"

namespace {

// No load runs here, so these are the values a device has before its prefs are read. In the next
// test the same drawDistance falls from 350 to 0.
TEST(GameSettingsTest, FreshDeviceHoldsTheInitialValues) {
    test::DeviceFixture fx;
    EXPECT_EQ(GameSettings::drawDistance.get(), 350);
    EXPECT_EQ(GameSettings::playerDeathType.get(), DeathEffectType::ragdoll);
    EXPECT_EQ(GameSettings::framerateCap.get(), FramerateCap::thirty);
}

// A key that was never stored reads as 0, and that 0 is still written to the field. Loading
// therefore replaces the initial values instead of keeping them as defaults.
TEST(GameSettingsTest, LoadingAnEmptyStoreZeroesLoadedFieldsButNotFixedOnes) {
    test::DeviceFixture fx;
    GameSettings::loadFromPrefs();
    EXPECT_EQ(GameSettings::drawDistance.get(), 0);
    EXPECT_EQ(GameSettings::zombieDeathType.get(), DeathEffectType::none);
    EXPECT_EQ(GameSettings::playerDeathType.get(), DeathEffectType::none);
    EXPECT_EQ(GameSettings::framerateCap.get(), FramerateCap::thirty);
    EXPECT_FALSE(GameSettings::displayFps.get() || GameSettings::bloom.get() ||
                 GameSettings::potatoMode.get());
    // No settName value covers these five fields, so a load must leave them as they are.
    EXPECT_EQ(GameSettings::zombieSpawnInterval.get(), 15.0f);
    EXPECT_EQ(GameSettings::itemSpawnInterval.get(), 15.0f);
    EXPECT_EQ(GameSettings::itemSpawnChanceFactor.get(), 1.0f);
    EXPECT_EQ(GameSettings::zombieSpawnChanceFactor.get(), 0.8f);
    EXPECT_EQ(GameSettings::itemCullDistance.get(), 40);
}

TEST(GameSettingsTest, ConversionsOnLoad) {
    test::DeviceFixture fx;
    auto& prefs = fx.device().prefs();
    // A flag is on for 1.0 and off for both 0.5 and 2.0, so neither "not zero" nor rounding would
    // be the right conversion.
    prefs.setFloat("bloom", 0.5f);
    prefs.setFloat("displayFps", 2.0f);
    prefs.setFloat("potatoMode", 1.0f);
    // The same 2.9 goes to two float fields: shadows drops the fraction and holds 2.0,
    // grassDensity keeps 2.9.
    prefs.setFloat("shadows", 2.9f);
    prefs.setFloat("grassDensity", 2.9f);
    prefs.setFloat("skyQuality", 1.0f);
    prefs.setFloat("currentRegion", 3.0f);
    // Whole-number fields cut toward zero, so -12.7 gives -12; rounding down would give -13.
    prefs.setFloat("drawDistance", -12.7f);
    prefs.setFloat("zombieDeath", 1.0f);
    // Converting a float this far outside the range of int is undefined in C++, so the load has to
    // limit it first.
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
    // Nothing was stored for resolution, and a missing key reads as 0 here too.
    EXPECT_EQ(GameSettings::readSetting(settName::resolution), 0.0f);
}

TEST(GameSettingsTest, EveryKeyLoadsIntoItsFieldWithItsConversion) {
    test::DeviceFixture fx;
    using GS = GameSettings;
    // The loaders capture nothing, so they fit a plain function pointer, and each widens its field
    // to double so that flags, enums, ints and floats share one comparison.
    struct Case {
        settName name;
        const char* key;
        float stored;
        double (*loaded)();
        double expected;
    };
    // Each stored value differs from the field's first value and from its neighbours', so a
    // key read into the wrong field, or with the wrong conversion, shows.
    const Case cases[] = {
        {settName::sensivity, "sensivity", 2.75f, [] { return double(GS::sensitivity.get()); },
         2.75},
        {settName::currentRegion, "currentRegion", 3.9f,
         [] { return double(GS::readSetting(settName::currentRegion)); }, 3.9f},  // not loaded
        {settName::displayFps, "displayFps", 1.0f, [] { return double(GS::displayFps.get()); }, 1},
        {settName::playerDeath, "playerDeath", 1.9f,
         [] { return double(int(GS::playerDeathType.get())); }, 1},
        {settName::zombieDeath, "zombieDeath", 0.4f,
         [] { return double(int(GS::zombieDeathType.get())); }, 0},
        {settName::drawDistance, "drawDistance", 523.9f,
         [] { return double(GS::drawDistance.get()); }, 523},
        {settName::grassDrawDistance, "grassDrawDistance", 80.7f,
         [] { return double(GS::grassDrawDistance.get()); }, 80},
        {settName::grassDensity, "grassDensity", 0.35f,
         [] { return double(GS::grassDensity.get()); }, 0.35f},
        {settName::skySmoothness, "skySmoothness", -3.7f,
         [] { return double(GS::skySmoothness.get()); }, -3},
        {settName::shadows, "shadows", 2.9f, [] { return double(GS::shadows.get()); }, 2},
        {settName::textureResolution, "textureResolution", 1.5f,
         [] { return double(GS::textureResolution.get()); }, 1},
        {settName::bloom, "bloom", 1.0f, [] { return double(GS::bloom.get()); }, 1},
        {settName::waterQuality, "waterQuality", 2.8f,
         [] { return double(GS::waterQuality.get()); }, 2},
        {settName::skyQuality, "skyQuality", 1.0f, [] { return double(GS::skyQuality.get()); },
         0},  // forced
        {settName::lodBias, "lodBias", 1.25f, [] { return double(GS::lodBias.get()); }, 1.25},
        {settName::potatoMode, "potatoMode", 1.0f, [] { return double(GS::potatoMode.get()); }, 1},
        {settName::lightningQuality, "lightningQuality", -1.5f,
         [] { return double(GS::lightningQuality.get()); }, -1},
        {settName::framerateCap, "framerateCap", 2.9f,
         [] { return double(int(GS::framerateCap.get())); }, 2},
        {settName::resolution, "resolution", 3.3f, [] { return double(GS::resolution.get()); }, 3},
    };
    // The row count and the index check in the loop together prove that each settName has exactly
    // one row, so a new name fails here until it gets one.
    ASSERT_EQ(std::size(cases), size_t(kSettNameCount));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(static_cast<size_t>(cases[i].name), i);
        EXPECT_EQ(settNameKey(cases[i].name), cases[i].key);
        fx.device().prefs().setFloat(cases[i].key, cases[i].stored);
    }
    // One past the last name has no key and gives an empty string.
    EXPECT_EQ(settNameKey(static_cast<settName>(kSettNameCount)), "");
    GameSettings::loadFromPrefs();
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.loaded(), c.expected) << c.key;
        // The stored float is unchanged by the load: shadows still reads 2.9 here although its
        // field holds 2.
        EXPECT_EQ(GameSettings::readSetting(c.name), c.stored) << c.key;
    }
    EXPECT_EQ(targetFrameRate(GameSettings::framerateCap.get()), 120);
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
    // This scope opens while the first is still alive, and the innermost one decides the device,
    // so the same get() now gives 0 instead of 500.
    plat::DeviceScope b(devices[1]);
    EXPECT_EQ(GameSettings::drawDistance.get(), 0);
}

// Saved values are found by these exact strings. The spelling "sensivity" has to stay, although
// the field is called sensitivity, or values already stored under it would read as 0.
TEST(GameSettingsTest, KeysAreTheValueNames) {
    EXPECT_EQ(settNameKey(settName::sensivity), "sensivity");
    EXPECT_EQ(settNameKey(settName::lightningQuality), "lightningQuality");
    EXPECT_EQ(settNameKey(settName::resolution), "resolution");
}

}  // namespace
