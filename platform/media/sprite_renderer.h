#pragma once
// Draws a sprite in the world (clouds), tinted by a colour.

#include <string>

#include "platform/media/color.h"
#include "platform/media/renderer.h"

namespace plat::media {

class SpriteRenderer : public Renderer {
  public:
    std::string sprite;
    Color color = kWhite;
};

}  // namespace plat::media
