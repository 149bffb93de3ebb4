#pragma once
// Draws the mesh of the object's mesh filter.

#include "platform/media/renderer.h"

namespace plat::media {

class MeshRenderer : public Renderer {
  public:
    std::string typeName() const override { return "MeshRenderer"; }
};

}  // namespace plat::media
