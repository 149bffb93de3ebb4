#pragma once
// Frame time of the current device. The device advances it once a frame; inside a fixed
// step `deltaTime` reads the fixed step, as physics code expects.

#include <cstdint>

namespace plat {

struct TimeState {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    int maxFixedStepsPerFrame = 5;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0.0;
};

// Reads the current device's time, with the names game code uses.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static float fixedDeltaTime();
    static uint64_t frameCount();
    static float timeScale();
    static void setTimeScale(float scale);
};

}  // namespace plat
