#pragma once
// One world's save: every player's profile and the world's own data. Also one file per world.

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "game/save/CurrentRecord.h"
#include "game/save/List.h"
#include "game/save/PlayerProfile.h"
#include "game/save/SaveFormat.h"
#include "game/save/ServerSaveData.h"

class SaveData {
  public:
    std::optional<std::string> saveName;  // the world's name, as shown
    // The stem of the world's file ("savegame"/<fileName>."save"): the listed file's, or the
    // checked name of a new world. Every write and delete of the world goes by it, never by
    // `saveName`, which comes from the file. Kept in memory only, never written.
    std::string fileName;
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

    // A world file read straight into its records, with no value tree in between: a busy
    // server's world is read at every start of its host, and the tree costs more than the
    // records themselves. It takes only the record shapes writers give (objects after the
    // slots that name them, strings inline where first met, structs inline, arrays as records
    // of their own). For anything else, and for anything the general reader would refuse or
    // warn about, it gives nullptr and decodeRecord reads the file the general way, which
    // then gives the error or the warnings; every file it takes reads to exactly the records
    // the general way gives. The profiles and arrays it makes share a few large blocks of
    // memory, freed with the last of them (a loaded world's records live together anyway).
    static std::shared_ptr<SaveData> decodeDirect(std::span<const uint8_t> bytes,
                                                  const SaveFormat& format);
};
