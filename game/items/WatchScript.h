#pragma once
// An analogue watch's hand, on the watch's model wherever it is shown: every frame it points
// at the map's time of day, one turn in 12 hours.

#include "platform/core/component.h"
#include "platform/core/ref.h"

class WatchScript : public plat::Component {
  public:
    plat::Ref<plat::GameObject> arrowTransform;  // authored: the hand

    void start() override;
    void update() override;
};
