// The held item across a host and two clients: what the owner holds shows on every copy and
// on a late joiner, the owner's hit effects replay on the other copies, and equip, put-away
// and hit calls from anyone but the owner are dropped.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/items/InventoryManager.h"
#include "game/items/ItemsManager.h"
#include "game/items/itemsDatabase.h"
#include "game/player/AnimationManager.h"
#include "game/player/PlayerController.h"
#include "game/registry.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/log.h"
#include "platform/core/scene_files.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "tests/game/items/held_items_scene.h"
#include "tests/game/world/particle_test_support.h"
#include "tests/support/net_harness.h"

namespace {

class HeldItemsNet : public ::testing::Test {
  protected:
    HeldItemsNet() {
        net.useAuthoredData(buildGameRegistry());
        net.registerScene("HeldMap", held_test::buildMap);
    }
    bool inRoom(size_t devices) {
        if (!net.host("room", "HeldMap", test::NetDevices::roomOf(4))) return false;
        for (size_t i = 1; i < devices; ++i)
            if (!join(i)) return false;
        net.steps(2);
        return true;
    }
    bool join(size_t i) { return net.join(i, "room", "HeldMap"); }
    ItemsManager* spawnOn(size_t i) {
        plat::DeviceScope scope(net.device(i));
        plat::GameObject* body =
            net.client(i).instantiate("Player", {0, 0.05f, 0}, glm::quat(1, 0, 0, 0));
        net.steps(3);
        return body ? body->getComponent<ItemsManager>() : nullptr;
    }
    ItemsManager* copyOn(size_t i, const ItemsManager* owner) {
        return net.copyOn<ItemsManager>(i, owner);
    }
    // The owner equips a fresh instance of the item from its inventory.
    void equipOn(size_t i, const std::string& id) {
        plat::DeviceScope scope(net.device(i));
        ItemInstancePtr item = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id));
        InventoryManager* inv = InventoryManager::instance->get();
        ASSERT_TRUE(inv->addItem(item));
        inv->equipItem(item);
    }
    bool shows(size_t i, const ItemsManager* copy, const std::string& id) {
        plat::DeviceScope scope(net.device(i));
        auto& animator = *copy->animator->playerAnimator;
        if (id.empty()) return animator.controller() == copy->animator->defaultAnimations;
        return animator.controller() == itemsDatabase::getItemById(id)->animations;
    }

    test::NetDevices net{3};
};

TEST_F(HeldItemsNet, CopiesShowWhatTheOwnerHoldsAndALateJoinerEndsOnTheSame) {
    ASSERT_TRUE(inRoom(2));
    ItemsManager* owner = spawnOn(1);
    ASSERT_NE(owner, nullptr);
    equipOn(1, "knife");
    net.steps(3);
    ItemsManager* onHost = copyOn(0, owner);
    ASSERT_NE(onHost, nullptr);
    EXPECT_TRUE(shows(0, onHost, "knife"));
    EXPECT_EQ(onHost->currentItem, nullptr);  // copies hold no instance

    equipOn(1, "canned_beans");
    {
        plat::DeviceScope scope(net.device(1));
        owner->dequipCurrentItem();
    }
    equipOn(1, "bat");
    net.steps(3);
    EXPECT_TRUE(shows(0, onHost, "bat"));

    ASSERT_TRUE(join(2));
    net.steps(5);
    ItemsManager* late = copyOn(2, owner);
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(shows(2, late, "bat"));
}

TEST_F(HeldItemsNet, OnlyTheOwnersEquipPutAwayAndHitCallsAreObeyed) {
    ASSERT_TRUE(inRoom(3));
    ItemsManager* owner = spawnOn(1);
    ASSERT_NE(owner, nullptr);
    equipOn(1, "knife");
    net.steps(3);
    ItemsManager* onHost = copyOn(0, owner);
    ItemsManager* onOther = copyOn(2, owner);
    ASSERT_TRUE(onHost && onOther);

    // The host and the other client forge calls on the owner's body.
    for (size_t forger : {0u, 2u}) {
        plat::DeviceScope scope(net.device(forger));
        plat::net::NetworkView* view = net.client(forger).findView(owner->pv->viewId());
        ASSERT_NE(view, nullptr);
        view->rpc("itemEquipRequest", plat::net::RpcTarget::Others,
                  {plat::Value(std::string("bat"))});
        view->rpc("itemDequipRequest", plat::net::RpcTarget::Others, {});
        view->rpc("hitEnemyEffects", plat::net::RpcTarget::Others,
                  {plat::Value(glm::vec3(1, 1, 1))});
    }
    net.steps(3);
    EXPECT_TRUE(shows(0, onHost, "knife"));
    EXPECT_TRUE(shows(2, onOther, "knife"));
    ASSERT_NE(owner->currentItem, nullptr);
    EXPECT_EQ(owner->currentItem->item->id, "knife");
    EXPECT_TRUE(onHost->meleeAudioSource->played().empty());
    EXPECT_TRUE(onOther->meleeAudioSource->played().empty());

    // From the owner, an empty id or one the catalogue lacks is dropped with a log line.
    {
        plat::DeviceScope scope(net.device(1));
        for (const char* id : {"", "ghost"})
            owner->pv->rpc("itemEquipRequest", plat::net::RpcTarget::Others,
                           {plat::Value(std::string(id))});
    }
    net.steps(3);
    for (size_t i : {0u, 2u}) {
        EXPECT_TRUE(shows(i, i == 0 ? onHost : onOther, "knife"));
        EXPECT_TRUE(net.device(i).log().contains("itemEquipRequest: an empty item id; dropped"));
        EXPECT_TRUE(net.device(i).log().contains("no item \"ghost\" in the catalogue"));
    }

    // The owner's own hit effects replay on every copy; a non-finite point nowhere.
    {
        plat::DeviceScope scope(net.device(1));
        owner->punchSfx = {std::make_shared<plat::media::AudioClip>("hit", 0.2f)};
        owner->pv->rpc("hitEnemyEffects", plat::net::RpcTarget::All,
                       {plat::Value(glm::vec3(0, 1, 2))});
        owner->pv->rpc("hitEnemyEffects", plat::net::RpcTarget::All,
                       {plat::Value(glm::vec3(0, INFINITY, 2))});
    }
    onHost->punchSfx = {std::make_shared<plat::media::AudioClip>("hit", 0.2f)};
    onOther->punchSfx = {std::make_shared<plat::media::AudioClip>("hit", 0.2f)};
    net.steps(3);
    for (ItemsManager* m : {owner, onHost, onOther})
        EXPECT_EQ(m->meleeAudioSource->played(), (std::vector<std::string>{"hit"}));
}

// The owner chooses the hit point: one at the far edge of the float range still leaves the
// blood facing the body on every other copy, never with a rotation that is not a number.
TEST_F(HeldItemsNet, AHitPointFarAwayLeavesTheBloodWithAFiniteRotation) {
    ASSERT_TRUE(inRoom(2));
    ItemsManager* owner = spawnOn(1);
    ASSERT_NE(owner, nullptr);
    ItemsManager* onHost = copyOn(0, owner);
    ASSERT_NE(onHost, nullptr);
    ParticleManager* pools = nullptr;
    {
        plat::DeviceScope scope(net.device(0));
        pools = particle_test::makePools(net.device(0).engine(), 1);
    }
    net.steps(1);
    const glm::vec3 far(3.0e38f, 1.0f, -3.0e38f);
    {
        plat::DeviceScope scope(net.device(1));
        owner->pv->rpc("hitEnemyEffects", plat::net::RpcTarget::Others, {plat::Value(far)});
    }
    net.steps(3);
    std::vector<plat::GameObject*> blood = particle_test::activeIn(pools->bloodPool);
    ASSERT_EQ(blood.size(), 1u);
    plat::DeviceScope scope(net.device(0));
    EXPECT_EQ(blood[0]->transform().position(), far);
    glm::vec3 forward = blood[0]->transform().forward();
    ASSERT_TRUE(std::isfinite(forward.x) && std::isfinite(forward.y) && std::isfinite(forward.z));
    glm::vec3 toBody = glm::normalize(onHost->transform().position() / 1.0e38f - far / 1.0e38f);
    EXPECT_GT(glm::dot(forward, toBody), 0.999f);
}

}  // namespace
