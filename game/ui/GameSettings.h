#pragma once
// Per-device presentation settings and a few fixed gameplay values. The settings screen
// writes one float per setting into the preference store, keyed by the setting's name;
// `loadFromPrefs` copies them into typed fields that every subsystem reads. Nothing here
// travels over the network, and this class never writes the preference store.

#include <array>
#include <string_view>

#include "platform/core/device.h"

enum class settName {
    sensivity,
    currentRegion,
    displayFps,
    playerDeath,
    zombieDeath,
    drawDistance,
    grassDrawDistance,
    grassDensity,
    skySmoothness,
    shadows,
    textureResolution,
    bloom,
    waterQuality,
    skyQuality,
    lodBias,
    potatoMode,
    lightningQuality,
    framerateCap,
    resolution,
};
inline constexpr int kSettNameCount = 19;

// The preference-store key of a setting: the exact name of its value.
std::string_view settNameKey(settName name);

// Unknown stored values act as `none`.
enum class DeathEffectType { none = 0, explode = 1, ragdoll = 2 };
// Unknown stored values give 60 frames per second.
enum class FramerateCap { thirty = 0, sixty = 1, uncapped = 2 };
int targetFrameRate(FramerateCap cap);

class GameSettings {
  public:
    template <class T>
    using Setting = plat::DeviceLocal<T>;

    // Fixed values, never loaded.
    static Setting<float> zombieSpawnInterval;  // minutes
    static Setting<float> itemSpawnInterval;    // minutes
    static Setting<float> itemSpawnChanceFactor;
    static Setting<float> zombieSpawnChanceFactor;
    static Setting<int> itemCullDistance;

    static Setting<DeathEffectType> zombieDeathType;
    static Setting<DeathEffectType> playerDeathType;
    static Setting<int> drawDistance;
    static Setting<int> skyQuality;
    static Setting<float> sensitivity;
    static Setting<float> grassDrawDistance;
    static Setting<float> grassDensity;
    static Setting<float> skySmoothness;
    static Setting<float> lodBias;
    static Setting<float> shadows;
    static Setting<float> textureResolution;
    static Setting<bool> displayFps;
    static Setting<bool> bloom;
    static Setting<bool> potatoMode;
    static Setting<int> waterQuality;
    static Setting<int> lightningQuality;
    static Setting<int> resolution;
    static Setting<FramerateCap> framerateCap;

    // The float stored under the key's name; 0 when absent.
    static float readSetting(settName key);
    static void loadFromPrefs();
};
