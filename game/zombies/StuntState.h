#pragma once
// Stunned by a hit that stuns: the zombie stands still, silent, for its stun time, then picks
// attack, chase or idle by the target's distance. Each stunning hit starts it over.

#include "game/zombies/ZombieState.h"

class StuntState : public ZombieState {
  public:
    plat::Ref<ZombieState> attack;
    plat::Ref<ZombieState> chase;
    plat::Ref<ZombieState> idle;
    float takeDamageTimer = 0.0f;

    void onEnter() override;
    void onUpdate() override;
};
