#pragma once
// A tall zombie hit while it has no target roars, looks about and takes the first live
// player near it as its target. The roar always runs to its end, even if a stun comes
// meanwhile, and a second hit during it starts no second roar.

#include <array>

#include "game/zombies/ZombieState.h"
#include "platform/core/routine.h"
#include "platform/media/audio_clip.h"
#include "platform/physics/collider.h"

class TakeDamageTallState : public ZombieState {
  public:
    float searchAnimDuration = 2.0f;
    plat::media::AudioClipPtr roarSfx;
    float searchRadius = 25.0f;
    plat::Ref<ZombieState> chase;
    plat::Ref<ZombieState> idle;
    bool aggroRunning = false;
    std::array<plat::Ref<plat::phys::Collider>, 15> overlapResults;

    void onEnter() override;

  private:
    plat::Routine AggroRoutine();
    void CheckForEnemies();
};
