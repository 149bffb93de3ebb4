#pragma once
// One short message at a time over the HUD, with an animation and a sound. There is no
// queue: a new message replaces the shown one at once and restarts the animation.

#include <string>

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/ref.h"
#include "platform/media/animator.h"
#include "platform/media/audio_clip.h"
#include "platform/ui/text.h"

class PlayerNotifications : public plat::Component {
  public:
    plat::Ref<plat::ui::Text> notificationText;
    plat::Ref<plat::media::Animator> notificationAnim;  // has a state "Show"
    plat::media::AudioClipPtr notificationSound;

    static plat::DeviceLocal<plat::Ref<PlayerNotifications>> instance;

    void AddNotification(const std::string& text);

    void awake() override;
};
