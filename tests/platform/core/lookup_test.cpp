/*
 * Builds a small object tree and checks how objects and components are found in it, held by Ref,
 * created from prefabs and given ids. Body holds Arm, and Arm holds the inactive Hidden and the
 * active Hand. The tree is built anew before each test, so a test may destroy or move its objects.
 * Hits are paired with deliberate misses, since a lookup that finds too much would pass the hits
 * alone.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "tests/support/harness.h"

using plat::Component;
using plat::GameObject;
using plat::Ref;

namespace {

struct IDamageable {
    virtual ~IDamageable() = default;
    virtual void takeDamage(int amount) = 0;
};
// IDamageable is a second base that is not itself a Component, so an interface lookup has to cross
// from one base to the other.
struct Health : Component, IDamageable {
    int hp = 100;
    void takeDamage(int amount) override { hp -= amount; }
};
struct Marker : Component {};

struct Lookups : ::testing::Test {
    test::DeviceFixture fx;
    GameObject* root = nullptr;
    GameObject* hidden = nullptr;
    GameObject* leaf = nullptr;
    void SetUp() override {
        auto& e = fx.engine();
        root = e.createObject("Body");
        root->setTag("Player");
        GameObject* arm = e.createObject("Arm", root);
        hidden = e.createObject("Hidden", arm);
        // This is the one Marker in the tree and it sits on an inactive object, so a Marker lookup
        // succeeds just when inactive objects are included.
        hidden->addComponent<Marker>();
        hidden->setActive(false);
        leaf = e.createObject("Hand", arm);
        leaf->addComponent<Health>();
        leaf->setTag("Item");
    }
};

TEST_F(Lookups, ChildrenParentsAndInterfaces) {
    EXPECT_EQ(root->getComponentInChildren<Marker>(), nullptr);
    EXPECT_NE(root->getComponentInChildren<Marker>(true), nullptr);
    IDamageable* d = root->getComponentInChildren<IDamageable>();
    ASSERT_NE(d, nullptr);
    // 100 - 5 = 95 on the Hand shows that the interface pointer leads to the same Health.
    d->takeDamage(5);
    EXPECT_EQ(leaf->getComponent<Health>()->hp, 95);
    // Health is on the sibling Hand, not on Arm or Body, so the upward search must miss it.
    EXPECT_EQ(hidden->getComponentInParent<Health>(), nullptr);
    EXPECT_EQ(leaf->root(), root);
    // This path starts below the object searched, whereas the engine-wide find takes one that
    // starts at Body.
    EXPECT_EQ(root->findChild("Arm/Hand"), leaf);
    EXPECT_EQ(root->findChild("Arm/Nope"), nullptr);
}

TEST_F(Lookups, SceneWideFinds) {
    auto& e = fx.engine();
    EXPECT_EQ(e.find("Hand"), leaf);
    EXPECT_EQ(e.find("Body/Arm/Hand"), leaf);
    EXPECT_EQ(e.find("Hidden"), nullptr);  // inactive objects are not found by name
    EXPECT_EQ(e.findWithTag("Player"), root);
    EXPECT_EQ(e.findGameObjectsWithTag("Item").size(), 1u);
    EXPECT_NE(e.findObjectOfType<IDamageable>(), nullptr);
    EXPECT_EQ(e.findObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(e.findObjectsOfType<Marker>(true).size(), 1u);
    EXPECT_EQ(e.findById(leaf->id()), leaf);
}

TEST_F(Lookups, RefsReadNullAfterDestroyAndCastWithACheck) {
    Ref<Component> any(leaf->getComponent<Health>());
    Ref<IDamageable> asDamageable = any.as<IDamageable>();
    EXPECT_TRUE(asDamageable);
    EXPECT_FALSE(any.as<Marker>());
    Ref<Health> typed = asDamageable.as<Health>();
    EXPECT_TRUE(typed == any);
    fx.engine().destroy(leaf);
    EXPECT_TRUE(typed);  // readable until the frame ends
    fx.step();
    EXPECT_FALSE(typed);
    EXPECT_FALSE(asDamageable);
    EXPECT_TRUE(typed == Ref<Health>());
    // A new object reusing the slot is not mistaken for the old one.
    GameObject* fresh = fx.engine().createObject("Fresh");
    // The same component type is added again, so the type alone cannot tell the old target from
    // the new one.
    fresh->addComponent<Health>();
    EXPECT_FALSE(typed);
}

TEST_F(Lookups, InstantiateWithParentPositionAndRotation) {
    auto& e = fx.engine();
    root->transform().setPosition({5, 0, 0});
    e.registerPrefab("Crate", [](GameObject& o) {
        o.addComponent<Marker>();
        o.setLayer(3);
    });
    GameObject* a = e.instantiate("Crate", {1, 2, 3}, plat::euler::toQuat({0, 90, 0}));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "Crate");
    EXPECT_EQ(a->layer(), 3);
    EXPECT_NEAR(a->transform().eulerAngles().y, 90.0f, 1e-3f);
    GameObject* b = e.instantiate("Crate", {6, 0, 0}, glm::quat(1, 0, 0, 0), root);
    EXPECT_EQ(b->parent(), root);
    // The position passed in is a world position: 6 with the parent at 5 leaves a local x of 1.
    EXPECT_NEAR(b->transform().localPosition().x, 1.0f, 1e-5f);
    EXPECT_NE(a->id(), b->id());
    EXPECT_EQ(e.instantiate("Missing"), nullptr);
    EXPECT_TRUE(fx.device().log().contains("Missing"));
}

TEST_F(Lookups, AuthoredIdsAreKeptAndClashesGetAFreshOne) {
    auto& e = fx.engine();
    GameObject* a = e.createObject("a", nullptr, 77);
    GameObject* b = e.createObject("b", nullptr, 77);
    EXPECT_EQ(a->id(), 77u);
    EXPECT_NE(b->id(), 77u);
    EXPECT_TRUE(fx.device().log().contains("taken"));
}

}  // namespace
