#pragma once
// The server tags of the next hosted room. The host switches the selectable ones with tag
// buttons; the game sets a few itself (pvp or not, commands, creative). All enabled tags
// travel as one integer: their ids' digits concatenated in list order (1, 3, 4 give 134),
// so a leading 0 is lost. Tag flags start as authored at every visit of the menu.

#include <optional>
#include <string>
#include <vector>

#include "game/hosting/Tag.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/prefab_ref.h"
#include "platform/core/ref.h"

class ServerTagsManager : public plat::Component {
  public:
    std::vector<Tag> allTags;                // authored, in display and encoding order
    plat::Ref<plat::GameObject> tagsParent;  // the grid of tag buttons
    plat::PrefabRef pref_tagBtn;             // a tag button
    std::string serializedTags;              // the last encoding

    static plat::DeviceLocal<plat::Ref<ServerTagsManager>> instance;

    // The tag that GetTagById gives gets `enabled` = on.
    void SetTag(int id, bool on);
    // The first tag with the id, else the first tag of the list; null for an empty list.
    Tag* GetTagById(int id);
    // The encoding, -1 when no tag is enabled, nothing when the digits do not fit an int.
    std::optional<int> SerializeCurrentTags();
    // The ids a room's "t" carries, digit by digit; nothing for a negative value.
    static std::vector<int> DecodeTags(int encoded);
    void InitializeButtons();

    void awake() override;
    void start() override;
};
