/*
 * Reads the sea level once at start, then overwrites the object's height every frame, leaving x
 * and z alone. A later change of the sea level is not picked up.
 */
#include "game/world/WaterRipples.h"

#include "game/world/EnvironmentManager.h"

#include "platform/core/registry.h"
#include "platform/core/transform.h"

void WaterRipples::start() {
    if (EnvironmentManager* environment = EnvironmentManager::instance->get())
        seaLevel = environment->seaLevel;
    surfaceY = seaLevel + 0.01f;
}

void WaterRipples::update() {
    plat::Transform& t = transform();
    glm::vec3 p = t.position();
    p.y = surfaceY;
    t.setPosition(p);
}

PLAT_COMPONENT(WaterRipples) {
    type.field("seaLevel", &WaterRipples::seaLevel);
}
