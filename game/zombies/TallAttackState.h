#pragma once
// The tall zombie's attacks: ground pounds that hurt every player in a sphere around its
// attack point, less with distance, and infect them all; every bigAttackInterval-th attack
// after the first is a bigger pound. Each player is hurt and infected at most once per
// pound, however many colliders it has in the sphere.

#include <array>
#include <string>

#include "game/zombies/ZombieState.h"
#include "platform/core/layers.h"
#include "platform/core/routine.h"
#include "platform/media/audio_clip.h"
#include "platform/physics/collider.h"

class TallAttackState : public ZombieState {
  public:
    bool isAttacking = false;
    plat::Ref<ZombieState> chase;
    plat::Ref<ZombieState> idle;
    plat::media::AudioClipPtr groundPoundSfx, hugePoundSfx, zombieAttackSfx;
    plat::LayerMask attackLayer;
    int regularAttackDamage = 20;
    float regularAttackAOE = 3.0f;
    float regAttAnimDuration = 1.5f;
    float regAttAnimHitPoint = 0.8f;
    int bigAttackInterval = 3;
    int bigAttackDamage = 40;
    float bigAttackAOE = 6.0f;
    float bigAttAnimDuration = 2.5f;
    float bigAttAnimHitPoint = 1.5f;
    int attacks = 0;
    std::array<plat::Ref<plat::phys::Collider>, 15> enemiesInRange;

    void onEnter() override;
    void onExit() override;
    void onUpdate() override;

    // The area attack at the controller's attack point.
    void AOEAttack(float radius, int damage);

  private:
    void startAttack();
    plat::Routine TallAttackRoutine(plat::Ref<TallAttackState> self, float radius, int damage,
                                    float duration, float hitPoint,
                                    plat::media::AudioClipPtr impact, std::string animation);
};
