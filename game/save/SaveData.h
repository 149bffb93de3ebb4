#pragma once
// One world's save: every player's profile and the world's own data. Also one file per world.

#include <memory>
#include <optional>
#include <string>

#include "game/save/CurrentRecord.h"
#include "game/save/List.h"
#include "game/save/PlayerProfile.h"
#include "game/save/SaveFormat.h"
#include "game/save/ServerSaveData.h"

class SaveData {
  public:
    std::optional<std::string> saveName;  // the world's name
    // One profile per player id, in order of creation. The world owns them; on the host the
    // current profile is one of these very objects.
    List<std::shared_ptr<PlayerProfile>> AllPlayerData;
    // Null only when a file holds none.
    std::shared_ptr<ServerSaveData> serverData = std::make_shared<ServerSaveData>();

    // The device's current world save.
    static CurrentRecord<SaveData> current;
    static std::shared_ptr<SaveData> createCurrent() { return std::make_shared<SaveData>(); }

    // The file's root. A profile held twice is written once and read back as one object.
    void encode(GraphEncoder& out) const;
    plat::nrbf::Value toGraph(GraphWriter& out) const;
    // Profiles that are null or malformed (as a profile from outside would be) are dropped with
    // a warning; a root of another class throws.
    static std::shared_ptr<SaveData> fromGraph(const plat::nrbf::Value& root, GraphReader& in);
};
