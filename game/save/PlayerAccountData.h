#pragma once
// The device's account: coins and the cosmetics and emotes bought with them. One file per
// device.

#include <cstdint>
#include <memory>

#include "game/save/CurrentRecord.h"
#include "game/save/SaveFormat.h"
#include "platform/core/value.h"

class PlayerAccountData {
  public:
    int32_t currency = 0;                                 // the coin balance
    std::shared_ptr<NullableStringArray> ownedCosmetics;  // ids of bought cosmetics
    std::shared_ptr<plat::IntArray> ownedEmotes;          // animator ids of bought emotes

    // The device's current account; first made with 0 coins, no cosmetics and no emote array.
    static CurrentRecord<PlayerAccountData> current;
    static std::shared_ptr<PlayerAccountData> createCurrent();

    // 0 coins, both lists empty.
    void ResetToDefaults();

    // The file's root.
    void encode(GraphEncoder& out) const;
    plat::nrbf::Value toGraph(GraphWriter& out) const;
    static std::shared_ptr<PlayerAccountData> fromGraph(const plat::nrbf::Value& root,
                                                        GraphReader& in);
};
