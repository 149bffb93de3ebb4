#pragma once
// A busy server's world in the shape the game writes it: player profiles whose item records
// are definition id (a string), instance id, the rounds as a one-int array for guns and
// magazines and null for every other kind, null. Shared by the save benchmark and the tests
// that hold a whole world to the decoder's limits.

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "game/save/SaveData.h"

namespace save_test {

// `players` profiles of `itemsPerPlayer` records each (all but three carried, three worn).
inline std::shared_ptr<SaveData> busyWorld(int players, int itemsPerPlayer) {
    // A catalogue's worth of definitions; the guns and magazines carry rounds.
    struct Definition {
        const char* id;
        bool rounds;
    };
    static constexpr std::array<Definition, 20> kDefinitions{{
        {"pistol", true},        {"pistol_magazine", true},
        {"rifle", true},         {"rifle_magazine", true},
        {"shotgun", true},       {"bandage", false},
        {"medkit", false},       {"water_bottle", false},
        {"canned_beans", false}, {"energy_bar", false},
        {"axe", false},          {"baseball_bat", false},
        {"flashlight", false},   {"compass", false},
        {"radio", false},        {"map", false},
        {"hiking_boots", false}, {"leather_jacket", false},
        {"cargo_pants", false},  {"backpack", false},
    }};
    auto world = std::make_shared<SaveData>();
    world->saveName = "Busy World";
    int32_t instance = 0;
    auto record = [&](const Definition& d) {
        ++instance;
        plat::Value state = d.rounds ? plat::Value(plat::IntArray{instance % 31}) : plat::Value();
        return plat::Value(plat::ValueArray{plat::Value(std::string(d.id)), plat::Value(instance),
                                            state, plat::Value()});
    };
    for (int p = 0; p < players; ++p) {
        auto profile = std::make_shared<PlayerProfile>();
        char id[32];
        std::snprintf(id, sizeof id, "player-%04d", p);
        profile->playerId = id;
        profile->position = {12.5f + float(p), 3.25f, -7.75f};
        profile->rotation = {0, 90.1f, 0};
        profile->spawned = true;
        profile->health = 87;
        profile->inventory = std::make_shared<plat::ValueArray>();
        profile->clothing = std::make_shared<plat::ValueArray>();
        for (int i = 0; i < itemsPerPlayer; ++i) {
            const bool worn = i >= itemsPerPlayer - 3;
            const Definition& d = worn ? kDefinitions[16 + (p + i) % 3]
                                       : kDefinitions[size_t(p + i) % (kDefinitions.size() - 4)];
            (worn ? profile->clothing : profile->inventory)->push_back(record(d));
        }
        profile->effects = std::make_shared<plat::IntArray>(plat::IntArray{3, 6});
        profile->hotbar = std::make_shared<plat::IntArray>(plat::IntArray{0, 1, 2, -1, -1});
        world->AllPlayerData.Add(profile);
    }
    world->serverData->multiplayer = true;
    world->serverData->itemInstanceId = instance;
    world->serverData->time = 13.5f;
    return world;
}

}  // namespace save_test
