#pragma once
// The crafting tab's screen: refreshes every recipe panel whenever it becomes active.

#include "game/items/CraftingUIManager.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Crafting {

class CraftScreen : public plat::Component {
  public:
    plat::Ref<CraftingUIManager> craftUI;  // found in the scene when not authored

    void awake() override;
    void onEnable() override;
};

}  // namespace Crafting
