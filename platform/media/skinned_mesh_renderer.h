#pragma once
// Draws a mesh bent by a skeleton (bodies, ragdolls); holds its own mesh.

#include "platform/media/mesh.h"
#include "platform/media/renderer.h"

namespace plat::media {

class SkinnedMeshRenderer : public Renderer {
  public:
    MeshPtr sharedMesh;
};

}  // namespace plat::media
