#pragma once
// The muffled heartbeat of a badly hurt player: at 30 health or less a loop plays, growing
// louder as health falls, and a low-pass filter muffles the game's sound; above 30 both are
// off. The loudness eases toward its target slowly. The owner's health changes drive it.

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/media/audio_low_pass_filter.h"
#include "platform/media/audio_source.h"

class LowHealthSFX : public plat::Component {
  public:
    plat::Ref<plat::media::AudioLowPassFilter> muffleEffect;  // authored
    plat::Ref<plat::media::AudioSource> loopSource;           // on this object
    bool effectOn = false;
    float volumeOffset = 0.0f;  // 1 - the source's authored volume
    float targetVolume = 0.0f;
    float currentVolume = 0.0f;

    // Called whenever the body's health is set, with on exactly at 30 or less.
    void EnableEffect(bool on, int health);

    void awake() override;
    void start() override;
    void update() override;
};
