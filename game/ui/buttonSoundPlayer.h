#pragma once
// A click sound for every button: at start each button of the scene, active or not, gets a
// listener that plays the source's clip once over whatever it is playing. Buttons made
// later get none.

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/media/audio_source.h"

class buttonSoundPlayer : public plat::Component {
  public:
    plat::Ref<plat::media::AudioSource> buttonSource;

    void start() override;
};
