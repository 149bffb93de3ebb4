/*
 * Sets the idle animation and draws an index from 0 to 3 on entry; it has no update, so the change
 * to another state comes from outside.
 */
#include "game/zombies/IdleState.h"

#include "game/zombies/ZombieController.h"
#include "game/zombies/ZombieStateColors.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"

void IdleState::onEnter() {
    ZombieController* c = z.get();
    if (!c) return;
    showStateColor(*c, kIdleColor);
    c->setAnimBool("idle");
    if (c->_animator) c->_animator->setInteger("idleIndex", plat::Random::Range(0, 4));
}

PLAT_COMPONENT(IdleState) {
    type.base("ZombieState");
}
