/*
 * Works out where a canvas stands in its tree and keeps the device's list of canvases. A canvas
 * joins the registry in awake and leaves it in onDestroy, and the ray test asks activeRoots for
 * the trees to walk. Nothing about the tree is stored: root, scale and sorting order are looked up
 * through the parents on each call, so they follow a canvas that is moved to another parent.
 */
#include "platform/ui/canvas.h"

#include <algorithm>

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input.h"
#include "platform/ui/layout_system.h"

namespace plat::ui {

namespace {

// Sibling indices from the scene root down, to order objects as the hierarchy does.
std::vector<size_t> hierarchyPath(const plat::GameObject& o) {
    std::vector<size_t> path;
    for (const plat::GameObject* g = &o; g; g = g->parent()) {
        const auto& siblings = g->parent() ? g->parent()->children() : g->engine().roots();
        auto it = std::find(siblings.begin(), siblings.end(), g);
        path.push_back(static_cast<size_t>(it - siblings.begin()));
    }
    // Gathered from the object upwards, then reversed so that comparing two paths decides at the
    // highest level where they differ: {0, 2} sorts before {1}, and a parent {0} before its child
    // {0, 2}.
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

bool Canvas::isRootCanvas() const {
    plat::GameObject* parent = gameObject().parent();
    return !parent || !parent->getComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    // Goes on past the first canvas found, so the topmost one wins.
    for (plat::GameObject* o = gameObject().parent(); o; o = o->parent()) {
        if (auto* c = o->getComponent<Canvas>()) root = c;
    }
    return root;
}

float Canvas::scaleFactor() const {
    const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
    const auto* scaler = root->getComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled()) return 1.0f;
    float f = scaler->factorFor(Input::of(engine().device()).screenSize());
    // A screen of zero size leaves the scaler without a usable factor, and raycastAll divides by
    // this result.
    return f > 0.0f && std::isfinite(f) ? f : 1.0f;
}

int Canvas::effectiveSortingOrder() const {
    if (isRootCanvas() || overrideSorting) return sortingOrder;
    return const_cast<Canvas*>(this)->rootCanvas()->sortingOrder;
}

void Canvas::awake() {
    plat::Device& device = engine().device();
    // The interface's subsystems, made in the order their frame phases should run.
    Input::of(device);
    EventSystem::of(device);
    LayoutSystem::of(device);
    CanvasRegistry::of(device).add(this);
}

void Canvas::onDestroy() {
    CanvasRegistry::of(engine().device()).remove(this);
}

CanvasRegistry& CanvasRegistry::of(plat::Device& device) {
    return device.subsystem<CanvasRegistry>();
}

void CanvasRegistry::remove(Canvas* canvas) {
    // Entries whose canvas is already gone are swept out as well.
    std::erase_if(canvases_,
                  [canvas](const plat::Ref<Canvas>& c) { return !c || c.get() == canvas; });
}

std::vector<Canvas*> CanvasRegistry::activeRoots() const {
    std::vector<std::pair<std::vector<size_t>, Canvas*>> found;
    for (const auto& ref : canvases_) {
        Canvas* c = ref.get();
        if (!c || c->destroyPending() || !c->enabled() || !c->gameObject().activeInHierarchy() ||
            !c->isRootCanvas()) {
            continue;
        }
        found.emplace_back(hierarchyPath(c->gameObject()), c);
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Canvas*> out;
    for (auto& f : found)
        out.push_back(f.second);
    return out;
}

}  // namespace plat::ui
