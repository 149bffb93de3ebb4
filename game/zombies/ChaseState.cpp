/*
 * Entering starts the walk animation and sound and asks for a first path; after that a timer
 * spaces out the rechecks, which choose between attacking, following and giving up.
 */
#include "game/zombies/ChaseState.h"

#include "game/hosting/OfflineMode.h"
#include "game/ui/GameSettings.h"
#include "game/zombies/ZombieController.h"
#include "game/zombies/ZombieStateColors.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"

void ChaseState::onEnter() {
    ZombieController* c = z.get();
    if (!c) return;
    showStateColor(*c, kChaseColor);
    stateCheckTimer = 0.0f;
    // Entering without a target leaves this state current but standing; the next recheck finds no
    // target and moves on to idle.
    if (!c->target) {
        plat::logError("Null target slip");
        return;
    }
    c->setAnimBool("walking");
    if (plat::media::AudioSource* audio = c->audioPlayer.get()) {
        audio->setClip(c->walkSound);
        audio->play();
    }
    // Reaches the other clients only, which is why the local source is started separately just
    // above.
    c->SetSound('w', 1);
    c->setDestination(c->targetPosition());
    bool potato = OfflineMode::offline.get() && GameSettings::potatoMode.get();
    currentInterval = potato ? c->potatoModeDestUpdInterval : c->destinationUpdateInterval;
}

void ChaseState::onUpdate() {
    stateCheckTimer += plat::Time::deltaTime();
    if (stateCheckTimer > currentInterval) {
        stateCheckTimer = 0.0f;
        recheck();
    }
}

void ChaseState::recheck() {
    ZombieController* c = z.get();
    if (!c) return;
    c->checkTarget();
    if (!c->_hasTarget) {
        c->setState(idle.get());
        return;
    }
    float d = c->measureDistance();
    // Both limits are inclusive: with attackDistance 2 and aggroDistance 10, a distance of 2
    // attacks, 10 keeps chasing and 10.1 gives up.
    if (d <= c->attackDistance) {
        c->setState(attack.get());
    } else if (d <= c->aggroDistance) {
        currentInterval = c->destinationUpdateInterval * 0.5f;
        c->setDestination(c->targetPosition());
    } else {
        // setTarget ignores a player that is already the held target, so without clearing this the
        // same player could not rouse the zombie again.
        c->_hasTarget = false;
        c->setState(idle.get());
    }
}

void ChaseState::onExit() {
    // Stops the zombie where it stands; the walk loop goes on.
    if (ZombieController* c = z.get()) c->setDestination(c->position());
}

PLAT_COMPONENT(ChaseState) {
    type.base("ZombieState").field("attack", &ChaseState::attack).field("idle", &ChaseState::idle);
}
