#pragma once
// Keeps an object on the water surface (a hair above it) while it follows its parent
// horizontally, such as the ripples around a swimmer.
//
// The surface is the map's sea level, authored here as `seaLevel` until the map's
// environment (time of day and sky) provides it.

#include "platform/core/component.h"

class WaterRipples : public plat::Component {
  public:
    float seaLevel = 0.0f;  // the map's sea height, authored
    float surfaceY = 0.0f;

    void start() override;
    void update() override;
};
