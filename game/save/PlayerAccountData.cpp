/*
 * Converts the account between its object in memory and the recorded graph. Encode writes the
 * record straight out, toGraph builds it as an object, and fromGraph reads such an object back.
 * All three take the class layout from the format they are given and must agree on the field
 * order.
 */
#include "game/save/PlayerAccountData.h"

namespace nrbf = plat::nrbf;

CurrentRecord<PlayerAccountData> PlayerAccountData::current;

namespace {
// Positions in the object's value array, in the same order in which encode writes the fields.
struct Field {
    static constexpr size_t currency = 0, ownedCosmetics = 1, ownedEmotes = 2;
};
}  // namespace

// Sets up only the cosmetics list, whereas ResetToDefaults makes both lists, so users of the
// emotes list check it for null.
std::shared_ptr<PlayerAccountData> PlayerAccountData::createCurrent() {
    auto account = std::make_shared<PlayerAccountData>();
    account->ownedCosmetics = std::make_shared<NullableStringArray>();
    return account;
}

void PlayerAccountData::ResetToDefaults() {
    currency = 0;
    ownedCosmetics = std::make_shared<NullableStringArray>();
    ownedEmotes = std::make_shared<plat::IntArray>();
}

void PlayerAccountData::encode(GraphEncoder& out) const {
    nrbf::RecordWriter& w = out.records();
    // The class record comes first, and the three values follow in layout order.
    w.classRecord(*out.format().account, out.begin());
    w.int32(currency);
    out.stringArray(ownedCosmetics);
    out.intArray(ownedEmotes);
}

nrbf::Value PlayerAccountData::toGraph(GraphWriter& out) const {
    nrbf::ClassRef o = nrbf::makeObject(out.format().account);
    o->values[Field::currency] = nrbf::Primitive::int32(currency);
    o->values[Field::ownedCosmetics] = out.stringArray(ownedCosmetics);
    o->values[Field::ownedEmotes] = out.intArray(ownedEmotes);
    return o;
}

std::shared_ptr<PlayerAccountData> PlayerAccountData::fromGraph(const nrbf::Value& root,
                                                                GraphReader& in) {
    const nrbf::ClassObject& o = in.object(root, in.format().account, "the root");
    auto account = std::make_shared<PlayerAccountData>();
    account->currency = in.int32(o.values[Field::currency], "PlayerAccountData.currency");
    account->ownedCosmetics =
        in.stringArray(o.values[Field::ownedCosmetics], "PlayerAccountData.ownedCosmetics");
    account->ownedEmotes =
        in.intArray(o.values[Field::ownedEmotes], "PlayerAccountData.ownedEmotes");
    return account;
}
