#pragma once
// Effect pools for tests: a particle manager whose every pool holds a few objects of a
// template named after the pool ("fx_woodHitPool", ...), so a test can tell which pool an
// effect came from. The ragdoll pools' templates carry a ragdoll with two body parts.

#include <string>
#include <utility>
#include <vector>

#include "game/world/ParticleManager.h"
#include "game/zombies/ZombieRagdoll.h"
#include "platform/core/engine.h"
#include "platform/media/skinned_mesh_renderer.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace particle_test {

// Name and field of every pool, in the manager's order.
inline std::vector<std::pair<std::string, ParticleManager::pool ParticleManager::*>> pools() {
    using P = ParticleManager;
    return {{"bloodPool", &P::bloodPool},
            {"zombiePartsPool", &P::zombiePartsPool},
            {"debrisPool", &P::debrisPool},
            {"bloodSplattersPool", &P::bloodSplattersPool},
            {"zombieRagdollPool", &P::zombieRagdollPool},
            {"humanRagdollPool", &P::humanRagdollPool},
            {"woodHitPool", &P::woodHitPool},
            {"dirtHitPool", &P::dirtHitPool},
            {"garbageExplode", &P::garbageExplode},
            {"metalHit", &P::metalHit},
            {"stuffingHit", &P::stuffingHit},
            {"glassExplode", &P::glassExplode},
            {"waterDrain", &P::waterDrain},
            {"rockHitPool", &P::rockHitPool},
            {"tallZombieRagdollPool", &P::tallZombieRagdollPool}};
}

// A ragdoll body: a renderer with two materials and two boxes with rigid bodies, the upper
// one getting the push.
inline void buildRagdoll(plat::GameObject& root) {
    plat::Engine& e = root.engine();
    auto* model = e.createObject("Model", &root)->addComponent<plat::media::SkinnedMeshRenderer>();
    (void)model;
    auto* ragdoll = root.addComponent<ZombieRagdoll>();
    ragdoll->rend = model;
    for (int i = 0; i < 2; ++i) {
        plat::GameObject* part = e.createObject(i == 0 ? "Hips" : "Chest", &root);
        part->transform().setLocalPosition({0.0f, 1.0f + 0.4f * float(i), 0.0f});
        auto* box = part->addComponent<plat::phys::BoxCollider>();
        box->setSize({0.3f, 0.3f, 0.3f});
        ragdoll->bodyParts.emplace_back(box);
        auto* body = part->addComponent<plat::phys::RigidBody>();
        body->setMass(10.0f);
        if (i == 1) ragdoll->forceApplyBodyPart = body;
    }
    ragdoll->forceAmount = 1000.0f;
    ragdoll->freezeTime = 1.0f;
}

inline bool isRagdollPool(const std::string& name) {
    return name.find("Ragdoll") != std::string::npos;
}

// The manager with `count` objects in every pool but those named in `unfilled`.
inline ParticleManager* makePools(plat::Engine& e, int count = 3,
                                  const std::vector<std::string>& unfilled = {}) {
    e.beginConstruction();
    auto* pm = e.createObject("Particles")->addComponent<ParticleManager>();
    for (auto& [name, field] : pools()) {
        bool skip = false;
        for (const auto& u : unfilled)
            skip = skip || u == name;
        if (skip) continue;
        const std::string templ = "fx_" + name;
        if (!e.hasPrefab(templ)) {
            if (isRagdollPool(name)) {
                e.registerPrefab(templ, buildRagdoll);
            } else {
                e.registerPrefab(templ, [](plat::GameObject&) {});
            }
        }
        (pm->*field).pref_particleGo = {plat::PrefabRef(templ)};
        (pm->*field).particle_Count = count;
    }
    e.endConstruction();
    return pm;
}

// The active objects of a pool.
inline std::vector<plat::GameObject*> activeIn(const ParticleManager::pool& p) {
    std::vector<plat::GameObject*> out;
    if (!p.particlePool) return out;
    for (auto& o : *p.particlePool)
        if (o && o->activeSelf()) out.push_back(o.get());
    return out;
}

}  // namespace particle_test
