#pragma once
// Colours are RGBA floats in 0..1, as authored.

#include "platform/core/color.h"

namespace plat::media {

using Color = plat::Color;
inline constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace plat::media
