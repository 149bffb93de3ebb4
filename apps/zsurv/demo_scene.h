#pragma once
// A small scene made in code that the headless runner steps until the game's own scenes
// exist: it exercises objects, routines, random placement and deferred destroys.

#include <string>
#include <vector>

namespace plat {
class Engine;
}

struct DemoReport {
    int cratesSpawned = 0;
    int cratesBroken = 0;
    int ticks = 0;
    float spinnerYaw = 0.0f;
};

void registerDemoScene(plat::Engine& engine, DemoReport& report);
