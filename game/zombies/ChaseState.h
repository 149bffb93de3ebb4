#pragma once
// Chasing the target: walk towards it, re-checking at intervals (path finding is the costly
// part, so a new path is asked for only then). Close enough: attack; too far: give up.

#include "game/zombies/ZombieState.h"

class ChaseState : public ZombieState {
  public:
    float stateCheckTimer = 0.0f;
    float currentInterval = 0.0f;
    plat::Ref<ZombieState> attack;
    plat::Ref<ZombieState> idle;

    void onEnter() override;
    void onExit() override;
    void onUpdate() override;

  private:
    void recheck();
};
