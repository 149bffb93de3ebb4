#pragma once
// The hotbar's row of buttons. It refers to items only (the inventory owns them) and is saved
// in the profile as inventory indexes, -1 for an empty slot.

#include <memory>
#include <vector>

#include "game/items/HotbarScript.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/ref.h"
#include "platform/core/value.h"

class HotbarManager : public plat::Component {
  public:
    static plat::DeviceLocal<plat::Ref<HotbarManager>> instance;

    std::vector<plat::Ref<HotbarScript>> hotbars;  // in screen order
    std::shared_ptr<plat::IntArray> savedSlots;

    void awake() override;
    void onDestroy() override;

    // Restores the slots from saved inventory indexes, read through the inventory's map of
    // saved to restored indexes (so an item skipped by the restore leaves its slot empty).
    void DeserializeData(const std::shared_ptr<plat::IntArray>& slots);
    void CheckForExistingRef(const ItemInstance* instance);
    // Writes the saved form into `savedSlots` and the current profile.
    void SaveData();
};
