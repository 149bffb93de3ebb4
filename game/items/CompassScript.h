#pragma once
// A compass's needle, on the compass model wherever it is shown (in a hand, on the ground):
// every frame it turns to show the heading of the object the compass belongs to against the
// world's forward axis, the map's north.

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"

class CompassScript : public plat::Component {
  public:
    plat::Ref<plat::GameObject> arrowTransform;  // authored: the needle
    plat::Ref<plat::GameObject> playerRoot;      // the root of the compass's object, at start

    // The needle's turn at a heading of north: the needle art's own offset.
    static constexpr float kNeedleOffset = 112.0f;

    // The signed angle in degrees from `forward` to the world's forward axis, about the world's
    // up axis (the map pointer turns by it too).
    static float HeadingAngle(const glm::vec3& forward);

    void start() override;
    void update() override;
};
