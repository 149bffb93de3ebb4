/*
 * Scans at intervals for zombies around the player's body and hands each one found that player as
 * its target. On start, a body that this client does not own drops the component, while the
 * owner's subscribes to stance changes, which replace the radius the next timed scan uses. The
 * same scan can also be run directly with another radius, without touching the timer.
 */
#include "game/player/EnemyAlerter.h"

#include "game/player/PlayerController.h"
#include "game/player/PoseManager.h"
#include "game/zombies/ZombieController.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/net/network_view.h"
#include "platform/physics/world.h"

void EnemyAlerter::awake() {
    playerController = getComponentInParent<PlayerController>();
}

void EnemyAlerter::start() {
    auto* view = getComponentInParent<plat::net::NetworkView>();
    if (!view || !view->isMine()) {
        // Only the owner notices zombies for its player.
        engine().destroy(this);
        return;
    }
    if (auto* poses = getComponentInParent<PoseManager>()) {
        poses->OnPoseChange.subscribe(this, &EnemyAlerter::SetPose);
    }
}

void EnemyAlerter::update() {
    alertTimer += plat::Time::deltaTime();
    if (alertTimer >= checkInterval) {
        // Restarts from zero without keeping the remainder: with an interval of 1.0, a frame that
        // brings the timer to 1.2 is followed by a full second of waiting. A long frame therefore
        // causes one scan, not several.
        alertTimer = 0.0f;
        AlertEnemies(alertRadius);
    }
}

void EnemyAlerter::AlertEnemies(float radius) {
    // Drops the colliders of the previous scan, so slots past the new count hold no old
    // references.
    for (auto& slot : hitBuffer)
        slot = nullptr;
    int found = plat::phys::World::current().overlapSphere(transform().position(), radius,
                                                           hitBuffer, alertLayer.bits);
    PlayerController* player = playerController.get();
    for (int i = 0; i < found; ++i) {
        plat::phys::Collider* collider = hitBuffer[size_t(i)].get();
        if (!collider) continue;
        // The controller is looked up on the root because the collider that was hit may sit deeper
        // in the zombie's hierarchy.
        plat::GameObject* root = collider->gameObject().root();
        auto* zombie = root ? root->getComponent<ZombieController>() : nullptr;
        if (zombie) zombie->setTarget(player);
    }
}

// A pose other than crouch or stand leaves the radius as it was.
void EnemyAlerter::SetPose(PlayerPose pose) {
    if (pose == PlayerPose::crouch) {
        alertRadius = crouchAlertRad;
    } else if (pose == PlayerPose::stand) {
        alertRadius = standAlertRad;
    }
}

PLAT_COMPONENT(EnemyAlerter) {
    type.field("alertRadius", &EnemyAlerter::alertRadius)
        .field("standAlertRad", &EnemyAlerter::standAlertRad)
        .field("crouchAlertRad", &EnemyAlerter::crouchAlertRad)
        .field("alertLayer", &EnemyAlerter::alertLayer)
        .field("checkInterval", &EnemyAlerter::checkInterval);
}
