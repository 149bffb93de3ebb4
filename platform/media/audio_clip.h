#pragma once
// A sound asset: headless only its name and length matter.

#include <memory>
#include <string>

#include "platform/core/asset.h"

namespace plat::media {

class AudioClip : public plat::Asset {
  public:
    AudioClip() = default;
    AudioClip(std::string name, float length) : name(std::move(name)), length(length) {}

    std::string name;
    float length = 0.0f;  // seconds at pitch 1
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

inline AudioClipPtr makeClip(std::string name, float length) {
    return std::make_shared<const AudioClip>(std::move(name), length);
}

}  // namespace plat::media
