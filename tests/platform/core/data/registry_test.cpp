/*
 * Checks what a built registry knows about component types and asset kinds, and how engine objects
 * use that knowledge. Some tests query the ready-made registry() for bases, interfaces, fields and
 * operations. Others build small registries from lambdas, to provoke a std::logic_error or to
 * attach an extension. The tests that use a device set its registry first and add components
 * afterwards, then look at lookups by name and at the waking order.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "tests/platform/core/data/test_types.h"
#include "tests/support/harness.h"

using namespace datatest;

namespace {

TEST(Registry, TypesInheritNamesFieldsAndOperationsOfTheirBases) {
    auto r = registry();
    const plat::ComponentType* engine = r->component("Engine");
    ASSERT_NE(engine, nullptr);
    // Looking up by name and by C++ type must give the same entry, not two equal ones.
    EXPECT_EQ(engine, r->component(typeid(Engine)));
    EXPECT_TRUE(engine->is("Engine"));
    EXPECT_TRUE(engine->is("Machine"));
    EXPECT_TRUE(engine->is("IPowered"));  // a base's interface
    EXPECT_FALSE(engine->is("Counter"));
    EXPECT_NE(engine->field("heat"), nullptr);
    EXPECT_NE(engine->field("power"), nullptr);
    EXPECT_NE(engine->operation("Boost"), nullptr);
    // Inheritance runs one way: heat belongs to Engine, so its base Machine does not have it.
    EXPECT_EQ(r->component("Machine")->field("heat"), nullptr);
    EXPECT_EQ(r->component("EarlyWaker")->priority, -5);
    EXPECT_TRUE(r->isInterface("IHittable"));

    const plat::AssetKind* weapon = r->assetKind("Weapon");
    ASSERT_NE(weapon, nullptr);
    EXPECT_TRUE(weapon->is("Item"));
    EXPECT_FALSE(r->assetKind("Item")->is("Weapon"));
    EXPECT_EQ(weapon->idField, "id");
    EXPECT_EQ(weapon->folder, "Items");
    EXPECT_NE(weapon->field("price"), nullptr);
    // Weapon reports the folder Items as well, but the folder itself maps to the base kind Item.
    EXPECT_EQ(r->folderKind("Items"), r->assetKind("Item"));
    EXPECT_EQ(r->folderKind("Nowhere"), nullptr);
}

TEST(Registry, FieldTypesComeFromTheMembersCppTypes) {
    const plat::ComponentType* t = registry()->component("Everything");
    using K = plat::FieldKind;
    // Pairs a field's name with the kind that the registry must have worked out for it.
    struct Case {
        const char* field;
        K kind;
    } cases[] = {
        {"flag", K::Bool},         {"count", K::Int},         {"speed", K::Float},
        {"label", K::String},      {"size", K::Vector2},      {"offset", K::Vector3},
        {"tint", K::Color},        {"mask", K::LayerMask},    {"mode", K::Enum},
        {"numbers", K::List},      {"item", K::Asset},        {"target", K::Object},
        {"counter", K::Component}, {"bindings", K::Bindings}, {"title", K::String},
    };
    for (auto& c : cases) {
        // This has to be an ASSERT, because the next line dereferences the field.
        ASSERT_NE(t->field(c.field), nullptr) << c.field;
        EXPECT_EQ(t->field(c.field)->type.kind, c.kind) << c.field;
    }
    // The limits 0 and 255 are those of an unsigned 8-bit integer, so a number's range is kept
    // along with its kind.
    const plat::FieldType& small = t->field("small")->type;
    EXPECT_EQ(small.min, 0);
    EXPECT_EQ(small.max, 255);
    // Two steps of element lead to Vector3, so paths is a list of lists of vectors.
    const plat::FieldType& paths = t->field("paths")->type;
    EXPECT_EQ(paths.element->element->kind, K::Vector3);
    // Add belongs to Counter, and asking another type for it gives null.
    EXPECT_EQ(t->operation("Add"), nullptr);
    EXPECT_EQ(registry()->component("Counter")->operation("Add")->arg, plat::ArgKind::Int);
    EXPECT_EQ(registry()->component("Counter")->operation("Point")->arg, plat::ArgKind::Object);
}

// Each case passes a faulty listing function to Registry::build, which must throw std::logic_error
// with a telling message.
TEST(Registry, ProgrammingErrorsThrowWhenTheRegistryIsBuilt) {
    struct Case {
        const char* what;
        std::function<void(plat::Registry&)> list;
        const char* message;
    } cases[] = {
        {"duplicate name",
         [](plat::Registry& r) {
             // The C++ types differ but the names are equal, so it is the name that has to be
             // unique.
             plat::ComponentBuilder<Counter> a(r, "Counter");
             plat::ComponentBuilder<Machine> b(r, "Counter");
         },
         "component type Counter is registered twice"},
        {"unknown base",
         [](plat::Registry& r) { plat::ComponentBuilder<Engine>(r, "Engine").base("Motor"); },
         "component type Engine names unknown base Motor"},
        {"base cycle",
         [](plat::Registry& r) {
             // Machine names Engine before Engine is registered, yet the expected error is the
             // cycle and not an unknown base. A base may thus be listed after the type that refers
             // to it.
             plat::ComponentBuilder<Machine>(r, "Machine").base("Engine");
             plat::ComponentBuilder<Engine>(r, "Engine").base("Machine");
         },
         "is its own base"},
        {"unknown asset base",
         [](plat::Registry& r) { plat::AssetBuilder<Weapon>(r, "Weapon").base("Thing"); },
         "asset kind Weapon names unknown base Thing"},
    };
    for (auto& c : cases) {
        try {
            // If nothing is thrown, the next line records the failure and the loop goes on. An
            // exception of another type is not caught here and fails the whole test.
            plat::Registry::build(c.list);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::logic_error& e) {
            // Only part of the text is compared, so the cycle case passes whichever of the two
            // types the message names.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

// What the network layer will do: attach its own table to a type in the registration block.
struct RemoteCalls {
    std::vector<std::string> names;
};

TEST(Registry, OtherLayersAttachTypedExtensionsToAType) {
    auto r = plat::Registry::build([](plat::Registry& reg) {
        plat::ComponentBuilder<Counter> type(reg, "Counter");
        // Both calls must return the same table: if the second made a new one, "Sync" would be
        // lost.
        type.extension<RemoteCalls>().names.push_back("Sync");
        type.extension<RemoteCalls>().names.push_back("Hit");
    });
    const RemoteCalls* calls = r->component("Counter")->extension<RemoteCalls>();
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls->names, (std::vector<std::string>{"Sync", "Hit"}));
    // Asking for an extension that was not attached gives null instead of an empty one.
    EXPECT_EQ(r->component("Counter")->extension<int>(), nullptr);
}

// Left out of the registry on purpose, to test what a component without a registered type still
// offers.
struct Unregistered : plat::Component {};

TEST(Registry, ObjectsFindComponentsByRegisteredBaseOrInterfaceName) {
    test::DeviceFixture fx;
    fx.device().setRegistry(registry());
    plat::GameObject* o = fx.engine().createObject("box");
    auto* engine = o->addComponent<Engine>();
    auto* counter = o->addComponent<Counter>();
    auto* plain = o->addComponent<Unregistered>();
    EXPECT_EQ(o->getComponent("Engine"), engine);
    // The object holds no plain Machine. The Engine answers to its own name, its base's name and
    // the interface it gets from that base.
    EXPECT_EQ(o->getComponent("Machine"), engine);
    EXPECT_EQ(o->getComponent("IPowered"), engine);
    EXPECT_EQ(o->getComponent("IHittable"), counter);
    EXPECT_EQ(o->getComponent("Unregistered"), plain);  // by its C++ name
    EXPECT_EQ(o->getComponent("Waker"), nullptr);
    EXPECT_EQ(engine->typeName(), "Engine");
    EXPECT_EQ(engine->registeredType(), registry()->component("Engine"));
    // With no registry entry the type pointer is null, although the lookup by C++ name above
    // succeeds.
    EXPECT_EQ(plain->registeredType(), nullptr);
}

TEST(Registry, RegisteredPriorityOrdersWakingWithinOneBatch) {
    test::DeviceFixture fx;
    fx.device().setRegistry(registry());
    // Both components are added inside one function, so they wake together once it is done. Their
    // labels are set by then, which is why the log can show them.
    fx.engine().instantiate(
        [](plat::GameObject& root) {
            root.addComponent<Waker>()->label = "first";
            root.addComponent<EarlyWaker>()->label = "early";
        },
        "root", {}, {});
    std::vector<std::string> awakes;
    // Keeps only the waking messages, so other log entries cannot upset the comparison.
    for (auto& e : fx.device().log().recent()) {
        if (e.message.rfind("awake ", 0) == 0) awakes.push_back(e.message);
    }
    // EarlyWaker was added second, but its priority of -5 puts it first: lower numbers wake
    // earlier.
    EXPECT_EQ(awakes, (std::vector<std::string>{"awake early -> -", "awake first -> -"}));
}

}  // namespace
