/*
 * An attack is a routine on the controller: it starts the animation, waits for the hit point,
 * strikes the players in a sphere and waits out the rest, while isAttacking holds back the
 * update's decisions. Both onEnter and onUpdate go through startAttack, which picks the regular or
 * the big set of values from the running count in attacks. enemiesInRange is scratch space,
 * refilled by each area attack.
 */
#include "game/zombies/TallAttackState.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "game/player/PlayerController.h"
#include "game/zombies/ZombieController.h"
#include "game/zombies/ZombieStateColors.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/physics/world.h"

void TallAttackState::onEnter() {
    ZombieController* c = z.get();
    if (!c) return;
    showStateColor(*c, kAttackColor);
    // The first attack starts without a reach test; onUpdate makes that test before each further
    // one.
    startAttack();
}

void TallAttackState::onUpdate() {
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
    startAttack();
}

void TallAttackState::startAttack() {
    ZombieController* c = z.get();
    if (!c) return;
    if (!c->target) {
        plat::logError("Null target slipped");
        return;
    }
    // Testing attacks == 0 keeps this warning to the time before the first attack is counted, not
    // once per attack.
    if (bigAttackInterval <= 0 && attacks == 0) {
        plat::logWarning(describe() + ": bigAttackInterval " + std::to_string(bigAttackInterval) +
                         " never makes a big attack");
    }
    // With an interval of 3 the counts 3, 6 and 9 are big, so the fourth, seventh and tenth
    // attacks. The first test keeps count 0 regular, as 0 % 3 is also 0; the second avoids a
    // remainder by zero.
    bool big = attacks > 0 && bigAttackInterval > 0 && attacks % bigAttackInterval == 0;
    isAttacking = true;
    // Runs on the controller, so leaving the state can stop it there.
    if (big) {
        c->startRoutine(TallAttackRoutine(this, bigAttackAOE, bigAttackDamage, bigAttAnimDuration,
                                          bigAttAnimHitPoint, hugePoundSfx, "attackingBig"));
    } else {
        c->startRoutine(TallAttackRoutine(this, regularAttackAOE, regularAttackDamage,
                                          regAttAnimDuration, regAttAnimHitPoint, groundPoundSfx,
                                          "attacking"));
    }
    // Not reset on leaving the state, so the rhythm of big attacks carries over from one stay to
    // the next, and a cancelled attack counts too.
    attacks += 1;
}

// All parameters are held by value, since the routine outlives the call that starts it and
// references could dangle across the waits.
plat::Routine TallAttackState::TallAttackRoutine(plat::Ref<TallAttackState> self, float radius,
                                                 int damage, float duration, float hitPoint,
                                                 plat::media::AudioClipPtr impact,
                                                 std::string animation) {
    if (!self || !self->z) co_return;
    ZombieController* c = self->z.get();
    c->setAnimBool(animation);
    if (c->audioPlayer && self->zombieAttackSfx) c->audioPlayer->playOneShot(self->zombieAttackSfx);
    co_await plat::WaitForSeconds{hitPoint};
    // During the wait the state or its controller may have gone, so both are tested and c is
    // fetched afresh below.
    if (!self || !self->z) co_return;
    self->AOEAttack(radius, damage);
    c = self->z.get();
    if (c->audioPlayer && impact) c->audioPlayer->playOneShot(impact);
    // The two waits add up to the whole duration: with the default values 0.8 + 0.7 s for a
    // regular attack and 1.5 + 1.0 s for a big one.
    co_await plat::WaitForSeconds{duration - hitPoint};
    if (self) self->isAttacking = false;
}

void TallAttackState::AOEAttack(float radius, int damage) {
    ZombieController* c = z.get();
    // The negated test also turns away a NaN radius, and it protects the division by radius
    // further down.
    if (!c || !(radius > 0.0f)) return;  // no sphere, no damage
    glm::vec3 centre = c->_attackPoint ? c->_attackPoint->transform().position() : c->position();
    for (auto& slot : enemiesInRange)
        slot = nullptr;
    int found = plat::phys::World::current().overlapSphere(
        centre, radius, enemiesInRange, attackLayer.bits, plat::phys::Triggers::Collide);
    std::vector<PlayerController*> struck;
    for (int i = 0; i < found; ++i) {
        plat::phys::Collider* collider = enemiesInRange[size_t(i)].get();
        if (!collider) continue;
        plat::GameObject& object = collider->gameObject();
        if (object.tag() != "Player") continue;
        auto* player = object.getComponent<PlayerController>();
        if (!player || !player->alive) continue;
        // A body with several colliders in the sphere is struck once.
        if (std::find(struck.begin(), struck.end(), player) != struck.end()) continue;
        struck.push_back(player);
        // Infection does not depend on distance: a player touched at the very edge gets the full
        // amount even when the damage comes out as nothing.
        player->GetInfected(static_cast<uint8_t>(std::clamp(c->infectionDeal, 0, 255)));
        float d = glm::distance(player->transform().position(), centre);
        // Damage falls off linearly and is rounded up: 20 damage and radius 3 give 10 at distance
        // 1.5. A collider can reach into the sphere while its player's position lies outside; at
        // distance 4.5 the result is -10, which the next lines turn into no damage.
        float amount = std::ceil((1.0f - d / radius) * static_cast<float>(damage));
        // takeDamage takes a byte, so 300 is cut to 255 rather than wrapping to 44.
        int dealt = std::clamp(static_cast<int>(std::max(amount, -1.0f)), -1, 255);
        if (dealt >= 1) player->takeDamage(static_cast<uint8_t>(dealt), false);
    }
}

void TallAttackState::onExit() {
    // The stopped routine cannot clear the flag itself; left set, it would block attacks on the
    // next entry.
    isAttacking = false;
    if (ZombieController* c = z.get()) c->stopAllRoutines();
}

PLAT_COMPONENT(TallAttackState) {
    type.base("ZombieState")
        .field("chase", &TallAttackState::chase)
        .field("idle", &TallAttackState::idle)
        .field("groundPoundSfx", &TallAttackState::groundPoundSfx)
        .field("hugePoundSfx", &TallAttackState::hugePoundSfx)
        .field("zombieAttackSfx", &TallAttackState::zombieAttackSfx)
        .field("attackLayer", &TallAttackState::attackLayer)
        .field("regularAttackDamage", &TallAttackState::regularAttackDamage)
        .field("regularAttackAOE", &TallAttackState::regularAttackAOE)
        .field("regAttAnimDuration", &TallAttackState::regAttAnimDuration)
        .field("regAttAnimHitPoint", &TallAttackState::regAttAnimHitPoint)
        .field("bigAttackInterval", &TallAttackState::bigAttackInterval)
        .field("bigAttackDamage", &TallAttackState::bigAttackDamage)
        .field("bigAttackAOE", &TallAttackState::bigAttackAOE)
        .field("bigAttAnimDuration", &TallAttackState::bigAttAnimDuration)
        .field("bigAttAnimHitPoint", &TallAttackState::bigAttAnimHitPoint);
}
