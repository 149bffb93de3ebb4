#pragma once
// Bobs an object up and down between its start height and `strength` above it: it rises at
// 1.5 x `speed` and sinks at `speed`, over and over, its x and z kept at the start values.

#include <glm/vec3.hpp>

#include "platform/core/component.h"

class WaterMover : public plat::Component {
  public:
    float strength = 0.2f;  // bob height, authored
    float speed = 0.1f;     // units per second, authored
    glm::vec3 startPosition{0.0f};
    float baseY = 0.0f;
    float targetY = 0.0f;

    void MoveWater();

    void awake() override;
    void update() override;
};
