/*
 * Creates the cosmetics record and converts it to and from the object graph that is stored on
 * disk. Saving checks the record, encodes it and passes the bytes to the file layer; loading goes
 * through the file layer's generic loader. toGraph and fromGraph must stay mirror images of each
 * other.
 */
#include "game/cosmetics/CosmeticsData.h"

#include "game/save/SerializationManager.h"
#include "platform/core/log.h"

namespace nrbf = plat::nrbf;

namespace cosmetics {

CurrentRecord<CosmeticsData> CosmeticsData::current;

namespace {
// Positions within the stored object's value list. Writing and reading both index by them, so they
// have to match the member order of the format's cosmetics class.
struct Field {
    static constexpr size_t initialized = 0, cosmeticIds = 1, emotesIds = 2;
};
}  // namespace

// Returns a filled record but does not itself assign it to current.
std::shared_ptr<CosmeticsData> CosmeticsData::createCurrent() {
    auto data = std::make_shared<CosmeticsData>();
    data->Initialize();
    return data;
}

// Makes new arrays instead of resetting the old ones, so anyone still holding an old array keeps
// its former contents.
void CosmeticsData::Initialize() {
    cosmeticIds = std::make_shared<NullableStringArray>(kSlots);
    emotesIds = std::make_shared<plat::IntArray>(kEmoteSlots, 0);
    initialized = true;
}

nrbf::Value CosmeticsData::toGraph(GraphWriter& out) const {
    nrbf::ClassRef o = nrbf::makeObject(out.format().cosmetics);
    o->values[Field::initialized] = nrbf::Primitive::boolean(initialized);
    o->values[Field::cosmeticIds] = out.stringArray(cosmeticIds);
    o->values[Field::emotesIds] = out.intArray(emotesIds);
    return o;
}

std::shared_ptr<CosmeticsData> CosmeticsData::fromGraph(const nrbf::Value& root, GraphReader& in) {
    const nrbf::ClassObject& o = in.object(root, in.format().cosmetics, "the root");
    // Initialize is not needed here, since all three members are replaced from the graph.
    auto data = std::make_shared<CosmeticsData>();
    data->initialized = in.boolean(o.values[Field::initialized], "CosmeticsData.initialized");
    data->cosmeticIds = in.stringArray(o.values[Field::cosmeticIds], "CosmeticsData.cosmeticIds");
    data->emotesIds = in.intArray(o.values[Field::emotesIds], "CosmeticsData.emotesIds");
    return data;
}

}  // namespace cosmetics

// The file layer's cosmetics operations live with the record, so that the file layer does not
// depend on the cosmetics subsystem that builds on it.
bool SerializationManager::saveCosmetics(const std::shared_ptr<cosmetics::CosmeticsData>& data) {
    // The null check comes before the record is dereferenced for encoding, so a missing record is
    // logged and no file is written.
    if (!data) {
        plat::logError("Failed to save file : " +
                       fullPath(kCosmeticsFolder, kCosmeticsName, kCosmeticsExtension) +
                       " : no cosmetics record to save");
        return false;
    }
    return saveFile(kCosmeticsName, encodeRecord(*data), kCosmeticsFolder, kCosmeticsExtension);
}

// Uses the same folder, name and extension as saving, but in another order: saveFile takes the
// name first, _load the folder.
std::shared_ptr<cosmetics::CosmeticsData> SerializationManager::loadCosmeticData() {
    return _load<cosmetics::CosmeticsData>(kCosmeticsFolder, kCosmeticsName, kCosmeticsExtension,
                                           true);
}
