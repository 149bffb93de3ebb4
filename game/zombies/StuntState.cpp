/*
 * Silences the zombie here and on the other clients, waits out takeDmgStuntTime, then chooses the
 * next state from the target and its distance.
 */
#include "game/zombies/StuntState.h"

#include "game/zombies/ZombieController.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"

void StuntState::onEnter() {
    ZombieController* c = z.get();
    if (!c) return;
    c->setAnimBool("takingDamage");
    // setState re-enters a state that is already current, so a further stunning hit comes through
    // here and restarts the wait.
    takeDamageTimer = 0.0f;
    c->SetSound('w', 0);
    if (c->audioPlayer) c->audioPlayer->stop();
}

void StuntState::onUpdate() {
    ZombieController* c = z.get();
    if (!c) return;
    takeDamageTimer += plat::Time::deltaTime();
    if (takeDamageTimer < c->takeDmgStuntTime) return;
    c->checkTarget();
    if (!c->_hasTarget) {
        c->setState(idle.get());
        return;
    }
    float d = c->measureDistance();
    if (d <= c->attackDistance) {
        c->setState(attack.get());
    } else if (d <= c->aggroDistance) {
        c->setState(chase.get());
    } else {
        // Cleared so that setTarget will accept the same player again later.
        c->_hasTarget = false;
        c->setState(idle.get());
    }
}

PLAT_COMPONENT(StuntState) {
    type.base("ZombieState")
        .field("attack", &StuntState::attack)
        .field("chase", &StuntState::chase)
        .field("idle", &StuntState::idle);
}
