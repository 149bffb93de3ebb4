/*
 * Picks and plays the map's short gameplay clips. The pickup and equip lookups share one helper
 * that goes by the item's class, while the wear lookup goes by the clothing's type; all three hand
 * back a clip and leave the playing to the caller. PlayUniversal uses the source that awake
 * fetches from the same object, so awake has to run first.
 */
#include "game/world/GameplaySoundsManager.h"

#include "game/items/Item.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"

plat::DeviceLocal<plat::Ref<GameplaySoundsManager>> GameplaySoundsManager::instance;

void GameplaySoundsManager::PlayUniversal(const Clip& clip) {
    plat::media::AudioSource* source = audioSource.get();
    // The source is checked before the clip, so a call without a clip still logs the missing
    // source.
    if (!source) {
        plat::logWarning(describe() + ": audioSource: variable not assigned!");
        return;
    }
    if (clip) source->playOneShot(clip);
}

void GameplaySoundsManager::awake() {
    instance = plat::Ref<GameplaySoundsManager>(this);
    audioSource = getComponent<plat::media::AudioSource>();
}

PLAT_COMPONENT(GameplaySoundsManager) {
    using G = GameplaySoundsManager;
    // audioSource is not listed because awake fills it from the object itself.
    type.field("pick_default", &G::pick_default)
        .field("pick_gun", &G::pick_gun)
        .field("pick_map", &G::pick_map)
        .field("equip_default", &G::equip_default)
        .field("equip_gun", &G::equip_gun)
        .field("equip_map", &G::equip_map)
        .field("cloth_default", &G::cloth_default)
        .field("cloth_vest", &G::cloth_vest)
        .field("cloth_bp", &G::cloth_bp)
        .field("jumpStart", &G::jumpStart)
        .field("jumpEnd", &G::jumpEnd)
        .field("dropSound", &G::dropSound)
        .field("craftSound", &G::craftSound)
        .field("aimSound", &G::aimSound)
        .field("swim_start", &G::swim_start)
        .field("swim_stop", &G::swim_stop)
        .field("swim_idle", &G::swim_idle)
        .field("swim_goUnder", &G::swim_goUnder)
        .field("swim_slow_above", &G::swim_slow_above)
        .field("swim_fast_above", &G::swim_fast_above)
        .field("swim_slow_under", &G::swim_slow_under)
        .field("swim_fast_under", &G::swim_fast_under);
}

namespace {
// Returns one of the references it was given, so the clips passed in must outlive the result. Both
// callers pass members and copy the chosen one on return.
template <class Clip>
const Clip& byKind(const Item* item, const Clip& fallback, const Clip& gun, const Clip& map) {
    // The casts accept derived classes too, and a null item fails both, which is how "no item"
    // ends at the fallback.
    if (dynamic_cast<const GunItem*>(item)) return gun;
    if (dynamic_cast<const MapItem*>(item)) return map;
    return fallback;
}
}  // namespace

GameplaySoundsManager::Clip GameplaySoundsManager::GetPickupAudio(const Item* item) const {
    return byKind(item, pick_default, pick_gun, pick_map);
}

GameplaySoundsManager::Clip GameplaySoundsManager::GetEquipAudio(const Item* item) const {
    return byKind(item, equip_default, equip_gun, equip_map);
}

GameplaySoundsManager::Clip GameplaySoundsManager::GetWearAudio(const ClothingItem& item) const {
    switch (item.type) {
        case ClothingType::backpack:
            return cloth_bp;
        case ClothingType::vest:
            return cloth_vest;
        // Clothing of any other type shares this clip, so a new type needs no change here until it
        // gets a sound of its own.
        default:
            return cloth_default;
    }
}
