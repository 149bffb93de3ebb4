#pragma once
// Keeps an object on the water surface (a hair above it) while it follows its parent
// horizontally, such as the ripples around a swimmer.
//
// The surface is the map's sea level, held by its day cycle; on a map without one the
// authored `seaLevel` stands.

#include "platform/core/component.h"

class WaterRipples : public plat::Component {
  public:
    float seaLevel = 0.0f;  // the sea height of a map without a day cycle, authored
    float surfaceY = 0.0f;

    void start() override;
    void update() override;
};
