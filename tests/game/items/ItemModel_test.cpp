/*
 * Follows an item from the catalogue to a live instance, then to a stored record and back.
 * getItemById finds the definition, ConstructItemInstance gives it an id and starting rounds,
 * serializeData writes the record and deserializeData rebuilds an instance from it. The tests
 * share two pieces of global state: the catalogue, which the fixture loads before each test, and
 * the instance id counter, which moves on with every construction, including the one inside a
 * read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "game/common/CustomEventsHandler.h"
#include "game/common/InstanceIdsManager.h"
#include "game/items/itemsDatabase.h"
#include "game/registry.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_files.h"
#include "tests/support/harness.h"

namespace {

using plat::Value;
using plat::ValueArray;

// A device whose catalogue is the small fixture folder (pistol 30 rounds, a one-round gun, a
// full and a partial magazine, an apple and a book that reuses its id, a radio, a clock).
class ItemModel : public ::testing::Test {
  protected:
    // The data source has to be in place before loadItems runs. GoogleTest builds a new fixture
    // for each test, so a test may alter or clear the catalogue without affecting the next.
    ItemModel() {
        plat::useAuthoredData(fx.device(), buildGameRegistry(), ZSURV_ITEMS_FIXTURES);
        itemsDatabase::loadItems();
    }
    test::DeviceFixture fx;
};

// Builds the stored form of an item: definition id, instance id, state, and a null fourth entry.
// Written records are compared with this as a whole, so the order and the trailing null matter.
Value record(Value id, Value instance, Value state) {
    return Value(ValueArray{std::move(id), std::move(instance), std::move(state), Value()});
}

TEST_F(ItemModel, TheCatalogueFindsTheFirstDefinitionOfAnIdAndNothingElse) {
    ASSERT_EQ(itemsDatabase::allItems->size(), 18u);
    ItemPtr apple = itemsDatabase::getItemById("apple");
    ASSERT_NE(apple, nullptr);
    EXPECT_EQ(apple->title, "Apple");  // the book with the same id comes later
    EXPECT_NE(std::dynamic_pointer_cast<const ConsumableItem>(apple), nullptr);
    EXPECT_EQ(itemsDatabase::getItemById("Apple"), nullptr);  // exact comparison
    EXPECT_EQ(itemsDatabase::getItemById("nothing"), nullptr);

    // Lookup in an empty catalogue must give null, the same answer as for an unknown id.
    itemsDatabase::allItems->clear();  // not loaded
    EXPECT_EQ(itemsDatabase::getItemById("apple"), nullptr);
}

TEST_F(ItemModel, InstancesOfEachKindTakeTheNextIdAndStartWithTheirRounds) {
    // The counter holds the last id given out and is raised before use, so the first instance
    // after 40 gets 41.
    InstanceIdsManager::instance_id = 40;
    auto gun = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("pistol"));
    auto mag = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("mag"));
    auto apple = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("apple"));
    // A null definition still yields an instance, and it spends an id like the others.
    auto none = itemsDatabase::ConstructItemInstance(nullptr);
    EXPECT_EQ(gun->instanceId, 41);
    EXPECT_EQ(mag->instanceId, 42);
    EXPECT_EQ(apple->instanceId, 43);
    EXPECT_EQ(none->instanceId, 44);
    EXPECT_NE(dynamic_cast<GunInstance*>(gun.get()), nullptr);
    EXPECT_NE(dynamic_cast<MagInstance*>(mag.get()), nullptr);
    // Only kinds that hold rounds offer a count text; an apple has none.
    EXPECT_EQ(dynamic_cast<ICountText*>(apple.get()), nullptr);
    EXPECT_EQ(none->item, nullptr);

    // Rounds of new guns and magazines over many draws: a gun never starts full.
    std::set<int> pistol, partial;
    for (int seed = 1; seed <= 400; ++seed) {
        // A fixed seed per pass makes the draws repeatable, while 400 different seeds are enough
        // to reach both ends of each range.
        fx.device().random().reseed(seed);
        auto g = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("pistol"));
        auto m = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("mag"));
        // The cast to a reference throws if the instance is of another kind, so a wrong type fails
        // the test here.
        pistol.insert(dynamic_cast<GunInstance&>(*g).ammo);
        partial.insert(dynamic_cast<MagInstance&>(*m).ammo);
        auto one = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("one"));
        // With a capacity of one, staying below full leaves only 0.
        EXPECT_EQ(dynamic_cast<GunInstance&>(*one).ammo, 0);
        auto empty = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("empty"));
        EXPECT_EQ(dynamic_cast<GunInstance&>(*empty).ammo, 0);
        auto full = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("mag_full"));
        EXPECT_EQ(dynamic_cast<MagInstance&>(*full).ammo, 30);
    }
    // A std::set is ordered, so its first and last elements are the lowest and highest draw. The
    // 30-round pistol starts with 18 to 29 rounds and the partial magazine with 10 to 29, both
    // ends included.
    EXPECT_EQ(*pistol.begin(), 18);
    EXPECT_EQ(*pistol.rbegin(), 29);
    EXPECT_EQ(*partial.begin(), 10);
    EXPECT_EQ(*partial.rbegin(), 29);
}

TEST_F(ItemModel, ARecordRoundTripsItsDefinitionIdAndRounds) {
    auto gun = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("pistol"));
    // Replaces the drawn rounds and id with known values, so the record can be compared exactly.
    dynamic_cast<GunInstance&>(*gun).ammo = 5;
    gun->instanceId = 777;
    Value written = gun->serializeData();
    EXPECT_EQ(written, record(Value("pistol"), Value(777), Value(plat::IntArray{5})));

    const int before = InstanceIdsManager::instance_id;
    // Reading constructs a fresh instance first and then overwrites its id and rounds. The
    // construction takes before + 1, although the result carries 777.
    auto read = itemsDatabase::deserializeData(written);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->item, gun->item);
    EXPECT_EQ(read->instanceId, 777);
    EXPECT_EQ(dynamic_cast<GunInstance&>(*read).ammo, 5);
    EXPECT_EQ(InstanceIdsManager::instance_id, before + 1);  // the drawn id stays spent
    EXPECT_EQ(read->serializeData(), written);

    // Without an id a second fresh one is taken; without state the drawn rounds stay.
    auto noId = itemsDatabase::deserializeData(record(Value("mag_full"), Value(), Value()));
    ASSERT_NE(noId, nullptr);
    // The first read used before + 1, this construction took before + 2, and the missing id in the
    // record draws before + 3.
    EXPECT_EQ(noId->instanceId, before + 3);
    EXPECT_EQ(dynamic_cast<MagInstance&>(*noId).ammo, 30);
    EXPECT_EQ(dynamic_cast<MagInstance&>(*noId).getCountText(), "30/30");

    // A plain item's record has a null state; state given to it is ignored.
    auto apple =
        itemsDatabase::deserializeData(record(Value("apple"), Value(3), Value(plat::IntArray{9})));
    ASSERT_NE(apple, nullptr);
    EXPECT_EQ(apple->serializeData(), record(Value("apple"), Value(3), Value()));
}

// Stored rounds are clamped to the range from 0 to the capacity: for the 30-round pistol 31
// becomes 30 and -4 becomes 0. A gun shows its rounds alone, a magazine shows them over its
// capacity, as in 12/30.
TEST_F(ItemModel, RoundsReadFromARecordStayWithinTheDefinition) {
    struct Case {
        const char* id;
        int stored;
        int expected;
        const char* text;
    } cases[] = {
        {"pistol", 0, 0, "0"},      {"pistol", 30, 30, "30"}, {"pistol", 31, 30, "30"},
        {"pistol", -4, 0, "0"},     {"mag", 0, 0, "0/30"},    {"mag", 12, 12, "12/30"},
        {"mag", 1000, 30, "30/30"}, {"mag", -1, 0, "0/30"},
    };
    for (const Case& c : cases) {
        auto read = itemsDatabase::deserializeData(
            record(Value(c.id), Value(1), Value(plat::IntArray{c.stored})));
        ASSERT_NE(read, nullptr) << c.id;
        EXPECT_EQ(dynamic_cast<ICountText&>(*read).getCountText(), c.text)
            << c.id << " " << c.stored;
        // The state itself must hold the clamped number, which shows that the limit applies on
        // reading and not just in the displayed text.
        EXPECT_EQ(read->getStateData(), Value(plat::IntArray{c.expected}));
        // Stored worlds hold the same state as an array of boxed ints.
        auto boxed = itemsDatabase::deserializeData(
            record(Value(c.id), Value(1), Value(ValueArray{Value(c.stored)})));
        ASSERT_NE(boxed, nullptr) << c.id;
        EXPECT_EQ(dynamic_cast<ICountText&>(*boxed).getCountText(), c.text) << c.id;
    }
}

// Every case must read as null, but a warning is expected only for a bad shape. The unknown
// definition is well formed, so it is refused silently. The null id has the string kind without a
// string, which differs from the plain null used elsewhere. For the state, lengths 0 and 17 are
// refused while 16 is accepted below.
TEST_F(ItemModel, MalformedAndUnknownRecordsReadAsNothing) {
    auto intArray = [](size_t n) { return Value(plat::IntArray(n, 1)); };
    struct Case {
        const char* name;
        Value record;
        bool logged;
    } cases[] = {
        {"unknown definition", record(Value("ghost"), Value(1), Value()), false},
        {"not an array", Value("pistol"), true},
        {"null", Value(), true},
        {"two entries", Value(ValueArray{Value("pistol"), Value(1)}), true},
        {"five entries", Value(ValueArray{Value("pistol"), Value(1), Value(), Value(), Value()}),
         true},
        {"id not a string", record(Value(5), Value(1), Value()), true},
        {"null id", record(Value::nullOf(Value::Kind::String), Value(1), Value()), true},
        {"instance id a float", record(Value("pistol"), Value(1.5f), Value()), true},
        {"state a string", record(Value("pistol"), Value(1), Value("5")), true},
        {"state an int", record(Value("pistol"), Value(1), Value(5)), true},
        {"state empty", record(Value("pistol"), Value(1), intArray(0)), true},
        {"state of 17", record(Value("pistol"), Value(1), intArray(17)), true},
        {"state of a string", record(Value("pistol"), Value(1), Value(ValueArray{Value("5")})),
         true},
        {"state of an int and a null",
         record(Value("pistol"), Value(1), Value(ValueArray{Value(5), Value()})), true},
        {"state of no boxed ints", record(Value("pistol"), Value(1), Value(ValueArray{})), true},
    };
    for (const Case& c : cases) {
        // The log keeps growing across the cases, so each one compares the count before and after
        // its own read.
        size_t logged = fx.device().log().count(plat::LogKind::Warning);
        EXPECT_EQ(itemsDatabase::deserializeData(c.record), nullptr) << c.name;
        EXPECT_EQ(fx.device().log().count(plat::LogKind::Warning) > logged, c.logged) << c.name;
    }
    // The edges of the valid shape: three entries, a state of 16.
    EXPECT_NE(
        itemsDatabase::deserializeData(Value(ValueArray{Value("mag"), Value(1), intArray(16)})),
        nullptr);
}

TEST_F(ItemModel, OnlyTheRadioDoesSomethingWhenUsedHere) {
    int next = 0;
    // Counts the radio event through a pointer to the test's local variable, as a subscriber has
    // to be a component.
    struct Counter : plat::Component {
        int* n = nullptr;
        void onNext() { ++*n; }
    };
    auto* counter = fx.engine().createObject("Radio")->addComponent<Counter>();
    counter->n = &next;
    CustomEventsHandler::OnRadioNext->subscribe(counter, &Counter::onNext);
    for (const ItemPtr& item : itemsDatabase::allItems.get()) {
        if (std::dynamic_pointer_cast<const GunItem>(item) ||
            std::dynamic_pointer_cast<const MeleeItem>(item) ||
            std::dynamic_pointer_cast<const ConsumableItem>(item))
            continue;  // their use belongs to the held-item components
        // The remaining kinds are used without a user, so their use must cope with a null
        // argument.
        item->use(nullptr);
    }
    // Exactly one call: the radio raises the event once and no other item used here raises it.
    EXPECT_EQ(next, 1);
}

// A row gives the id, the title and, for a weapon, the damage as text. Damage starts at 7 so that
// 35 can only have come from the row.
TEST_F(ItemModel, RowImportSetsIdTitleAndAWeaponsDamage) {
    GunItem gun;
    gun.damage = 7;
    gun.setData({"ak", "AK", "35"});
    EXPECT_EQ(gun.id, "ak");
    EXPECT_EQ(gun.title, "AK");
    EXPECT_EQ(gun.damage, 35);
    gun.setData({"ak2", "AK2", "lots"});  // not a number: damage kept
    EXPECT_EQ(gun.damage, 35);
    ClothingItem hat;
    // The missing title column is skipped, so the title keeps its empty default.
    hat.setData({"hat"});  // a short row sets what it reaches
    EXPECT_EQ(hat.id, "hat");
    EXPECT_EQ(hat.title, "");
}

}  // namespace
