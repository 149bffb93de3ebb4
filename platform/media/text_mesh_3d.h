#pragma once
// A text drawn in the world (a name label over a body).

#include <string>

#include "platform/core/component.h"
#include "platform/media/color.h"

namespace plat::media {

class TextMesh3D : public plat::Component {
  public:
    std::string text;
    Color color = kWhite;
    int fontSize = 0;  // 0: the font's own size
    float characterSize = 1.0f;
};

}  // namespace plat::media
