/*
 * Fills one server row from a room's network data and joins that room on request. updateServer
 * copies the name, writes the player count, decodes the tag property into roomTags and has
 * ShowTags create the chips. It then decides from the counts whether the row stays and whether it
 * can be joined. joinServer later uses the stored name, so updateServer has to run before it.
 */
#include "game/hosting/serverPanelObj.h"

#include "game/common/GameUtils.h"
#include "game/hosting/GameLauncher.h"
#include "game/hosting/RoomPropertyKeys.h"
#include "game/hosting/ServerTagsManager.h"
#include "game/ui/DisplayTag.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace {
// Shown room names are cut to this many characters.
constexpr size_t kShownRoomName = 100;
}  // namespace

void serverPanelObj::updateServer(const plat::net::RoomInfo& room) {
    // The full name is kept for joining, while the label gets a plain, shortened text. A name of
    // 120 characters is cut to 100 on screen but still joined by all 120.
    serverName = room.name;
    if (nameText) nameText->text = GameUtils::PlainText(room.name, kShownRoomName);
    if (playersText) {
        playersText->text =
            std::to_string(room.playerCount) + "/" + std::to_string(room.maxPlayers);
    }
    roomTags.clear();
    auto found = room.properties.find(RoomPropertyKeys::TagsKey);
    // Another host may send anything: only a non-negative int shows tags.
    const int32_t* encoded = found == room.properties.end() ? nullptr : found->second.asInt();
    ServerTagsManager* tags = ServerTagsManager::instance.get().get();
    if (encoded && tags) {
        for (int id : ServerTagsManager::DecodeTags(*encoded)) {
            // Ids that the tags manager does not know are left out, so roomTags holds only tags
            // that can be drawn.
            if (const Tag* tag = tags->GetTagById(id)) roomTags.push_back(*tag);
        }
        ShowTags(roomTags);
    }
    // An empty room loses its row. Otherwise 5/5 hides the join button and 4/5 leaves it alone; a
    // maxPlayers of 0 never counts as full.
    if (room.playerCount == 0) {
        engine().destroy(&gameObject());
    } else if (room.playerCount >= room.maxPlayers && room.maxPlayers > 0) {
        if (joinButton) joinButton->setActive(false);
    }
}

void serverPanelObj::ShowTags(const std::vector<Tag>& tags) {
    if (!tagsParent || !pref_tag) {
        plat::logWarning(describe() + ": tagsParent or pref_tag: variable not assigned!");
        return;
    }
    for (const Tag& tag : tags) {
        plat::GameObject* chip = engine().instantiate(pref_tag, glm::vec3(0.0f),
                                                      glm::quat(1, 0, 0, 0), tagsParent.get());
        if (!chip) continue;
        if (DisplayTag* shown = chip->getComponent<DisplayTag>())
            shown->Initialize(tag.text, tag.color);
    }
}

void serverPanelObj::joinServer() {
    if (GameLauncher* launcher = GameLauncher::instance.get().get()) {
        launcher->JoinRoomByName(serverName);
    } else {
        plat::logWarning(describe() + ": no launcher in the scene");
    }
}

PLAT_COMPONENT(serverPanelObj) {
    type.field("nameText", &serverPanelObj::nameText)
        .field("playersText", &serverPanelObj::playersText)
        .field("joinButton", &serverPanelObj::joinButton)
        .field("tagsParent", &serverPanelObj::tagsParent)
        .field("pref_tag", &serverPanelObj::pref_tag)
        .operation("joinServer", &serverPanelObj::joinServer);
}
