#pragma once
// Standing about: one of four idle animations. A zombie leaves idle only when it is given a
// target or hit.

#include "game/zombies/ZombieState.h"

class IdleState : public ZombieState {
  public:
    void onEnter() override;
};
