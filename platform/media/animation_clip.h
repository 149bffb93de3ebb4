#pragma once
// A named stretch of animation: only its length and whether it loops matter headless.

#include <string>

namespace plat::media {

struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = false;
};

}  // namespace plat::media
