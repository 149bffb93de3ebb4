#pragma once
// Item definitions: one authored asset per file in the folder "Items", of one of thirteen
// kinds. A definition is shared by every instance of it and never changes during play.
//
// `use` is what pressing the use input does with the held item. The kinds whose use belongs
// to the held-item and gun components (guns, melee weapons, clocks, consumables) override it
// where those components live; every other kind's use does nothing, but the radio's, which
// plays the next song.

#include <memory>
#include <string>
#include <vector>

#include "game/items/ItemEnums.h"
#include "game/player/EffectType.h"
#include "platform/core/asset.h"
#include "platform/core/prefab_ref.h"
#include "platform/media/animator_controller.h"
#include "platform/media/audio_clip.h"
#include "platform/media/material.h"

class ItemsManager;

// Row import: an authoring aid that fills a definition from one table row.
class IStringArrayHandler {
  public:
    virtual ~IStringArrayHandler() = default;
    virtual void setData(const std::vector<std::string>& row) = 0;
};

class Item : public plat::Asset, public IStringArrayHandler {
  public:
    std::string id;  // catalogue key; first entry of the item record
    std::string title;
    std::string description;
    std::string icon;    // sprite name
    plat::PrefabRef go;  // the model: held, worn, and the world copy unless differentGoOnMap
    bool differentGoOnMap = false;
    plat::PrefabRef mapGo;  // the world copy's model when differentGoOnMap is set
    std::shared_ptr<plat::media::AnimatorOverrideController> animations;
    bool unequippable = false;

    virtual void use(ItemsManager* user) const;
    // Sets `id` from row[0] and `title` from row[1]; a short row changes what it reaches.
    void setData(const std::vector<std::string>& row) override;
};

class WeaponItem : public Item {
  public:
    int damage = 0;
    plat::media::AudioClipPtr useSound;  // authored; nothing plays it
    // As Item's, then `damage` from row[2] when it reads as an integer.
    void setData(const std::vector<std::string>& row) override;
};

class GunItem : public WeaponItem {
  public:
    plat::media::AudioClipPtr shootSound;
    plat::media::AudioClipPtr reloadSound;
    float reloadDurationDefault = 1.0f;
    bool sharesReloadAnim = false;
    float reloadDuration = 1.0f;
    FireMode fireMode = FireMode::single;
    MagType magType = MagType::pistol;
    int maxAmmo = 0;
    int fireRate = 60;  // rounds per minute
    float accuracy = 0.0f;
    float recoil = 0.0f;
    float loudness = 0.0f;
    int aimFov = 60;
    int range = 100;
    float singleShotBreakDuration = 0.0f;
    plat::media::AudioClipPtr breakActionAudio;
    bool shotgunShot = false;
    int shellsCount = 1;
    bool isSniper = false;
    std::string scopeImage;  // sprite name
    // Fires through the holder's guns component.
    void use(ItemsManager* user) const override;
};

class MeleeItem : public WeaponItem {
  public:
    float useAnimTime = 1.0f;
    bool sharesAnimations = false;
    float defaultAnimTime = 1.0f;
    float hitAnimTime = 0.5f;
    MeleeType type = MeleeType::blunt;
    // One swing.
    void use(ItemsManager* user) const override;
};

// A clock swung as a weapon strikes twice at the same moment.
class ClockItem : public MeleeItem {
  public:
    void use(ItemsManager* user) const override;
};

class magItem : public Item {
  public:
    MagType type = MagType::pistol;
    int minAmmo = 0;
    int maxAmmo = 0;
};

class ConsumableItem : public Item {
  public:
    plat::media::AudioClipPtr useSound;
    int health = 0;
    int food = 0;
    int water = 0;
    int infection = 0;  // counts down: a positive value cures
    bool hasEffect = false;
    EffectType effect = EffectType::hunger;
    int nauseaChance = 0;  // percent, for items with food above 0
    float useDuration = 1.0f;
    // Consumed over useDuration; medicines too.
    void use(ItemsManager* user) const override;
};

class MedicineItem : public ConsumableItem {
  public:
    bool cures = false;
    EffectType effectCured = EffectType::hunger;
};

class ClothingItem : public Item {
  public:
    ClothingType type = ClothingType::top;
    bool hasStorage = false;
    int storageSpace = 0;  // negative counts as 0
    int armour = 0;
    int renderQueue = 2450;        // not read
    plat::media::MaterialPtr mat;  // body material for the top and bottom slots
    std::string texture;           // authored; not read

    // The extra inventory slots this item gives while worn.
    int storageSlots() const { return hasStorage && storageSpace > 0 ? storageSpace : 0; }
};

class MapItem : public Item {};
class CompassItem : public Item {};
class MaterialItem : public Item {};
class BookItem : public Item {};

class RadioItem : public Item {
  public:
    // Plays the next song.
    void use(ItemsManager* user) const override;
};

using ItemPtr = std::shared_ptr<const Item>;
