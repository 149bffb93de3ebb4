#pragma once
// The map's library of short gameplay sounds, one per client: the clips for picking up,
// equipping and wearing items, jumping and landing, dropping, crafting, aiming and swimming,
// which other components play on their own sources, and a flat source of its own for
// one-shots that belong to no object in the world (notifications, a finished craft).

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/ref.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"

class Item;
class ClothingItem;

class GameplaySoundsManager : public plat::Component {
  public:
    using Clip = plat::media::AudioClipPtr;

    // Authored, in the order the map lists them.
    Clip pick_default, pick_gun, pick_map;
    Clip equip_default, equip_gun, equip_map;
    Clip cloth_default, cloth_vest, cloth_bp;
    Clip jumpStart, jumpEnd;
    Clip dropSound;
    Clip craftSound;
    Clip aimSound;
    Clip swim_start, swim_stop, swim_idle, swim_goUnder, swim_slow_above, swim_fast_above,
        swim_slow_under, swim_fast_under;

    // The source on this object, taken at creation.
    plat::Ref<plat::media::AudioSource> audioSource;

    static plat::DeviceLocal<plat::Ref<GameplaySoundsManager>> instance;

    // Plays the clip once over whatever the source plays; nothing for no clip.
    void PlayUniversal(const Clip& clip);

    // The clip for picking up or taking in hand an item: its own for guns and maps, the
    // default for anything else and for no item.
    Clip GetPickupAudio(const Item* item) const;
    Clip GetEquipAudio(const Item* item) const;
    // The clip for putting clothing on: the backpack's, the vest's, or the default.
    Clip GetWearAudio(const ClothingItem& item) const;

    void awake() override;
};
