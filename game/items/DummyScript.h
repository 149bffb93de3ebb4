#pragma once
// A training dummy: a damageable target that plays its hit reaction for a hit at or above
// its threshold. It has no health and never breaks; the stun flag means nothing to it.

#include <cstdint>

#include "game/items/IDamageable.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/media/animator.h"

class DummyScript : public plat::Component, public IDamageable {
  public:
    plat::Ref<plat::media::Animator> anim;  // authored
    int hitTreshold = 20;                   // authored: the smallest damage that reacts

    void takeDamage(uint8_t amount, bool stun) override;
};
