/*
 * Plays one animation per sufficient hit and keeps no state between hits.
 */
#include "game/items/DummyScript.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"

void DummyScript::takeDamage(uint8_t amount, bool /*stun*/) {
    // The comparison is made in int, so with 20 a hit of 19 is ignored.
    if (amount < hitTreshold) return;
    plat::media::Animator* animator = anim.get();
    if (!animator) {
        plat::logWarning(describe() + ": anim: variable not assigned!");
        return;
    }
    animator->play("GetHit");
}

PLAT_COMPONENT(DummyScript) {
    type.interface("IDamageable")
        .field("anim", &DummyScript::anim)
        .field("hitTreshold", &DummyScript::hitTreshold);
}
