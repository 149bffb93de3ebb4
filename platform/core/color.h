#pragma once
// An RGBA colour, each component in 0..1, as authored data and widgets hold it.

namespace plat {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
    bool operator==(const Color&) const = default;
};

}  // namespace plat
