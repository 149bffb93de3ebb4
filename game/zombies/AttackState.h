#pragma once
// The regular zombie's melee: while the target stands within reach, swing at it; the
// direction is taken when a swing starts and the ray is cast at the swing's damage point.
// Leaving the state cancels a swing in progress, so a stunned zombie's swing never lands.

#include "game/zombies/ZombieState.h"
#include "platform/core/routine.h"

class AttackState : public ZombieState {
  public:
    bool isAttacking = false;
    plat::Ref<ZombieState> chase;
    plat::Ref<ZombieState> idle;

    void onEnter() override;
    void onExit() override;
    void onUpdate() override;

  private:
    plat::Routine AttackRoutine(plat::Ref<ZombieController> controller,
                                plat::Ref<AttackState> self);
};
