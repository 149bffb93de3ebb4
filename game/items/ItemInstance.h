#pragma once
// A concrete item: its definition, a unique instance id and, for guns and magazines, the
// rounds they hold. Instances are written to saves and remote calls in one form only, the
// item record:
//   [0] string: the definition's id
//   [1] int: the instance id
//   [2] int array of one entry (the rounds) for guns and magazines, else null
//   [3] null (reserved)
// An instance belongs to one holder at a time (the inventory, a clothing slot, a world item);
// instances are compared by identity.

#include <memory>
#include <string>

#include "game/items/Item.h"
#include "platform/core/value.h"

// Text an inventory slot shows beside the icon.
class ICountText {
  public:
    virtual ~ICountText() = default;
    virtual std::string getCountText() const = 0;
};

class ItemInstance {
  public:
    // Takes a fresh instance id from the device's counter.
    explicit ItemInstance(ItemPtr definition);
    virtual ~ItemInstance() = default;
    ItemInstance(const ItemInstance&) = delete;
    ItemInstance& operator=(const ItemInstance&) = delete;

    ItemPtr item;  // null only for an instance built from a null definition
    int instanceId = 0;

    // The per-kind state of the record: null for a plain instance.
    virtual plat::Value getStateData() const { return {}; }
    // Applies a state array (ignored by a plain instance).
    virtual void setStateData(const std::shared_ptr<plat::IntArray>& state) { (void)state; }

    // The instance's item record.
    plat::Value serializeData() const;
    // Applies a record already checked by itemsDatabase::deserializeData: its id (a fresh one
    // when the record has none) and its state.
    void deserializeState(const plat::ValueArray& record);
};

class GunInstance : public ItemInstance, public ICountText {
  public:
    // Starts with a random count of rounds in [maxAmmo * 6 / 10, maxAmmo): never full.
    explicit GunInstance(std::shared_ptr<const GunItem> definition);
    int ammo = 0;

    plat::Value getStateData() const override;
    void setStateData(const std::shared_ptr<plat::IntArray>& state) override;
    std::string getCountText() const override;
    const GunItem& gun() const { return static_cast<const GunItem&>(*item); }
};

class MagInstance : public ItemInstance, public ICountText {
  public:
    // Starts full when minAmmo equals maxAmmo, else with a random count in [minAmmo, maxAmmo).
    explicit MagInstance(std::shared_ptr<const magItem> definition);
    int ammo = 0;

    plat::Value getStateData() const override;
    void setStateData(const std::shared_ptr<plat::IntArray>& state) override;
    std::string getCountText() const override;  // "12/30"
    const magItem& mag() const { return static_cast<const magItem&>(*item); }
};

using ItemInstancePtr = std::shared_ptr<ItemInstance>;
