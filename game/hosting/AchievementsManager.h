#pragma once
// A placeholder of the menu scene without behaviour; nothing sets its instance.

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/ref.h"

class AchievementsManager : public plat::Component {
  public:
    static plat::DeviceLocal<plat::Ref<AchievementsManager>> instance;
};
