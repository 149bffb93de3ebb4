/*
 * Ties the names used in data files to the C++ members of the test assets and components. Each
 * block describes one type, and registerTestTypes enters the types in a registry. registry()
 * builds that registry on its first call and hands the same read-only one to every later caller.
 */
#include "tests/platform/core/data/test_types.h"

namespace datatest {

PLAT_ASSET_KIND(Item) {
    kind.folder("Items")
        .id("id")
        .field("id", &Item::id)
        .field("title", &Item::title)
        .field("price", &Item::price);
}

// The base is given by name, and only the fields that Weapon adds are listed; id, title and price
// come from Item.
PLAT_ASSET_KIND(Weapon) {
    kind.base("Item").field("damage", &Weapon::damage).field("ammo", &Weapon::ammo);
}

PLAT_ASSET_KIND(Recipe) {
    kind.folder("CraftingRecipes")
        .field("ingredients", &Recipe::ingredients)
        .field("result", &Recipe::result);
}

// The id here is an int called animatorId, where Item's is a string called id, so both kinds of
// key are covered.
PLAT_ASSET_KIND(Emote) {
    kind.folder("Emotes")
        .id("animatorId")
        .field("animatorId", &Emote::animatorId)
        .field("title", &Emote::title);
}

// The operations take no argument, a bool, an int, a float, a string or an object. Chime and Ring
// are static but are registered in the same way as the member functions.
PLAT_COMPONENT(Counter) {
    type.interface("IHittable")
        .field("partner", &Counter::partner)
        .operation("Reset", &Counter::reset)
        .operation("Toggle", &Counter::toggle)
        .operation("Add", &Counter::add)
        .operation("Scale", &Counter::scale)
        .operation("Say", &Counter::say)
        .operation("Point", &Counter::point)
        .operation("Fail", &Counter::fail)
        .operation("Chime", &Counter::chime)
        .operation("Ring", &Counter::ring);
}

plat::DeviceLocal<std::vector<std::string>> Counter::staticCalls;

// The last entry, title, is bound to the setter and not to the member: a value "abc" is stored as
// "set:abc", which shows that the setter ran.
PLAT_COMPONENT(Everything) {
    type.field("flag", &Everything::flag)
        .field("count", &Everything::count)
        .field("small", &Everything::small)
        .field("speed", &Everything::speed)
        .field("label", &Everything::label)
        .field("size", &Everything::size)
        .field("offset", &Everything::offset)
        .field("tint", &Everything::tint)
        .field("mask", &Everything::mask)
        .field("mode", &Everything::mode)
        .field("numbers", &Everything::numbers)
        .field("modes", &Everything::modes)
        .field("paths", &Everything::paths)
        .field("item", &Everything::item)
        .field("loot", &Everything::loot)
        .field("emote", &Everything::emote)
        .field("target", &Everything::target)
        .field("others", &Everything::others)
        .field("counter", &Everything::counter)
        .field("hittable", &Everything::hittable)
        .field("bindings", &Everything::bindings)
        .field("title", &Everything::setTitle);
}

PLAT_COMPONENT(Machine) {
    type.interface("IPowered").field("power", &Machine::power).operation("Boost", &Machine::boost);
}

PLAT_COMPONENT(Engine) {
    type.base("Machine").field("heat", &Engine::heat);
}

PLAT_COMPONENT(Waker) {
    type.field("label", &Waker::label).field("target", &Waker::target);
}

// Label and target come from Waker. A negative priority wakes a component ahead of those with the
// default of 0.
PLAT_COMPONENT(EarlyWaker) {
    type.base("Waker").priority(-5);
}

PLAT_COMPONENT(Sky) {
    type.field("ambient", &Sky::ambient)
        .field("sun", &Sky::sun)
        .field("cloud", &Sky::cloud)
        .field("pool", &Sky::pool);
}

// A list function lives in the namespace of the types it lists (see PLAT_REGISTER).
static void registerTestTypes(plat::Registry& r) {
    // Each base stands ahead of the type that names it: Item before Weapon, Machine before Engine,
    // Waker before EarlyWaker.
    PLAT_REGISTER(r, Item);
    PLAT_REGISTER(r, Weapon);
    PLAT_REGISTER(r, Recipe);
    PLAT_REGISTER(r, Emote);
    PLAT_REGISTER(r, Counter);
    PLAT_REGISTER(r, Everything);
    PLAT_REGISTER(r, Machine);
    PLAT_REGISTER(r, Engine);
    PLAT_REGISTER(r, Waker);
    PLAT_REGISTER(r, EarlyWaker);
    PLAT_REGISTER(r, Sky);
}

std::shared_ptr<const plat::Registry> registry() {
    // A function-local static is initialised once, even if several threads make the first call
    // together.
    static const auto shared = plat::Registry::build(registerTestTypes);
    return shared;
}

}  // namespace datatest
