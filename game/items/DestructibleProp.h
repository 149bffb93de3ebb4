#pragma once
// A piece of scenery that breaks when hit: its model gives way to its own copy of a break
// effect, and the whole prop is removed after a delay. Breaking is local to the client whose
// hit found it; every other client keeps its prop intact. Once breaking, further hits do
// nothing. On a device with a keyboard, the T key breaks every intact prop at once.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab_ref.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

class DestructibleProp : public plat::Component {
  public:
    plat::Ref<plat::GameObject> gfx;            // authored: the intact model
    float destroyTime = 2.0f;                   // authored: seconds from the break to the removal
    plat::PrefabRef pref_destroyEffect;         // authored
    plat::Ref<plat::GameObject> destroyEffect;  // the prop's own hidden copy of the effect
    float timer = 0.0f;                         // seconds since the break

    // Breaks the prop (nothing while it is already breaking).
    void Destroy();

    void awake() override;
    void update() override;

  private:
    plat::Routine DestroyAfterDelayRoutine();
};
