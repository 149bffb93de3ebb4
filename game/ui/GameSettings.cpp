/*
 * Holds the settings' typed values and fills them from the preference store. A setting's enum
 * value indexes the key table, the key fetches a float, and a small converter turns that float
 * into the field's type. Until loadFromPrefs runs, the fields hold the initial values given here.
 * A load overwrites them even for keys absent from the store, which read as 0.
 */
#include "game/ui/GameSettings.h"

#include <cmath>
#include <limits>

namespace {

// Indexed by the numeric value of settName, so both lists must keep the same order: shadows is
// value 9 and entry 9 here. The spelling is the stored key, so changing one loses the value saved
// under it.
constexpr std::array<std::string_view, kSettNameCount> kKeys = {
    "sensivity",        "currentRegion", "displayFps",        "playerDeath",
    "zombieDeath",      "drawDistance",  "grassDrawDistance", "grassDensity",
    "skySmoothness",    "shadows",       "textureResolution", "bloom",
    "waterQuality",     "skyQuality",    "lodBias",           "potatoMode",
    "lightningQuality", "framerateCap",  "resolution",
};

// Float to int: NaN gives 0, other values are clamped to the int range, then truncated.
int truncated(float v) {
    if (std::isnan(v)) return 0;
    // The largest int becomes 2147483648 as a float, one more than an int can hold, so the test
    // must include equality; converting an out-of-range float to int is undefined.
    if (v >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
// Drops the fraction toward zero but stays a float: 2.9 gives 2 and -2.9 gives -2. Infinity passes
// through unchanged.
float whole(float v) {
    return std::isnan(v) ? 0.0f : std::trunc(v);
}
// Any stored value but 1 reads as off, including 0.99, 2 and NaN.
bool exactlyOne(float v) {
    return v == 1.0f;
}

}  // namespace

std::string_view settNameKey(settName name) {
    // A negative enum value wraps to a huge index, so the one upper bound test covers both ends;
    // readSetting turns the empty key into 0.
    auto i = static_cast<size_t>(name);
    return i < kKeys.size() ? kKeys[i] : std::string_view();
}

int targetFrameRate(FramerateCap cap) {
    switch (cap) {
        case FramerateCap::thirty:
            return 30;
        case FramerateCap::sixty:
            return 60;
        case FramerateCap::uncapped:
            // Uncapped still yields a finite rate.
            return 120;
    }
    // Reached when loadFromPrefs has cast a stored number outside the enum, such as 7.
    return 60;
}

GameSettings::Setting<float> GameSettings::zombieSpawnInterval{15.0f};
GameSettings::Setting<float> GameSettings::itemSpawnInterval{15.0f};
GameSettings::Setting<float> GameSettings::itemSpawnChanceFactor{1.0f};
GameSettings::Setting<float> GameSettings::zombieSpawnChanceFactor{0.8f};
GameSettings::Setting<int> GameSettings::itemCullDistance{40};
GameSettings::Setting<DeathEffectType> GameSettings::zombieDeathType{DeathEffectType::ragdoll};
GameSettings::Setting<DeathEffectType> GameSettings::playerDeathType{DeathEffectType::ragdoll};
GameSettings::Setting<int> GameSettings::drawDistance{350};
GameSettings::Setting<int> GameSettings::skyQuality{0};
GameSettings::Setting<float> GameSettings::sensitivity{0.0f};
GameSettings::Setting<float> GameSettings::grassDrawDistance{0.0f};
GameSettings::Setting<float> GameSettings::grassDensity{0.0f};
GameSettings::Setting<float> GameSettings::skySmoothness{0.0f};
GameSettings::Setting<float> GameSettings::lodBias{0.0f};
GameSettings::Setting<float> GameSettings::shadows{0.0f};
GameSettings::Setting<float> GameSettings::textureResolution{0.0f};
GameSettings::Setting<bool> GameSettings::displayFps{false};
GameSettings::Setting<bool> GameSettings::bloom{false};
GameSettings::Setting<bool> GameSettings::potatoMode{false};
GameSettings::Setting<int> GameSettings::waterQuality{0};
GameSettings::Setting<int> GameSettings::lightningQuality{0};
GameSettings::Setting<int> GameSettings::resolution{0};
GameSettings::Setting<FramerateCap> GameSettings::framerateCap{FramerateCap::thirty};

float GameSettings::readSetting(settName key) {
    std::string_view name = settNameKey(key);
    if (name.empty()) return 0.0f;
    float v = plat::Device::require().prefs().getFloat(name, 0.0f);
    return v;
}

void GameSettings::loadFromPrefs() {
    // Keys in value order; currentRegion belongs to the launcher and skyQuality is forced.
    sensitivity = readSetting(settName::sensivity);
    displayFps = exactlyOne(readSetting(settName::displayFps));
    // The cast is unchecked: 2.0 becomes ragdoll, while 5 is kept as a value without a name.
    playerDeathType = static_cast<DeathEffectType>(truncated(readSetting(settName::playerDeath)));
    zombieDeathType = static_cast<DeathEffectType>(truncated(readSetting(settName::zombieDeath)));
    drawDistance = truncated(readSetting(settName::drawDistance));
    grassDrawDistance = whole(readSetting(settName::grassDrawDistance));
    grassDensity = readSetting(settName::grassDensity);
    skySmoothness = whole(readSetting(settName::skySmoothness));
    shadows = whole(readSetting(settName::shadows));
    textureResolution = whole(readSetting(settName::textureResolution));
    bloom = exactlyOne(readSetting(settName::bloom));
    waterQuality = truncated(readSetting(settName::waterQuality));
    lodBias = readSetting(settName::lodBias);
    potatoMode = exactlyOne(readSetting(settName::potatoMode));
    lightningQuality = truncated(readSetting(settName::lightningQuality));
    framerateCap = static_cast<FramerateCap>(truncated(readSetting(settName::framerateCap)));
    resolution = truncated(readSetting(settName::resolution));
    skyQuality = 0;
}
