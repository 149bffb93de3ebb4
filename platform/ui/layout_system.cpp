/*
 * Runs layout over a canvas tree in two walks: fitTree resizes objects from the leaves up, then
 * arrangeTree places children from the root down. The first walk must finish before the second,
 * because groups divide up the rectangles that the fitters have just set. Results are kept in the
 * RectTransforms themselves, so the walks pass nothing else between them.
 */
#include "platform/ui/layout_system.h"

#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/content_size_fitter.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"

namespace plat::ui {

namespace {
// A false result prunes the whole subtree in both walks, so nothing below a disabled nested canvas
// is touched.
bool takesPart(const plat::GameObject& o) {
    if (!o.activeInHierarchy() || o.destroyPending()) return false;
    auto* c = o.getComponent<Canvas>();
    return !c || c->enabled();
}
}  // namespace

void ContentSizeFitter::fit() {
    auto* rt = getComponent<RectTransform>();
    if (!rt) return;
    for (int axis = 0; axis < 2; ++axis) {
        FitMode mode = axis == 0 ? horizontalFit : verticalFit;
        if (mode == FitMode::Unconstrained) continue;
        LayoutSizes s = layoutSizesOf(*rt, axis);
        rt->setSizeWithCurrentAnchors(axis, mode == FitMode::MinSize ? s.min : s.preferred);
    }
}

LayoutSystem::LayoutSystem(plat::Device& device) : device_(device) {
    device_.addSystem(this);
}
LayoutSystem::~LayoutSystem() {
    device_.removeSystem(this);
}

LayoutSystem& LayoutSystem::of(plat::Device& device) {
    return device.subsystem<LayoutSystem>();
}

void LayoutSystem::fitTree(plat::GameObject& o) {
    if (!takesPart(o)) return;
    // Children go first because a parent's fit can read their sizeDelta through its group's sizes.
    for (plat::GameObject* child : o.children())
        fitTree(*child);
    auto* f = o.getComponent<ContentSizeFitter>();
    if (f && f->enabled()) f->fit();
}

void LayoutSystem::arrangeTree(plat::GameObject& o) {
    if (!takesPart(o)) return;
    auto* g = o.getComponent<LayoutGroup>();
    // The group runs before the recursion so that nested groups see the rectangle it has just
    // given them.
    if (g && g->enabled() && o.getComponent<RectTransform>()) g->arrange();
    for (plat::GameObject* child : o.children())
        arrangeTree(*child);
}

void LayoutSystem::layoutTree(plat::GameObject& root) {
    fitTree(root);
    arrangeTree(root);
}

void LayoutSystem::layout() {
    for (Canvas* c : CanvasRegistry::of(device_).activeRoots())
        layoutTree(c->gameObject());
}

}  // namespace plat::ui
