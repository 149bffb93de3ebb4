#pragma once
// Colours are RGBA floats in 0..1, as authored.

#include <glm/vec4.hpp>

namespace plat::media {

using Color = glm::vec4;

}  // namespace plat::media
