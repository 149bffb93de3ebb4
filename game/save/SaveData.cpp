/*
 * Writes a world save as bytes or as a value tree, and rebuilds it from such a tree. The root
 * names the profile list and the server data; the list in turn names its backing array, and that
 * names the profiles. When writing bytes, each of these is queued in the encoder and follows the
 * record that refers to it. Profiles held in more than one place are tracked by address, so that
 * an object listed twice stays one object in both directions.
 */
#include "game/save/SaveData.h"

#include <algorithm>
#include <unordered_map>

namespace nrbf = plat::nrbf;

CurrentRecord<SaveData> SaveData::current;

namespace {
// Positions in the saveData layout that SaveFormat builds; both must change together.
struct Field {
    static constexpr size_t saveName = 0, AllPlayerData = 1, serverData = 2;
};
}  // namespace

namespace {

using Profiles = List<std::shared_ptr<PlayerProfile>>;

// The list's backing array: its items, then nulls up to its capacity.
void encodeItems(const Profiles& list, GraphEncoder& out, int32_t id) {
    const size_t count = list.items().size();
    // Capacity can exceed the item count but must not cut it: 3 items with a capacity of 4 give 4
    // slots and one closing null, while a negative capacity counts as 0 and leaves 3 slots.
    const size_t slots = std::max(count, size_t(std::max(list.Capacity(), 0)));
    out.entries(slots);
    nrbf::RecordWriter& w = out.records();
    w.typedArray(id, out.format().profileType, slots);
    size_t nulls = 0;
    for (const auto& p : list) {
        if (!p) {
            ++nulls;
            continue;
        }
        // Slots are told apart by position alone, so a pending run of nulls has to be written
        // before the next profile's reference.
        if (nulls) w.nulls(nulls);
        nulls = 0;
        // Held elsewhere too (the current profile, for one): it may be in the list twice.
        out.later<&PlayerProfile::encode>(*p, p.use_count() > 1);
    }
    nulls += slots - count;
    if (nulls) w.nulls(nulls);
}

void encodeList(const Profiles& list, GraphEncoder& out, int32_t id) {
    nrbf::RecordWriter& w = out.records();
    // A list has three members: its backing array, its count and its version. The count is what
    // tells a reader where the items end and the padding nulls begin.
    w.classRecord(*out.format().profileList, id);
    out.later<&encodeItems>(list, false);
    w.int32(list.Count());
    w.int32(list.Version());
}

}  // namespace

void SaveData::encode(GraphEncoder& out) const {
    // About what the file takes (a profile some 320 bytes, an item record some 32), so that
    // its bytes are allocated once.
    size_t bytes = 1024;
    for (const auto& p : AllPlayerData) {
        if (!p) continue;
        // A profile with 10 inventory entries and 2 pieces of clothing adds 320 + 32 * 12 = 704
        // bytes. This only sizes the buffer, so a wrong guess does not affect the contents.
        bytes += 320 + 32 * ((p->inventory ? p->inventory->size() : 0) +
                             (p->clothing ? p->clothing->size() : 0));
    }
    out.records().reserve(bytes);
    // begin() runs while the arguments are evaluated, so the file header is written ahead of the
    // root record that uses its id.
    out.records().classRecord(*out.format().saveData, out.begin());
    out.string(saveName);
    out.later<&encodeList>(AllPlayerData, false);
    if (serverData) {
        out.later<&ServerSaveData::encode>(*serverData, false);
    } else {
        out.records().null();
    }
}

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
            // A first meeting leaves a null value in the map, which is filled here; a later
            // meeting pushes the same tree node again, and that is how the tree shows a shared
            // profile.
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
    // An over-long world name refuses the whole file, whereas a malformed profile further down
    // costs just that profile.
    if (save->saveName && overlongText(*save->saveName)) {
        throw SaveFormatError("SaveData.saveName is longer than 1024 characters");
    }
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
    // Relies on listItems() having accepted the list. The backing array's length, padding
    // included, is the capacity: 3 items in an array of 4 give 4.
    const int capacity = int(list.values[0].objectArray()->items.size());
    const int version = in.int32(list.values[2], "the list's _version");

    std::vector<std::shared_ptr<PlayerProfile>> profiles;
    profiles.reserve(items->size());
    std::unordered_map<const void*, std::shared_ptr<PlayerProfile>> twice;
    for (size_t i = 0; i < items->size(); ++i) {
        const nrbf::Value& item = (*items)[i];
        // Only profiles that were kept are in the map, so a malformed one that is listed twice is
        // converted, and warned about, both times.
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
        // Has to come before the push, which moves `p` away.
        if (item.useCount() > 1) twice.emplace(item.identity(), p);
        profiles.push_back(std::move(p));
    }
    save->AllPlayerData =
        List<std::shared_ptr<PlayerProfile>>::restore(std::move(profiles), capacity, version);
    return save;
}
