#pragma once
// One player's saved state in one world, and its 14-element network form.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <glm/glm.hpp>

#include "game/save/CurrentRecord.h"
#include "game/save/SaveFormat.h"
#include "platform/core/value.h"

class PlayerProfile {
  public:
    // What a profile taken in from outside may hold at most.
    static constexpr size_t kMaxInventory = 256;
    static constexpr size_t kMaxEffects = 8;
    static constexpr size_t kMaxHotbar = 32;
    static constexpr size_t kMaxClothing = 6;

    std::optional<std::string> playerId;          // the user name; the key in the world
    glm::vec3 position{0, 0, 0};                  // body position
    glm::vec3 rotation{0, 0, 0};                  // Euler angles in degrees
    bool spawned = false;                         // has been given a spawn point
    int32_t health = 100;                         // 0-100
    std::shared_ptr<plat::ValueArray> inventory;  // item records in inventory order
    int32_t hunger = 100;                         // 0-100
    int32_t thirst = 100;                         // 0-100
    int32_t infection = 100;                      // 0-100; 100 is healthy
    std::shared_ptr<plat::IntArray> effects;      // active effect kinds
    int32_t pose = 0;                             // the player's pose
    int32_t equippedItem = 0;                     // inventory index of the held item, -1 none
    std::shared_ptr<plat::IntArray> hotbar;       // inventory index per slot, -1 empty
    std::shared_ptr<plat::ValueArray> clothing;   // item records of worn clothing

    // The device's current profile. On the host it is the very entry of the world save.
    static CurrentRecord<PlayerProfile> current;
    // The first-use current profile: constructor defaults with one-element arrays.
    static std::shared_ptr<PlayerProfile> createCurrent();

    // The network form: 14 values in field order. The arrays are the profile's own, not
    // copies; a missing one is null.
    plat::Value ToObjectArray() const;
    // Overwrites every field from a network form. Elements 0, 5, 9, 12 and 13 may be null;
    // every other element must hold its exact kind. The array is parsed whole first: on any
    // fault this throws std::invalid_argument and the profile is left as it was.
    void FromObjectArray(const plat::Value& data);

    // Replaces the current profile's inventory and clothing (whichever profile it is called
    // on) by one-element arrays holding nothing.
    void ResetInventoryAndClothing() const;

    // Why a profile from outside cannot be taken in (a position or rotation that is not
    // finite, arrays over their limits, an over-long id or item text), or nullptr.
    // `textsChecked`: the caller has already refused every over-long text the items could
    // hold, so they need no second look.
    static const char* malformed(const PlayerProfile& profile, bool textsChecked = false);

    // The profile's class record, with the given id (met in the world's list).
    void encode(GraphEncoder& out, int32_t id) const;
    plat::nrbf::Value toGraph(GraphWriter& out) const;
    // Null for a null value.
    static std::shared_ptr<PlayerProfile> fromGraph(const plat::nrbf::Value& v, GraphReader& in);
};
