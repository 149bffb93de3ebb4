#pragma once
// The start every session fixture shares: each device's player named "player<i>", and the
// host's (device 0's) world "w1" as the current one.

#include <memory>
#include <string>

#include "game/common/PrefKeys.h"
#include "game/save/SaveData.h"
#include "platform/core/device.h"
#include "tests/support/net_harness.h"

namespace session_parts {

inline std::shared_ptr<SaveData> namePlayersAndHostWorld(test::NetDevices& net, bool multiplayer) {
    for (size_t i = 0; i < net.size(); ++i) {
        plat::Device& d = net.device(i);
        plat::DeviceScope scope(d);
        d.prefs().setString(PrefKeys::usernameKey, "player" + std::to_string(i));
    }
    plat::DeviceScope scope(net.device(0));
    auto world = std::make_shared<SaveData>();
    world->saveName = "w1";
    world->fileName = "w1";
    world->serverData->multiplayer = multiplayer;
    SaveData::current = world;
    return world;
}

}  // namespace session_parts
