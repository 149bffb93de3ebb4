#pragma once
// A paper map's pointer, on the map's model wherever it is shown: every frame it moves the
// pointer to where the map itself stands in the world, kept within the map's edges, and turns
// it with the heading of the object the map belongs to, as the compass's needle turns.
//
// Limits: a map whose world or map range is empty on an axis cannot place the pointer; it
// stays at the map's lower limits (logged once, at start).

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class MapScript : public plat::Component {
  public:
    // Authored.
    plat::Ref<plat::GameObject> pointer;                 // the marker on the map
    glm::vec2 localLimitMin{0.0f}, localLimitMax{0.0f};  // the pointer's local x, y range
    glm::vec2 WorldLimitMin{0.0f}, WorldLimitMax{0.0f};  // the world x, z range covered
    glm::vec2 offset{0.0f};  // the world origin on the map, in pointer units

    plat::Ref<plat::GameObject> playerRoot;  // the root of the map's object, at start
    glm::vec2 mapScale{1.0f};                // world units per map unit, at start
    float pointerDepth = 0.0f;               // the pointer's local z at start

    void start() override;
    void update() override;

  private:
    bool placeable_ = false;
};
