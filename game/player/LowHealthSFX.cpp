/*
 * Switches a looping sound and a low-pass filter together, and sets the loop's target volume from
 * the health passed in. The per-frame update eases the volume toward that target while the effect
 * is on.
 */
#include "game/player/LowHealthSFX.h"

#include "game/common/GameUtils.h"
#include "platform/core/registry.h"

void LowHealthSFX::awake() {
    loopSource = getComponent<plat::media::AudioSource>();
    if (loopSource) volumeOffset = 1.0f - loopSource->volume();
}

void LowHealthSFX::start() {
    // Forces everything off, whatever was authored.
    effectOn = true;
    // The flag set above makes this call see a change, so both components really are disabled.
    EnableEffect(false, 100);
}

void LowHealthSFX::EnableEffect(bool on, int health) {
    plat::media::AudioSource* source = loopSource.get();
    if (on != effectOn) {
        effectOn = on;
        if (source) source->setEnabled(on);
        if (muffleEffect) muffleEffect->setEnabled(on);
    }
    if (source && source->isPlaying() != on) {
        if (on) {
            source->play();
        } else {
            source->stop();
            return;
        }
    }
    if (!on) return;
    // Health 30 gives 0.05 and health 10 gives 1.0, before the offset. An authored volume of 0.8
    // makes the offset 0.2, lowering the latter to 0.8.
    targetVolume = (static_cast<float>(health) * -4.75f + 147.5f) / 100.0f - volumeOffset;
}

void LowHealthSFX::update() {
    if (!effectOn) return;
    GameUtils::SmoothTowards(currentVolume, targetVolume, 0.03f);
    if (loopSource) loopSource->setVolume(currentVolume);
}

PLAT_COMPONENT(LowHealthSFX) {
    type.field("muffleEffect", &LowHealthSFX::muffleEffect);
}
