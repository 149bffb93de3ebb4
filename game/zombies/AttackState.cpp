/*
 * Each update checks the target, then leaves for idle or chase or starts a swing. The swing is a
 * routine with two waits, and isAttacking holds back further decisions until it ends.
 */
#include "game/zombies/AttackState.h"

#include "game/zombies/ZombieController.h"
#include "game/zombies/ZombieStateColors.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"

void AttackState::onEnter() {
    if (ZombieController* c = z.get()) showStateColor(*c, kAttackColor);
}

void AttackState::onUpdate() {
    ZombieController* c = z.get();
    if (!c) return;
    c->checkTarget();
    if (isAttacking) return;
    if (!c->_hasTarget) {
        c->setState(idle.get());
        return;
    }
    if (c->measureDistance() > c->attackDistance) {
        c->setState(chase.get());
        return;
    }
    if (!c->target) {
        plat::logError("Null target slipped");
        return;
    }
    isAttacking = true;
    // Runs on the controller, so leaving the state can stop it there.
    c->startRoutine(AttackRoutine(c, this));
}

// Takes Refs because the controller or the state may be gone after a wait; both are tested again
// before use, and the raw pointer c serves only up to the first wait.
plat::Routine AttackState::AttackRoutine(plat::Ref<ZombieController> controller,
                                         plat::Ref<AttackState> self) {
    ZombieController* c = controller.get();
    if (!c) co_return;
    c->setAnimBool("attacking");
    int r = plat::Random::Range(0, 100);
    // One roll decides both whether to play a sound and which: 0 to 49 plays, and with 3 sounds a
    // roll of 49 picks index 1.
    if (r <= 49 && !c->attackSounds.empty() && c->audioPlayer) {
        c->audioPlayer->playOneShot(c->attackSounds[size_t(r) % c->attackSounds.size()]);
    }
    glm::vec3 direction = c->targetPosition() - c->position();
    float hitPoint = c->attackAnimDamagePoint;
    float rest = c->attackAnimDuration - c->attackAnimDamagePoint;
    co_await plat::WaitForSeconds{hitPoint};
    if (!controller) co_return;
    controller->checkForEnemy(direction);
    co_await plat::WaitForSeconds{rest};
    if (self) self->isAttacking = false;
}

void AttackState::onExit() {
    // A stopped routine does not reach the line that clears this flag, so without this the next
    // stay in the state would wait on a swing that no longer runs.
    isAttacking = false;
    if (ZombieController* c = z.get()) c->stopAllRoutines();
}

PLAT_COMPONENT(AttackState) {
    type.base("ZombieState").field("chase", &AttackState::chase).field("idle", &AttackState::idle);
}
