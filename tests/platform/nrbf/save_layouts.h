/*
 * Builds a fresh set of class layouts on each call and a Schema that holds the same layouts.
 * Layouts don't point at one another: a member names the class it holds, so the names written in
 * the member types must match the names given to the layouts. The profile list is the exception
 * that fixes an order, since the save layout reads its name and so has to be built after it.
 */
#pragma once
// The layouts of the records the game saves, as the reference files record them: the test
// schema, and the shapes the benchmark and the fuzzer build. (The game's own copy lives with
// its save code; these stay here so the format layer is tested on its own.)

#include <memory>
#include <string>

#include "platform/nrbf/value.h"

namespace nrbf_test {

using namespace plat::nrbf;

// Used both as the library of every layout made by layout() and in the classOf() references, so
// that a reference and the layout it means carry the same text.
inline const std::string kLibrary =
    "GameData, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Each LayoutRef here is also registered in schema by saveLayouts(), so a test can use a layout
// directly or hand over the whole schema.
struct SaveLayouts {
    LayoutRef vector3, serverData, profile, profileList, saveData, account, cosmetics;
    Schema schema;
};

// Always stamps kLibrary on the result, so it suits the game's own classes only; the list layout
// comes from listLayout() instead. The order of members is kept as given.
inline LayoutRef layout(std::string name, std::vector<Member> members, bool valueType = false) {
    auto l = std::make_shared<ClassLayout>();
    l->name = std::move(name);
    l->library = kLibrary;
    l->members = std::move(members);
    l->valueType = valueType;
    return l;
}

inline SaveLayouts saveLayouts() {
    const TypeInfo b = TypeInfo::primitiveOf(PrimitiveType::Boolean);
    const TypeInfo i = TypeInfo::primitiveOf(PrimitiveType::Int32);
    const TypeInfo f = TypeInfo::primitiveOf(PrimitiveType::Single);
    const TypeInfo ints = TypeInfo::primitiveArray(PrimitiveType::Int32);
    const TypeInfo vec = TypeInfo::classOf("Vector3", kLibrary);
    SaveLayouts s;
    // The one layout passed as a value type; the others leave the flag at its default of false.
    s.vector3 = layout("Vector3", {{"x", f}, {"y", f}, {"z", f}}, true);
    s.serverData = layout("ServerSaveData", {{"multiplayer", b},
                                             {"startKit", b},
                                             {"permanentMinimap", b},
                                             {"creativeMode", b},
                                             {"commands", b},
                                             {"itemInstanceId", i},
                                             {"time", f}});
    s.profile = layout("PlayerProfile", {{"playerId", TypeInfo::string()},
                                         {"position", vec},
                                         {"rotation", vec},
                                         {"spawned", b},
                                         {"health", i},
                                         {"inventory", TypeInfo::objectArray()},
                                         {"hunger", i},
                                         {"thirst", i},
                                         {"infection", i},
                                         {"effects", ints},
                                         {"pose", i},
                                         {"equippedItem", i},
                                         {"hotbar", ints},
                                         {"clothing", TypeInfo::objectArray()}});
    // Must be set before saveData, which reads the name through this reference.
    s.profileList = listLayout("PlayerProfile", kLibrary);
    // The list is referred to as a system class, by name alone, while the server data is a class
    // of kLibrary and carries the library too.
    s.saveData =
        layout("SaveData", {{"saveName", TypeInfo::string()},
                            {"AllPlayerData", TypeInfo::systemClass(s.profileList->name)},
                            {"serverData", TypeInfo::classOf("ServerSaveData", kLibrary)}});
    s.account = layout(
        "PlayerAccountData",
        {{"currency", i}, {"ownedCosmetics", TypeInfo::stringArray()}, {"ownedEmotes", ints}});
    s.cosmetics =
        layout("cosmetics.CosmeticsData",
               {{"initialized", b}, {"cosmeticIds", TypeInfo::stringArray()}, {"emotesIds", ints}});
    // A layout added to the struct must be added to this list as well, or the schema won't hold
    // it.
    for (const auto& l :
         {s.vector3, s.serverData, s.profile, s.profileList, s.saveData, s.account, s.cosmetics}) {
        s.schema.add(l);
    }
    return s;
}

}  // namespace nrbf_test
