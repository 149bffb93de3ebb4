#pragma once
// What a hit reaches: zombies and the training dummy implement it; punches, melee swings and
// gun rays call it. The default body does nothing, so an implementer need not supply it.

#include <cstdint>

class IDamageable {
  public:
    virtual ~IDamageable() = default;
    // `amount` is the damage; `stun` asks the target to be stunned.
    virtual void takeDamage(uint8_t amount, bool stun) {
        (void)amount;
        (void)stun;
    }
};
