#pragma once
// The look the player chose and the emotes the player equipped: one small record per device,
// kept in the cosmetics file.

#include <memory>

#include "game/save/CurrentRecord.h"
#include "game/save/SaveFormat.h"
#include "platform/core/value.h"

namespace cosmetics {

class CosmeticsData {
  public:
    static constexpr size_t kSlots = 5;  // hair, beard, skin colour, hair colour, tattoo
    static constexpr size_t kEmoteSlots = 5;

    bool initialized = false;                          // the arrays below were created
    std::shared_ptr<NullableStringArray> cosmeticIds;  // the chosen cosmetic's id per slot
    std::shared_ptr<plat::IntArray> emotesIds;         // equipped emotes' animator ids, 0 empty

    // The device's record; first made initialised.
    static CurrentRecord<CosmeticsData> current;
    static std::shared_ptr<CosmeticsData> createCurrent();

    // Five empty id slots, five empty emote slots, initialised.
    void Initialize();

    plat::nrbf::Value toGraph(GraphWriter& out) const;
    static std::shared_ptr<CosmeticsData> fromGraph(const plat::nrbf::Value& root, GraphReader& in);
};

}  // namespace cosmetics
