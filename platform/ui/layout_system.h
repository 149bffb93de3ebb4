#pragma once
// The layout pass of one device, run by the frame loop's layout phase (after the frame's
// updates and destroys): on every enabled root canvas of an active object, content size
// fitters first (innermost first), then layout groups from the top down. Inactive objects
// and disabled canvases are left as they are.

#include "platform/core/device.h"

namespace plat {
class GameObject;
}

namespace plat::ui {

class LayoutSystem : public plat::FrameSystem {
  public:
    explicit LayoutSystem(plat::Device& device);
    ~LayoutSystem() override;
    static LayoutSystem& of(plat::Device& device);

    void layout() override;
    // Lays out one tree at once (as the frame's pass would).
    static void layoutTree(plat::GameObject& root);

  private:
    static void fitTree(plat::GameObject& o);
    static void arrangeTree(plat::GameObject& o);

    plat::Device& device_;
};

}  // namespace plat::ui
