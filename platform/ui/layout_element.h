#pragma once
// Sizes an object asks of the layout group above it; a negative value leaves that size to
// the object's own layout group (or 0). An object that ignores layout is not placed.

#include "platform/core/component.h"

namespace plat::ui {

class LayoutElement : public plat::Component {
  public:
    bool ignoreLayout = false;
    float minWidth = -1.0f;
    float minHeight = -1.0f;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    float flexibleWidth = -1.0f;
    float flexibleHeight = -1.0f;
};

}  // namespace plat::ui
