#pragma once
// One row of the server list: a room's name, its players against its size and the chips of
// its server tags; its join button joins the room, and a full room shows none.

#include <string>
#include <vector>

#include "game/hosting/Tag.h"
#include "platform/core/component.h"
#include "platform/core/prefab_ref.h"
#include "platform/core/ref.h"
#include "platform/net/types.h"
#include "platform/ui/text.h"

class serverPanelObj : public plat::Component {
  public:
    plat::Ref<plat::ui::Text> nameText;
    plat::Ref<plat::ui::Text> playersText;
    plat::Ref<plat::GameObject> joinButton;
    plat::Ref<plat::GameObject> tagsParent;
    plat::PrefabRef pref_tag;  // a chip, with a DisplayTag

    std::string serverName;
    std::vector<Tag> roomTags;

    void updateServer(const plat::net::RoomInfo& room);
    void joinServer();
    void ShowTags(const std::vector<Tag>& tags);
};
