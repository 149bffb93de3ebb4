#pragma once
// Sizes its own rectangle to what its layout group needs (its preferred or minimum size),
// on the axes asked for: a scrolling list's content grows with its items.

#include "platform/core/component.h"

namespace plat::ui {

enum class FitMode { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public plat::Component {
  public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void fit();
};

}  // namespace plat::ui
