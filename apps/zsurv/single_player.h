#pragma once
// Opens a single-player world on the map the way the menu does it (offline play, the world
// file found or made in the data folder, the offline room with the launcher's options), so a
// script that starts on the map spawns through the map's own spawn button.

#include <string>

#include "platform/core/device.h"

namespace zsurv {

// What a world made here takes over, as a new world takes the menu's ad-granted options.
struct NewWorldOptions {
    bool creativeMode = false;
    bool commands = false;  // the chat's slash commands
};

// Loads "BigMap1" in the single-player world `worldName`, made with `options` when the data
// folder has none of that name; the user name is the stored one, or `fallbackName` stored when
// there is none. Returns an empty string, or why the world could not be opened.
std::string openSinglePlayerWorld(plat::Device& device, const std::string& worldName,
                                  const std::string& fallbackName = "Survivor",
                                  const NewWorldOptions& options = {});

}  // namespace zsurv
