#pragma once
// Canvas: the root of a tree of interface objects drawn over the screen. A disabled canvas
// draws nothing and takes no part in the ray test or layout. Higher sort orders are drawn
// on top; a nested canvas shares its root's order unless it overrides sorting.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace plat {
class Device;
}

namespace plat::ui {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public plat::Component {
  public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;  // all are drawn as an overlay
    int sortingOrder = 0;
    bool overrideSorting = false;

    // No canvas above it.
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // Screen pixels per canvas unit: the root canvas's scaler, or 1.
    float scaleFactor() const;
    // The order it is drawn at: its own when root or overriding, else its root's.
    int effectiveSortingOrder() const;

    void awake() override;
    void onDestroy() override;
};

// The canvases of one device, for the ray test and the layout pass.
class CanvasRegistry {
  public:
    explicit CanvasRegistry(plat::Device&) {}
    static CanvasRegistry& of(plat::Device& device);

    void add(Canvas* canvas) { canvases_.emplace_back(canvas); }
    void remove(Canvas* canvas);
    // Enabled root canvases of active objects, in scene hierarchy order.
    std::vector<Canvas*> activeRoots() const;

  private:
    std::vector<plat::Ref<Canvas>> canvases_;
};

}  // namespace plat::ui
