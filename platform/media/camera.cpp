/*
 * Finds cameras by asking the engine afresh on each call, with no list kept here, so enabling,
 * retagging or a new depth shows in the next lookup.
 */
#include "platform/media/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace plat::media {

void Camera::setFieldOfView(float degrees) {
    // NaN would pass through clamp, so non-finite input leaves the old angle.
    if (std::isfinite(degrees)) fieldOfView_ = std::clamp(degrees, 0.00001f, 179.0f);
}

Camera* Camera::main(const plat::Engine& engine) {
    for (Camera* c : engine.findObjectsOfType<Camera>()) {
        if (c->enabled() && c->gameObject().compareTag("MainCamera")) return c;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras(const plat::Engine& engine) {
    std::vector<Camera*> out;
    for (Camera* c : engine.findObjectsOfType<Camera>()) {
        if (c->enabled()) out.push_back(c);
    }
    // Stable, so cameras of equal depth keep the engine's order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

}  // namespace plat::media
