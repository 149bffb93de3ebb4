#pragma once
// A mesh asset, as far as the game reads it.

#include <memory>
#include <string>

#include "platform/core/asset.h"

namespace plat::media {

class Mesh : public plat::Asset {
  public:
    Mesh() = default;
    Mesh(std::string name, int vertexCount) : name(std::move(name)), vertexCount(vertexCount) {}

    std::string name;
    int vertexCount = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace plat::media
