#pragma once
// Makes zombies near the local player notice it: every check interval it looks for zombies
// within a radius that follows the stance (smaller crouching), and the guns alert zombies
// within a shot's loudness. Only the owner's body runs it; the copies of the body on other
// clients remove it. Zombies are told through their target operation, which a client that
// does not run them passes on to the host.
//
// Limits: at most 10 colliders are looked at per check; a zombie with several colliders in
// range is told once per collider.

#include <array>

#include "game/player/WalkingState.h"
#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/ref.h"
#include "platform/physics/collider.h"

class PlayerController;

class EnemyAlerter : public plat::Component {
  public:
    float alertRadius = 15.0f;  // authored start; then follows the stance
    float standAlertRad = 15.0f;
    float crouchAlertRad = 6.0f;
    plat::LayerMask alertLayer;
    float checkInterval = 1.0f;
    float alertTimer = 0.0f;
    plat::Ref<PlayerController> playerController;
    std::array<plat::Ref<plat::phys::Collider>, 10> hitBuffer;

    void AlertEnemies(float radius);
    void SetPose(PlayerPose pose);

    void awake() override;
    void start() override;
    void update() override;
};
