#pragma once
// Chooses the impact effect and sound of a hit by the tag of the surface that was hit: wood
// and trees, ground, stone, metal, water containers, and debris with a default sound for
// anything else. Only the hit object's own tag counts, not its root's. The effect comes from
// the map's pools; the caller places it and plays the clip. Shown only on the client whose
// hit found the surface.

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/media/audio_clip.h"

class SurfacesManager : public plat::Component {
  public:
    using Clip = plat::media::AudioClipPtr;

    // Authored.
    Clip woodHitAudio, dirtHitAudio, metalHitAudio, rockHitAudio, defaultHitAudio,
        waterContainerHitAudio;

    static plat::DeviceLocal<plat::Ref<SurfacesManager>> instance;

    // The pooled effect for the hit object (none when its pool gives nothing), and its sound
    // in `clip`.
    plat::GameObject* GetTagEffects(const plat::GameObject& hit, Clip& clip);

    void awake() override;
};
