/*
 * Publishes the authored region list for the whole device and translates between index and code.
 */
#include "game/ui/SettingsManager.h"

#include "platform/core/registry.h"

plat::DeviceLocal<std::vector<std::string>> SettingsManager::regions;

std::string SettingsManager::GetRegion(int index) {
    const std::vector<std::string>& list = regions.get();
    // Before awake the list is empty, so each index gives "null"; so does -1, the other lookup's
    // answer for an unknown code.
    if (index < 0 || index >= static_cast<int>(list.size())) return "null";
    return list[static_cast<size_t>(index)];
}

int SettingsManager::GetRegion(const std::string& code) {
    const std::vector<std::string>& list = regions.get();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == code) return static_cast<int>(i);
    }
    return -1;
}

void SettingsManager::awake() {
    regions = allRegions;
}

PLAT_COMPONENT(SettingsManager) {
    // Made before the launcher reads the list at its start.
    type.priority(-10).field("allRegions", &SettingsManager::allRegions);
}
