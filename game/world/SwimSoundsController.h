#pragma once
// The local swimmer's sounds: a loop chosen by the walking state and whether the head is
// under water, and one-shots on entering and leaving the water and on diving. It sits in
// the part of the body that only the owner keeps and follows the movement's water events;
// the clips are the map's gameplay sounds. Without a movement controller it does nothing.

#include "game/player/FirstPersonController.h"
#include "game/player/WalkingState.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/media/audio_source.h"

class SwimSoundsController : public plat::Component {
  public:
    plat::Ref<FirstPersonController> firstPersonController;  // authored or found at start
    plat::Ref<plat::media::AudioSource> audioSource;         // on this object
    bool headUnderwater = false;
    WalkingState lastWalkingState = WalkingState::standing;

    void HandleHeadUnderwater(bool under);
    void HandleBodyUnderwater(bool in);
    // Stops the loop out of the water, else (re)starts the loop of the present situation.
    void UpdateSwimLoop();

    void awake() override;
    void start() override;
    void update() override;

  private:
    void PlayOneShot(const plat::media::AudioClipPtr& clip);
};
