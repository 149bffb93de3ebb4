/*
 * Moves the object each frame towards targetY, which flips between the two ends of the bob.
 * Despite its name, startPosition is the running position: its y changes every frame.
 */
#include "game/world/WaterMover.h"

#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

void WaterMover::awake() {
    startPosition = transform().position();
    baseY = startPosition.y;
    targetY = baseY + strength;
}

void WaterMover::update() {
    MoveWater();
}

void WaterMover::MoveWater() {
    float step = plat::Time::deltaTime() * speed;
    plat::Transform& t = transform();
    // The side of targetY gives the direction. With base 2 and strength 0.2 it rises past 2.2, the
    // target becomes 2, and it sinks until it is at or below 2.
    if (t.position().y < targetY) {
        startPosition.y += step * 1.5f;
        t.setPosition(startPosition);
        if (t.position().y > targetY) targetY = baseY;
    } else {
        startPosition.y -= step;
        t.setPosition(startPosition);
        if (t.position().y <= targetY) targetY = baseY + strength;
    }
}

PLAT_COMPONENT(WaterMover) {
    type.field("strength", &WaterMover::strength).field("speed", &WaterMover::speed);
}
