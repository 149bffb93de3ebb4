#pragma once
// A mesh asset, as far as the game reads it.

#include <memory>
#include <string>

namespace plat::media {

struct Mesh {
    std::string name;
    int vertexCount = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace plat::media
