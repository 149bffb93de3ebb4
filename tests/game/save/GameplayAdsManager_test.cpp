// The single-player revive and the start kit in a small offline yard with zombies: a granted
// ad brings the player back where it died with half health and nothing carried, after the
// zombies near that place are killed; a failed ad respawns it normally; an answer without a
// pending death does nothing; the kit comes at the first spawn of its world only.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/common/LayerMasks.h"
#include "game/items/InventoryManager.h"
#include "game/items/itemsDatabase.h"
#include "game/player/PlayerController.h"
#include "game/save/GameplayAdsManager.h"
#include "game/save/SaveData.h"
#include "game/save/SaveLoadManager.h"
#include "game/save/SerializationManager.h"
#include "game/ui/PlayerCanvas.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "tests/game/common/scene_parts.h"
#include "tests/game/zombies/zombie_test_support.h"

namespace {

constexpr plat::net::ViewId kSaveView = 900;
const glm::vec3 kDeathPlace{0.0f, 0.0f, 0.0f};
const glm::vec3 kSpawnMarker{50.0f, 0.0f, 50.0f};  // the yard's one marker

void buildYard(plat::Engine& e) {
    zombie_test::ZoneSpec zone;
    zone.maxZombies = 5;
    zone.spawnChance = 0;  // the test places every zombie
    zombie_test::buildMap(e, {zone});
    scene_parts::addSlottedInventory(e);
    plat::GameObject* button = e.createObject("SpawnButton");
    plat::GameObject* saves = e.createObject("SaveManager");
    saves->addComponent<plat::net::NetworkView>(kSaveView);
    auto* manager = saves->addComponent<SaveLoadManager>();
    manager->spawnButton = button->addComponent<plat::ui::Button>();
    manager->spawnText = button->addComponent<plat::ui::Text>();
    manager->pref_playerGO = plat::PrefabRef("Player");
    plat::GameObject* adsObject = e.createObject("Ads");
    auto* ads = adsObject->addComponent<GameplayAdsManager>();
    plat::GameObject* offer = e.createObject("ReviveAd", adsObject);
    offer->setActive(false);
    ads->reviveAd = offer;
    auto& assets = e.device().subsystem<plat::AssetCatalogue>();
    for (const char* id : {"knife", "canned_beans"})
        ads->starterKit.push_back(std::dynamic_pointer_cast<Item>(assets.find("Items", id)));
}

class ReviveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zombie_test::prepare(fx.device());
        fx.engine().registerScene("ReviveYard", buildYard);
        auto world = std::make_shared<SaveData>();
        world->saveName = "yard";
        world->fileName = "yard";
        world->serverData->multiplayer = false;
        world->serverData->startKit = true;
        ASSERT_TRUE(SerializationManager::save("yard", world));
        SaveData::current = world;
        auto& client = fx.device().subsystem<plat::net::Client>();
        client.setNickname("solo");
        client.setOfflineMode(true);
        OfflineMode::offline = true;
        ASSERT_TRUE(client.createRoom("yard", plat::net::RoomOptions{}));
        fx.steps(2);
        LayerMasks::playersOnly = plat::LayerMask{1u << zombie_test::kPlayerLayer};
        ASSERT_TRUE(fx.engine().loadScene("ReviveYard"));
        fx.steps(2);
        LayerMasks::zombiesOnly = plat::LayerMask{1u << 10};
        client.instantiate("PlayerManager", {}, {});  // as the in-room controller makes it
        fx.steps(1);
    }
    SaveLoadManager& saves() { return *SaveLoadManager::instance->get(); }
    GameplayAdsManager& ads() { return *GameplayAdsManager::instance->get(); }
    InventoryManager& inventory() { return *InventoryManager::instance->get(); }
    PlayerController* spawn() {
        saves().spawnPlayer();
        fx.steps(2);
        return saves().localBody();
    }
    std::shared_ptr<PlayerProfile> filed() {
        auto world = SerializationManager::Load("yard");
        return world && world->AllPlayerData.Count() == 1 ? world->AllPlayerData[0] : nullptr;
    }
    // Four zombies within 15 units of the place of death and one 16 units away.
    std::vector<ZombieController*> zombiesAround() {
        zombieSpawnZone* zone = zombie_test::zoneOn(fx.device(), 0);
        const glm::vec2 at[] = {{3, 0}, {0, 6}, {-9, 0}, {0, -14}, {16, 0}};
        std::vector<ZombieController*> out;
        for (int i = 0; i < 5; ++i) {
            zone->spawnZombieAt(i, kDeathPlace.x + at[i].x, kDeathPlace.z + at[i].y);
            plat::GameObject* z = zone->allZombies[size_t(i)].get();
            out.push_back(z ? z->getComponent<ZombieController>() : nullptr);
        }
        return out;
    }
    std::string spawnedKit() {
        std::string ids;
        for (const auto& item : inventory().inventoryItems)
            ids += item->item->id + " ";
        return ids;
    }

    test::DeviceFixture fx;
};

TEST_F(ReviveTest, AGrantedAdRevivesAtThePlaceOfDeathAfterTheNearZombiesDie) {
    std::vector<ZombieController*> zombies = zombiesAround();
    for (ZombieController* z : zombies)
        ASSERT_NE(z, nullptr);
    PlayerProfile::current->position = kDeathPlace;
    PlayerController* body = spawn();
    ASSERT_NE(body, nullptr);
    inventory().addItem(itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("wood")));
    body->SetHunger(0);
    body->SetThirst(40);
    body->setHealth(0);  // died of hunger, say
    EXPECT_TRUE(ads().revivePending());
    EXPECT_FALSE(body->gameObject().activeSelf());
    // The snapshot shares no array with the profile the death goes on writing.
    ASSERT_NE(ads().savedProfile, nullptr);
    EXPECT_NE((*ads().savedProfile)[12].asIntArray(), PlayerProfile::current->hotbar);
    EXPECT_NE((*ads().savedProfile)[9].asIntArray(), PlayerProfile::current->effects);
    // Without a revive the next spawn starts at the marker with full vitals.
    ASSERT_NE(filed(), nullptr);
    EXPECT_EQ(filed()->position, kSpawnMarker);
    EXPECT_EQ(filed()->health, 100);

    ads().RestorePlayerData();
    fx.steps(3);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(zombies[size_t(i)] && zombies[size_t(i)]->alive) << i;
    ASSERT_NE(zombie_test::zoneOn(fx.device(), 0)->allZombies[4].get(), nullptr);
    EXPECT_TRUE(zombies[4]->alive);

    EXPECT_EQ(saves().localBody(), body);
    EXPECT_TRUE(body->gameObject().activeSelf());
    EXPECT_TRUE(body->alive);
    EXPECT_FLOAT_EQ(body->transform().position().x, kDeathPlace.x);
    EXPECT_FLOAT_EQ(body->transform().position().z, kDeathPlace.z);
    EXPECT_EQ(body->health, 50);
    EXPECT_FLOAT_EQ(body->hunger, 100);
    EXPECT_FLOAT_EQ(body->thirst, 100);
    EXPECT_FLOAT_EQ(body->infection, 100);
    EXPECT_TRUE(inventory().inventoryItems.empty());
    EXPECT_FALSE(ads().revivePending());
    // The world file holds the revived player.
    EXPECT_EQ(filed()->health, 50);
    EXPECT_FLOAT_EQ(filed()->position.x, kDeathPlace.x);

    // A second or late reward, and a late failure, do nothing.
    body->SetPosition({30, 1, 30});
    body->setHealth(80);
    ads().RestorePlayerData();
    ads().AdWatchFailed();
    fx.steps(2);
    EXPECT_EQ(body->health, 80);
    EXPECT_FLOAT_EQ(body->transform().position().x, 30);
}

TEST_F(ReviveTest, AFailedAdRespawnsAtASpawnMarkerWithFullVitals) {
    PlayerController* body = spawn();
    ASSERT_NE(body, nullptr);
    body->SetPosition({10, 1, 10});
    body->SetHunger(20);
    body->setHealth(0);
    ASSERT_TRUE(ads().revivePending());
    ads().PlayReviveAd();
    EXPECT_TRUE(ads().reviveAd->activeSelf());
    ads().AdWatchFailed();
    fx.steps(2);
    EXPECT_TRUE(body->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(body->transform().position().x, kSpawnMarker.x);
    EXPECT_FLOAT_EQ(body->transform().position().z, kSpawnMarker.z);
    EXPECT_EQ(body->health, 100);
    EXPECT_FLOAT_EQ(body->hunger, 100);
    EXPECT_FALSE(PlayerCanvas::instance->get()->reviveScreen->activeSelf());
    EXPECT_FALSE(ads().revivePending());
    // No reward counts any more.
    ads().RestorePlayerData();
    fx.steps(2);
    EXPECT_FLOAT_EQ(body->transform().position().x, kSpawnMarker.x);
    EXPECT_EQ(body->health, 100);
}

TEST_F(ReviveTest, TheStartKitComesAtTheWorldsFirstSpawnOnly) {
    PlayerController* body = spawn();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(spawnedKit(), "knife canned_beans ");
    EXPECT_FALSE(SaveData::current->serverData->startKit);
    saves().savePlayerData();
    EXPECT_FALSE(SerializationManager::Load("yard")->serverData->startKit);
    // A respawn in the same world gives nothing more.
    inventory().DropAllItems();
    body->setHealth(0);
    ads().AdWatchFailed();
    fx.steps(2);
    EXPECT_EQ(spawnedKit(), "");
}

}  // namespace
