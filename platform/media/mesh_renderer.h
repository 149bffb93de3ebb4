#pragma once
// Draws the mesh of the object's mesh filter.

#include "platform/media/renderer.h"

namespace plat::media {

class MeshRenderer : public Renderer {};

}  // namespace plat::media
