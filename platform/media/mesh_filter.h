#pragma once
// Holds the mesh a mesh renderer on the same object draws.

#include "platform/core/component.h"
#include "platform/media/mesh.h"

namespace plat::media {

class MeshFilter : public plat::Component {
  public:
    MeshPtr sharedMesh;
};

}  // namespace plat::media
