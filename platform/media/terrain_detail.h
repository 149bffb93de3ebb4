#pragma once
// How a terrain draws its grass, trees and distant surface. Sits beside the terrain's
// collision heightfield; a settings screen or a model terrain copies these values around.

#include "platform/core/component.h"
#include "platform/media/color.h"

namespace plat::media {

class TerrainDetail : public plat::Component {
  public:
    float detailObjectDistance = 80.0f;
    float detailObjectDensity = 1.0f;
    float treeDistance = 5000.0f;
    float basemapDistance = 1000.0f;
    int heightmapMaximumLOD = 0;
    float heightmapPixelError = 5.0f;
    bool castShadows = true;
    // Settings the engine keeps with the terrain's data.
    float wavingGrassAmount = 0.5f;
    float wavingGrassSpeed = 0.5f;
    float wavingGrassStrength = 0.5f;
    Color wavingGrassTint{0.7f, 0.6f, 0.5f, 1.0f};
    int baseMapResolution = 1024;
};

}  // namespace plat::media
