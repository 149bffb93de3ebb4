/*
 * Shows one stored world in a list row and passes presses on to WorldsManager. updateData must
 * come first, because selecting and deleting both work on the world it keeps.
 */
#include "game/hosting/worldPanel.h"

#include "game/hosting/WorldsManager.h"
#include "game/save/SerializationManager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

void worldPanel::updateData(const std::shared_ptr<SaveData>& world) {
    data = world;
    if (!world) return;
    worldName = world->saveName.value_or("");
    if (nameText) nameText->text = worldName;
    // A world without server data has no options, so all three markers are hidden.
    const ServerSaveData* options = world->serverData.get();
    if (creativePerk) creativePerk->setActive(options && options->creativeMode);
    if (commandsPerk) commandsPerk->setActive(options && options->commands);
    if (minimapPerk) minimapPerk->setActive(options && options->permanentMinimap);
}

void worldPanel::selectWorld() {
    if (WorldsManager* worlds = WorldsManager::instance.get().get()) worlds->selectSave(data);
}

void worldPanel::deleteWorld() {
    if (!data || data->fileName.empty()) {
        plat::logWarning(describe() + ": no world file for this row");
        return;
    }
    // Deletes by file identity, not by the shown name, which may be missing or differ from it.
    if (!SerializationManager::Delete(data->fileName)) {
        plat::logWarning("couldn't delete the world " + data->fileName);
        return;
    }
    // The manager hears of the deletion before the row goes, so it can drop a selection whose file
    // no longer exists.
    if (WorldsManager* worlds = WorldsManager::instance.get().get()) worlds->WorldDeleted(data);
    engine().destroy(&gameObject());
}

PLAT_COMPONENT(worldPanel) {
    type.field("nameText", &worldPanel::nameText)
        .field("creativePerk", &worldPanel::creativePerk)
        .field("commandsPerk", &worldPanel::commandsPerk)
        .field("minimapPerk", &worldPanel::minimapPerk)
        .operation("selectWorld", &worldPanel::selectWorld)
        .operation("deleteWorld", &worldPanel::deleteWorld);
}
