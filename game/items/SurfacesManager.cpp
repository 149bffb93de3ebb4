/*
 * Maps a hit object's tag to a sound and a pooled effect. GetTagEffects first settles both
 * choices, starting from the defaults, and then makes a single request to the particle manager.
 * awake publishes the component as the instance through which other code can reach it.
 */
#include "game/items/SurfacesManager.h"

#include "game/world/ParticleManager.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

plat::DeviceLocal<plat::Ref<SurfacesManager>> SurfacesManager::instance;

void SurfacesManager::awake() {
    instance = plat::Ref<SurfacesManager>(this);
}

plat::GameObject* SurfacesManager::GetTagEffects(const plat::GameObject& hit, Clip& clip) {
    using Request = plat::GameObject* (ParticleManager::*)();
    // Holds the choice as a member pointer, so no pool is asked until the tag is settled and the
    // manager is known to exist.
    Request request = &ParticleManager::requestDebrisEffect;
    // The clip is written before the manager check, so a caller that gets no effect still has a
    // sound to play.
    clip = defaultHitAudio;
    if (hit.compareTag("Wood") || hit.compareTag("Tree")) {
        clip = woodHitAudio;
        request = &ParticleManager::requestWoodHitEffect;
    } else if (hit.compareTag("Ground")) {
        clip = dirtHitAudio;
        request = &ParticleManager::requestDirtHitEffect;
    } else if (hit.compareTag("Stone")) {
        clip = rockHitAudio;
        request = &ParticleManager::requestRockHitEffect;
    } else if (hit.compareTag("Metal")) {
        clip = metalHitAudio;
        request = &ParticleManager::requestMetalHitEffect;
    } else if (hit.compareTag("WaterContainer")) {
        clip = waterContainerHitAudio;
        request = &ParticleManager::requestWaterHitEffect;
    }
    ParticleManager* particles = ParticleManager::instance.get().get();
    if (!particles) {
        plat::logWarning(describe() + ": no particle manager for the hit effect");
        return nullptr;
    }
    return (particles->*request)();
}

PLAT_COMPONENT(SurfacesManager) {
    using S = SurfacesManager;
    type.field("woodHitAudio", &S::woodHitAudio)
        .field("dirtHitAudio", &S::dirtHitAudio)
        .field("metalHitAudio", &S::metalHitAudio)
        .field("rockHitAudio", &S::rockHitAudio)
        .field("defaultHitAudio", &S::defaultHitAudio)
        .field("waterContainerHitAudio", &S::waterContainerHitAudio);
}
