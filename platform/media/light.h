/*
 * Holds a light's settings as public fields that callers read and write directly; nothing here
 * checks ranges, so a negative intensity is stored as given.
 */
#pragma once
// Light state.

#include "platform/core/component.h"
#include "platform/media/color.h"

namespace plat::media {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public plat::Component {
  public:
    LightType type = LightType::Point;
    Color color = kWhite;
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.0f;
};

}  // namespace plat::media
