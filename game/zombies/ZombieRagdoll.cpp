/*
 * Keeps a body's parts either simulated or frozen and switches between the two. awake records each
 * part's pose and rigid body and leaves the body frozen; EnableRagdoll restores that pose, starts
 * the physics and applies the push; update counts the time and freezes the body again. The vectors
 * run parallel to bodyParts, so one index means the same part in all of them.
 */
#include "game/zombies/ZombieRagdoll.h"

#include "game/zombies/zombieNetworkManager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

void ZombieRagdoll::awake() {
    const size_t parts = bodyParts.size();
    // Sized before the loop, so a part skipped below still keeps its index, with a null body that
    // the other methods test for.
    startLocalPositions.assign(parts, glm::vec3(0.0f));
    startLocalRotations.assign(parts, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    bodies.assign(parts, nullptr);
    for (size_t i = 0; i < parts; ++i) {
        plat::phys::Collider* part = bodyParts[i].get();
        if (!part) {
            plat::logWarning(describe() + ": body part " + std::to_string(i) +
                             ": variable not assigned!");
            continue;
        }
        auto* body = part->gameObject().getComponent<plat::phys::RigidBody>();
        // A part without a body is left out of the simulation, not a crash.
        if (!body) plat::logWarning(part->gameObject().name() + ": body part without a rigid body");
        bodies[i] = body;
        startLocalPositions[i] = part->transform().localPosition();
        startLocalRotations[i] = part->transform().localRotation();
    }
    // Must come after the loop: DisableRagdoll finds the bodies through the vector just filled.
    DisableRagdoll();
}

void ZombieRagdoll::DisableRagdoll() {
    active = false;
    for (size_t i = 0; i < bodyParts.size(); ++i) {
        plat::phys::Collider* part = bodyParts[i].get();
        // The size check covers a call made before awake has filled bodies; each part is then
        // skipped.
        plat::phys::RigidBody* body = i < bodies.size() ? bodies[i].get() : nullptr;
        if (!part || !body) continue;
        part->setEnabled(false);
        body->setKinematic(true);
        body->setUseGravity(false);
    }
}

void ZombieRagdoll::EnableRagdoll() {
    // Restarting at zero gives a reused body its full freezeTime.
    activeTimer = 0.0f;
    active = true;
    for (size_t i = 0; i < bodyParts.size(); ++i) {
        plat::phys::Collider* part = bodyParts[i].get();
        plat::phys::RigidBody* body = i < bodies.size() ? bodies[i].get() : nullptr;
        if (!part || !body) continue;
        // A reused body starts again from its template pose.
        part->transform().setLocalPosition(startLocalPositions[i]);
        part->transform().setLocalRotation(startLocalRotations[i]);
        part->setEnabled(true);
        body->setKinematic(false);
        body->setUseGravity(true);
        // Nothing of an earlier fall carries over into the fresh push.
        body->setVelocity(glm::vec3(0.0f));
        body->setAngularVelocity(glm::vec3(0.0f));
    }
    plat::phys::RigidBody* pushed = forceApplyBodyPart.get();
    // The parts are already falling by now, so without this body the ragdoll simply drops,
    // unpushed.
    if (!pushed) {
        plat::logWarning(describe() + ": forceApplyBodyPart: variable not assigned!");
        return;
    }
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const float k = plat::Random::Range(-1.0f, 1.0f);
    // Backwards, half as much upwards, and sideways by k. The vector is not normalized, so the
    // strength varies with the draw: its length is about 1.12 for k = 0 and 1.5 for k = 1 or -1,
    // times forceAmount.
    const glm::vec3 direction = up * 0.5f - transform().forward() + transform().right() * k;
    pushed->addForce(forceAmount * direction, plat::phys::ForceMode::Force);
}

void ZombieRagdoll::update() {
    if (!active) return;
    activeTimer += plat::Time::deltaTime();
    if (activeTimer > freezeTime) DisableRagdoll();
}

void ZombieRagdoll::SetAttire(zombieNetworkManager* zombie) {
    plat::media::SkinnedMeshRenderer* own = rend.get();
    plat::media::SkinnedMeshRenderer* theirs = zombie ? zombie->rend.get() : nullptr;
    if (!own || !theirs) {
        plat::logWarning(describe() + ": SetAttire: variable not assigned!");
        return;
    }
    own->setSharedMaterials(theirs->sharedMaterials());
}

PLAT_COMPONENT(ZombieRagdoll) {
    type.field("rend", &ZombieRagdoll::rend)
        .field("bodyParts", &ZombieRagdoll::bodyParts)
        .field("forceApplyBodyPart", &ZombieRagdoll::forceApplyBodyPart)
        .field("forceAmount", &ZombieRagdoll::forceAmount)
        .field("freezeTime", &ZombieRagdoll::freezeTime);
}
