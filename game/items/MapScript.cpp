/*
 * Moves a map pointer to match this object's world position and turns it to the heading of the
 * root object. The scale between world and map is worked out once in start, so limits changed
 * later have no effect on it, and update then places the pointer each frame within the local
 * limits.
 */
#include "game/items/MapScript.h"

#include <cmath>

#include "game/items/CompassScript.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace {
// The value kept within [min, max]; limits authored the wrong way round give a limit, never
// fail.
float clampTo(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

bool usableScale(float scale) {
    return std::isfinite(scale) && scale != 0.0f;
}
}  // namespace

void MapScript::start() {
    // World units per map unit on each axis: a world range of -500 to 500 over a map range of -50
    // to 50 gives 10. An empty map range gives infinity or NaN and an empty world range 0, which
    // usableScale refuses.
    mapScale = glm::abs(WorldLimitMax - WorldLimitMin) / glm::abs(localLimitMax - localLimitMin);
    playerRoot = plat::Ref<plat::GameObject>(gameObject().root());
    if (plat::GameObject* marker = pointer.get()) {
        pointerDepth = marker->transform().localPosition().z;
    } else {
        plat::logWarning(describe() + ": pointer: variable not assigned!");
    }
    placeable_ = usableScale(mapScale.x) && usableScale(mapScale.y);
    if (!placeable_)
        plat::logWarning(describe() +
                         ": the map's world or map range is empty; the pointer "
                         "stays at the lower limits");
}

void MapScript::update() {
    plat::GameObject* marker = pointer.get();
    if (!marker) return;
    glm::vec3 local(localLimitMin.x, localLimitMin.y, pointerDepth);
    if (placeable_) {
        const glm::vec3 p = transform().position();
        local.x = clampTo(p.x / mapScale.x + offset.x, localLimitMin.x, localLimitMax.x);
        // The map's y comes from the world's z: at scale 10 and no offset, z = 200 lands at y =
        // 20.
        local.y = clampTo(p.z / mapScale.y + offset.y, localLimitMin.y, localLimitMax.y);
    }
    marker->transform().setLocalPosition(local);
    if (plat::GameObject* root = playerRoot.get()) {
        const float angle = CompassScript::HeadingAngle(root->transform().forward());
        marker->transform().setLocalEulerAngles(glm::vec3(0.0f, 0.0f, angle));
    }
}

PLAT_COMPONENT(MapScript) {
    type.field("pointer", &MapScript::pointer)
        .field("localLimitMin", &MapScript::localLimitMin)
        .field("localLimitMax", &MapScript::localLimitMax)
        .field("WorldLimitMin", &MapScript::WorldLimitMin)
        .field("WorldLimitMax", &MapScript::WorldLimitMax)
        .field("offset", &MapScript::offset);
}
