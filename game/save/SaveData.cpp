#include "game/save/SaveData.h"

#include <unordered_map>

namespace nrbf = plat::nrbf;

CurrentRecord<SaveData> SaveData::current;

namespace {
struct Field {
    static constexpr size_t saveName = 0, AllPlayerData = 1, serverData = 2;
};
}  // namespace

nrbf::Value SaveData::toGraph(GraphWriter& out) const {
    nrbf::ClassRef o = nrbf::makeObject(out.format().saveData);
    o->values[Field::saveName] = out.string(saveName);
    std::vector<nrbf::Value> profiles;
    profiles.reserve(size_t(AllPlayerData.Count()));
    std::unordered_map<const PlayerProfile*, nrbf::Value> twice;
    for (const auto& p : AllPlayerData) {
        if (!p) {
            profiles.emplace_back();
            continue;
        }
        if (p.use_count() > 1) {
            // Held elsewhere too (the current profile, for one): it may be in the list twice.
            auto [it, fresh] = twice.try_emplace(p.get());
            if (fresh) it->second = p->toGraph(out);
            profiles.push_back(it->second);
        } else {
            profiles.push_back(p->toGraph(out));
        }
    }
    o->values[Field::AllPlayerData] =
        out.profileList(std::move(profiles), AllPlayerData.Capacity(), AllPlayerData.Version());
    o->values[Field::serverData] = serverData ? serverData->toGraph(out) : nrbf::Value();
    return o;
}

std::shared_ptr<SaveData> SaveData::fromGraph(const nrbf::Value& root, GraphReader& in) {
    const nrbf::ClassObject& o = in.object(root, in.format().saveData, "the root");
    auto save = std::make_shared<SaveData>();
    save->saveName = in.string(o.values[Field::saveName], "SaveData.saveName");
    save->serverData = ServerSaveData::fromGraph(o.values[Field::serverData], in);

    const nrbf::Value& listValue = o.values[Field::AllPlayerData];
    if (listValue.isNull()) {
        in.warn("SaveData.AllPlayerData is null; the world reads with no profiles");
        return save;
    }
    const nrbf::ClassObject& list =
        in.object(listValue, in.format().profileList, "SaveData.AllPlayerData");
    auto items = nrbf::listItems(list);
    if (!items) throw SaveFormatError("SaveData.AllPlayerData is not a well-formed list");
    const int capacity = int(list.values[0].objectArray()->items.size());
    const int version = in.int32(list.values[2], "the list's _version");

    std::vector<std::shared_ptr<PlayerProfile>> profiles;
    profiles.reserve(items->size());
    std::unordered_map<const void*, std::shared_ptr<PlayerProfile>> twice;
    for (size_t i = 0; i < items->size(); ++i) {
        const nrbf::Value& item = (*items)[i];
        if (item.useCount() > 1) {
            if (auto it = twice.find(item.identity()); it != twice.end()) {
                profiles.push_back(it->second);
                continue;
            }
        }
        std::shared_ptr<PlayerProfile> p = PlayerProfile::fromGraph(item, in);
        if (!p) {
            in.warn("dropped a null entry " + std::to_string(i) + " of SaveData.AllPlayerData");
            continue;
        }
        if (const char* why = PlayerProfile::malformed(*p)) {
            std::string id = p->playerId ? "'" + p->playerId->substr(0, 64) + "'" : "null";
            in.warn("dropped the profile of " + id + ": " + why);
            continue;
        }
        if (item.useCount() > 1) twice.emplace(item.identity(), p);
        profiles.push_back(std::move(p));
    }
    save->AllPlayerData =
        List<std::shared_ptr<PlayerProfile>>::restore(std::move(profiles), capacity, version);
    return save;
}
