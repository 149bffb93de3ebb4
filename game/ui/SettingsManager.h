#pragma once
// The settings screen's owner. For now only its region list: the multiplayer regions the
// player can choose from, and the lookups the launcher uses between a stored region index
// and a region code. The rows, potato mode and the menu reload come with the settings
// screen.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/device.h"

class SettingsManager : public plat::Component {
  public:
    std::vector<std::string> allRegions;  // authored region codes

    static plat::DeviceLocal<std::vector<std::string>> regions;

    // The code at `index`, or the text "null" (no region) outside the list.
    static std::string GetRegion(int index);
    // The index of the first entry equal to `code`, or -1.
    static int GetRegion(const std::string& code);

    void awake() override;
};
