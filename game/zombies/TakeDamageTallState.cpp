/*
 * Entering with a valid target goes straight to chase. Otherwise a routine roars, waits
 * searchAnimDuration, searches a sphere for a live player and then picks chase or idle by whether
 * one was found.
 */
#include "game/zombies/TakeDamageTallState.h"

#include "game/player/PlayerController.h"
#include "game/zombies/ZombieController.h"
#include "platform/core/registry.h"
#include "platform/physics/world.h"

void TakeDamageTallState::onEnter() {
    ZombieController* c = z.get();
    if (!c) return;
    c->checkTarget();
    if (c->_hasTarget) {
        c->setState(chase.get());
        return;
    }
    // Started on this component rather than on the controller, so the stopAllRoutines call an
    // attack state makes on the controller does not end it.
    if (!aggroRunning) startRoutine(AggroRoutine());
}

plat::Routine TakeDamageTallState::AggroRoutine() {
    aggroRunning = true;
    if (ZombieController* c = z.get()) {
        if (c->audioPlayer && roarSfx) c->audioPlayer->playOneShot(roarSfx);
        c->setAnimBool("aggro");
    }
    co_await plat::WaitForSeconds{searchAnimDuration};
    CheckForEnemies();
    aggroRunning = false;
    // setTarget changes the state by itself only when the default state is current, so the routine
    // has to make the change here.
    if (ZombieController* c = z.get()) c->setState(c->_hasTarget ? chase.get() : idle.get());
}

void TakeDamageTallState::CheckForEnemies() {
    ZombieController* c = z.get();
    if (!c) return;
    glm::vec3 centre = c->_attackPoint ? c->_attackPoint->transform().position() : c->position();
    for (auto& slot : overlapResults)
        slot = nullptr;
    // The array bounds the search: at most 15 colliders are looked at, and just the first `found`
    // slots are read.
    int found = plat::phys::World::current().overlapSphere(
        centre, searchRadius, overlapResults, c->_attackLayer.bits, plat::phys::Triggers::Collide);
    for (int i = 0; i < found; ++i) {
        plat::phys::Collider* collider = overlapResults[size_t(i)].get();
        if (!collider || collider->gameObject().tag() != "Player") continue;
        auto* player = collider->gameObject().getComponent<PlayerController>();
        if (!player || !player->alive) continue;
        // The first match in result order wins, which need not be the nearest player.
        c->setTarget(player);
        return;
    }
}

PLAT_COMPONENT(TakeDamageTallState) {
    type.base("ZombieState")
        .field("searchAnimDuration", &TakeDamageTallState::searchAnimDuration)
        .field("roarSfx", &TakeDamageTallState::roarSfx)
        .field("searchRadius", &TakeDamageTallState::searchRadius)
        .field("chase", &TakeDamageTallState::chase)
        .field("idle", &TakeDamageTallState::idle);
}
