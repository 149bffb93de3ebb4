/*
 * Settles the user name, switches the device's client to offline play, loads or makes the world's
 * save, and opens a closed room whose flags are read back from that save. The save becomes
 * SaveData::current and the room is entered before the scene loads, so code starting on the map
 * can read both. A failing step returns its reason as text and ends the sequence there; an empty
 * string means that the scene loaded.
 */
#include "apps/zsurv/single_player.h"

#include "game/common/PrefKeys.h"
#include "game/hosting/OfflineMode.h"
#include "game/hosting/RoomPropertyKeys.h"
#include "game/save/SaveData.h"
#include "game/save/SerializationManager.h"
#include "platform/core/engine.h"
#include "platform/core/version.h"
#include "platform/net/client.h"
#include "platform/storage/preferences.h"

namespace zsurv {

std::string openSinglePlayerWorld(plat::Device& device, const std::string& worldName,
                                  const std::string& fallbackName,
                                  const NewWorldOptions& newWorld) {
    plat::DeviceScope scope(device);
    std::string name = device.prefs().getString(PrefKeys::usernameKey);
    if (name.empty()) {
        name = fallbackName;
        if (auto stored = device.prefs().setString(PrefKeys::usernameKey, name); !stored)
            return "cannot store the user name: " + stored.error;
    }
    auto& client = device.subsystem<plat::net::Client>();
    // Checked before the nickname and the offline flags are set, so a client that is already in a
    // room keeps its own.
    if (client.inRoom()) return "already in a room";
    client.setNickname(name);
    client.setOfflineMode(true);
    OfflineMode::offline = true;

    std::shared_ptr<SaveData> world = SerializationManager::Load(worldName);
    if (world) {
        world->fileName = worldName;
    } else {
        world = std::make_shared<SaveData>();
        world->saveName = worldName;
        world->fileName = worldName;
        world->serverData->multiplayer = false;
        // The options reach new worlds only: passing commands = true for a world saved with false
        // still opens a room whose CommandsKey is false.
        world->serverData->creativeMode = newWorld.creativeMode;
        world->serverData->commands = newWorld.commands;
        if (!SerializationManager::save(worldName, world))
            return "cannot write the world " + worldName;
    }
    SaveData::current = world;

    plat::net::RoomOptions options;
    plat::net::Properties& properties = options.customProperties;
    properties[RoomPropertyKeys::VersionKey] = plat::Value(std::string(plat::kGameVersion));
    properties[RoomPropertyKeys::PvpKey] = plat::Value(false);
    properties[RoomPropertyKeys::CommandsKey] = plat::Value(world->serverData->commands);
    properties[RoomPropertyKeys::CreativeKey] = plat::Value(world->serverData->creativeMode);
    options.open = false;
    // No frame is stepped here, so the room must already be entered when createRoom returns.
    if (!client.createRoom(worldName, options) || !client.inRoom())
        return "cannot open the offline room";
    if (!device.engine().loadScene("BigMap1")) return "cannot load scene BigMap1 (see the log)";
    return {};
}

}  // namespace zsurv
