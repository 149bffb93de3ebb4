/*
 * Converts the world's own record to and from the save format by two routes: encode streams it
 * straight to the record writer, while toGraph and fromGraph use an object whose values are
 * indexed by Field. Both routes follow the member order of format().serverData, so adding or
 * moving a member means changing that layout, Field and all three methods together.
 */
#include "game/save/ServerSaveData.h"

#include <cmath>

namespace nrbf = plat::nrbf;

namespace {
// Member order of the file's class.
struct Field {
    static constexpr size_t multiplayer = 0, startKit = 1, permanentMinimap = 2, creativeMode = 3,
                            commands = 4, itemInstanceId = 5, time = 6;
};
}  // namespace

void ServerSaveData::encode(GraphEncoder& out, int32_t id) const {
    nrbf::RecordWriter& w = out.records();
    // The values that follow carry no names, so their order and width alone identify them.
    // WorldDecoder's readServer reads the same sequence: five booleans, an int32, then a single.
    w.classRecord(*out.format().serverData, id);
    w.boolean(multiplayer);
    w.boolean(startKit);
    w.boolean(permanentMinimap);
    w.boolean(creativeMode);
    w.boolean(commands);
    w.int32(itemInstanceId);
    w.single(time);
}

nrbf::Value ServerSaveData::toGraph(GraphWriter& out) const {
    nrbf::ClassRef o = nrbf::makeObject(out.format().serverData);
    o->values[Field::multiplayer] = nrbf::Primitive::boolean(multiplayer);
    o->values[Field::startKit] = nrbf::Primitive::boolean(startKit);
    o->values[Field::permanentMinimap] = nrbf::Primitive::boolean(permanentMinimap);
    o->values[Field::creativeMode] = nrbf::Primitive::boolean(creativeMode);
    o->values[Field::commands] = nrbf::Primitive::boolean(commands);
    o->values[Field::itemInstanceId] = nrbf::Primitive::int32(itemInstanceId);
    o->values[Field::time] = nrbf::Primitive::single(time);
    return o;
}

std::shared_ptr<ServerSaveData> ServerSaveData::fromGraph(const nrbf::Value& v, GraphReader& in) {
    const nrbf::ClassObject* o = in.objectOrNull(v, in.format().serverData, "serverData");
    if (!o) return nullptr;
    auto data = std::make_shared<ServerSaveData>();
    const auto& m = o->values;
    data->multiplayer = in.boolean(m[Field::multiplayer], "ServerSaveData.multiplayer");
    data->startKit = in.boolean(m[Field::startKit], "ServerSaveData.startKit");
    data->permanentMinimap =
        in.boolean(m[Field::permanentMinimap], "ServerSaveData.permanentMinimap");
    data->creativeMode = in.boolean(m[Field::creativeMode], "ServerSaveData.creativeMode");
    data->commands = in.boolean(m[Field::commands], "ServerSaveData.commands");
    data->itemInstanceId = in.int32(m[Field::itemInstanceId], "ServerSaveData.itemInstanceId");
    float t = in.single(m[Field::time], "ServerSaveData.time");
    // NaN and both infinities fail this test, leaving the 8 that make_shared set from the member's
    // initializer. WorldDecoder declines a file with such a time, because its direct path cannot
    // give the warning.
    if (std::isfinite(t)) {
        data->time = t;
    } else {
        in.warn("ServerSaveData.time is not a finite number; the world starts at 8 hours");
    }
    return data;
}
