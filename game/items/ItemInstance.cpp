/*
 * Gives each item its instance id, draws the starting rounds of guns and magazines, and turns an
 * instance into an item record and back. Writing goes through serializeData, which asks the
 * virtual getStateData for the rounds; reading goes through deserializeState, which ends in the
 * virtual setStateData. Rounds read back pass clampRounds, so a record cannot push them outside 0
 * to maxAmmo.
 */
#include "game/items/ItemInstance.h"

#include <algorithm>

#include "game/common/InstanceIdsManager.h"
#include "platform/core/random.h"

namespace {
// Rounds read from a record stay within what the definition holds.
int clampRounds(int rounds, int maxAmmo) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With maxAmmo 30, 45 becomes 30 and -3 becomes 0.
    return std::clamp(rounds, 0, std::max(maxAmmo, 0));
}

plat::Value roundsState(int ammo) {
    return plat::Value(plat::IntArray{ammo});
}
}  // namespace

ItemInstance::ItemInstance(ItemPtr definition)
    : item(std::move(definition)), instanceId(InstanceIdsManager::getId()) {}

plat::Value ItemInstance::serializeData() const {
    return plat::Value(plat::ValueArray{plat::Value(item ? item->id : std::string()),
                                        plat::Value(static_cast<int32_t>(instanceId)),
                                        getStateData(), plat::Value()});
}

void ItemInstance::deserializeState(const plat::ValueArray& record) {
    // Either branch replaces the id the constructor drew.
    if (const int32_t* id = record.size() > 1 ? record[1].asInt() : nullptr) {
        instanceId = *id;
    } else {
        instanceId = InstanceIdsManager::getId();
    }
    std::shared_ptr<plat::IntArray> state = record.size() > 2 ? record[2].asIntArray() : nullptr;
    if (!state && record.size() > 2) {
        // A stored world's state: boxed ints, already checked by the record check.
        if (const plat::ValueArray* boxed = record[2].arrayData()) {
            state = std::make_shared<plat::IntArray>();
            for (const plat::Value& v : *boxed)
                state->push_back(v.asInt() ? *v.asInt() : 0);
        }
    }
    // A null state changes nothing: a gun or magazine then keeps the rounds its constructor drew.
    setStateData(state);
}

GunInstance::GunInstance(std::shared_ptr<const GunItem> definition) : ItemInstance(definition) {
    const int max = definition ? definition->maxAmmo : 0;
    // Multiplying before dividing matters in whole numbers, where 6 / 10 alone is 0. For maxAmmo
    // 30 the draw runs from 18 to 29.
    ammo = plat::Random::Range(max * 6 / 10, max);
}

plat::Value GunInstance::getStateData() const {
    return roundsState(ammo);
}

void GunInstance::setStateData(const std::shared_ptr<plat::IntArray>& state) {
    if (state && !state->empty()) ammo = clampRounds((*state)[0], gun().maxAmmo);
}

std::string GunInstance::getCountText() const {
    return std::to_string(ammo);
}

MagInstance::MagInstance(std::shared_ptr<const magItem> definition) : ItemInstance(definition) {
    const int min = definition ? definition->minAmmo : 0;
    const int max = definition ? definition->maxAmmo : 0;
    ammo = min == max ? max : plat::Random::Range(min, max);
}

plat::Value MagInstance::getStateData() const {
    return roundsState(ammo);
}

void MagInstance::setStateData(const std::shared_ptr<plat::IntArray>& state) {
    if (state && !state->empty()) ammo = clampRounds((*state)[0], mag().maxAmmo);
}

std::string MagInstance::getCountText() const {
    return std::to_string(ammo) + "/" + std::to_string(mag().maxAmmo);
}
