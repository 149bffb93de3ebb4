// The held item on one device (single-player, every call runs locally): equipping and putting
// away, use by kind with punches, swings and consuming and their interruptions, the hit check
// against each kind of target, the look-at pickup, dropping and death, and the saved index.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/common/LayerMasks.h"
#include "game/common/PlayerInstancesManager.h"
#include "game/common/SpawnPoints.h"
#include "game/hosting/ServerManager.h"
#include "game/items/ClothingManager.h"
#include "game/items/DestructibleProp.h"
#include "game/items/IDamageable.h"
#include "game/items/InventoryManager.h"
#include "game/items/ItemsManager.h"
#include "game/items/SurfacesManager.h"
#include "game/items/itemScript.h"
#include "game/items/itemsDatabase.h"
#include "game/player/AnimationManager.h"
#include "game/player/MobileInput.h"
#include "game/player/PerspectiveManager.h"
#include "game/player/PlayerController.h"
#include "game/registry.h"
#include "game/save/PlayerProfile.h"
#include "game/ui/PlayerCanvas.h"
#include "game/world/GameplaySoundsManager.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_files.h"
#include "platform/media/animation.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/net/client.h"
#include "platform/physics/collider.h"
#include "platform/physics/query.h"
#include "tests/game/items/held_items_scene.h"
#include "tests/game/world/particle_test_support.h"
#include "tests/support/harness.h"

namespace {

using held_test::addBox;
using held_test::HitRecorder;
constexpr float kDt = 1.0f / 60.0f;

class HeldItems : public ::testing::Test {
  protected:
    HeldItems() {
        plat::useAuthoredData(fx.device(), buildGameRegistry(), plat::defaultAssetsRoot());
        fx.engine().registerScene("HeldMap", held_test::buildMap);
        client().setOfflineMode(true);
        EXPECT_TRUE(fx.engine().loadScene("HeldMap"));
        LayerMasks::shootLayerMask = plat::LayerMask{plat::phys::kDefaultRaycastLayers};
        inv = InventoryManager::instance->get();
        plat::GameObject* body =
            client().instantiate("Player", {0, 0.05f, 0}, glm::quat(1, 0, 0, 0));
        player = body->getComponent<PlayerController>();
        items = body->getComponent<ItemsManager>();
        player->setHealth(100);
        player->SetHunger(50);
        player->SetThirst(50);
        player->SetInfection(100);
        items->airHitSfx = std::make_shared<plat::media::AudioClip>("air", 0.2f);
        items->punchSfx = {std::make_shared<plat::media::AudioClip>("hit0", 0.2f),
                           std::make_shared<plat::media::AudioClip>("hit1", 0.2f)};
        fx.step(kDt);  // start
    }
    ~HeldItems() override { MobileInput::ClearAll(); }
    plat::net::Client& client() { return fx.device().subsystem<plat::net::Client>(); }
    ItemInstancePtr give(const std::string& id) {
        ItemInstancePtr item = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id));
        EXPECT_TRUE(inv->addItem(item)) << id;
        return item;
    }
    ItemInstancePtr hold(const std::string& id) {
        ItemInstancePtr item = give(id);
        inv->equipItem(item);
        return item;
    }
    plat::media::Animator& anim() { return *items->animator->playerAnimator; }
    std::vector<std::string> sounds() { return items->meleeAudioSource->played(); }
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kDt)
            fx.step(kDt);
    }
    // Presses the primary action for one frame.
    void press() {
        MobileInput::primaryActionInput = true;
        fx.step(kDt);
        MobileInput::primaryActionInput = false;
    }

    test::DeviceFixture fx;
    InventoryManager* inv = nullptr;
    PlayerController* player = nullptr;
    ItemsManager* items = nullptr;
};

TEST_F(HeldItems, EquippingShowsTheItemAndPuttingAwayEmptiesTheHands) {
    ASSERT_NE(items, nullptr);
    ItemInstancePtr knife = hold("knife");
    EXPECT_EQ(items->currentItem, knife);
    EXPECT_TRUE(anim().getBool("HasItem"));
    EXPECT_EQ(anim().controller(), itemsDatabase::getItemById("knife")->animations);

    // The same item again: put away and equipped anew.
    int dequips = 0;
    items->onDequip.subscribe([&] { ++dequips; });
    inv->equipItem(knife);
    EXPECT_EQ(dequips, 1);
    EXPECT_EQ(items->currentItem, knife);

    items->dequipCurrentItem();
    EXPECT_EQ(items->currentItem, nullptr);
    EXPECT_FALSE(anim().getBool("HasItem"));
    EXPECT_EQ(anim().controller(), items->animator->defaultAnimations);

    items->equipItem(ItemInstancePtr());
    EXPECT_TRUE(
        fx.device().log().contains("Cannot equip item: item reference has been lost on the way"));
}

TEST_F(HeldItems, ClothingIsWornInsteadAndUnequippableItemsLeaveTheHandsEmpty) {
    std::vector<ItemInstancePtr> worn;
    items->OnWear.subscribe([&](ItemInstancePtr i) { worn.push_back(i); });
    hold("knife");
    ItemInstancePtr shirt = give("tshirt");
    items->equipItem(shirt);
    EXPECT_EQ(items->currentItem, nullptr);
    ASSERT_EQ(worn.size(), 1u);
    EXPECT_EQ(worn[0], shirt);

    hold("knife");
    ItemInstancePtr odd = give("wood");
    auto& def = const_cast<Item&>(*odd->item);
    bool was = def.unequippable;
    def.unequippable = true;
    items->equipItem(odd);
    def.unequippable = was;
    EXPECT_EQ(items->currentItem, nullptr);
}

TEST_F(HeldItems, EnteringWaterPutsTheItemAwayAndNothingEquipsWhileSwimming) {
    hold("knife");
    items->SetSwimming(true);
    EXPECT_EQ(items->currentItem, nullptr);
    hold("bat");
    items->equipItem(0);
    EXPECT_EQ(items->currentItem, nullptr);
    items->SetSwimming(false);
    items->equipItem(0);
    EXPECT_NE(items->currentItem, nullptr);
}

TEST_F(HeldItems, HoldingTheButtonPunchesAgainAfterEachPunchCyclingTheVariants) {
    auto* target = addBox(fx.engine(), "Zombie", "NPC")->addComponent<HitRecorder>();
    std::vector<int> variants;
    MobileInput::primaryActionInput = true;
    // Punches hit at 0.25 s and end 0.55 s after they start: 0.25, 0.8, 1.35, 1.9 s.
    for (int f = 0; f < 120; ++f) {
        fx.step(kDt);
        if (items->isBusy &&
            (variants.empty() || anim().getInteger("PunchIndex") != variants.back()))
            variants.push_back(anim().getInteger("PunchIndex"));
    }
    MobileInput::primaryActionInput = false;
    ASSERT_EQ(target->hits.size(), 4u);
    for (auto& [amount, stun] : target->hits) {
        EXPECT_EQ(amount, 15);
        EXPECT_FALSE(stun);
    }
    EXPECT_EQ(variants, (std::vector<int>{0, 1, 2, 0}));
    // The hit sounds, in turn.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"hit0", "hit1", "hit0", "hit1"}));
}

TEST_F(HeldItems, MeleeSwingsHitAtTheirMomentWithTheirDamageAndStun) {
    struct Case {
        const char* id;
        float hitAt;  // seconds after the press
        std::vector<std::pair<int, bool>> hits;
    };
    const Case cases[] = {
        {"knife", 0.25f / (0.9f / 0.5f), {{18, false}}},  // sharp, borrowed swing sped up
        {"bat", 0.0f, {}},                                // filled below from the definition
        {"alarm_clock", 0.45f, {{5, true}, {5, true}}},   // a clock strikes twice at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        plat::GameObject* box = addBox(fx.engine(), "Zombie", "NPC");
        auto* target = box->addComponent<HitRecorder>();
        hold(c.id);
        auto weapon = std::dynamic_pointer_cast<const MeleeItem>(items->currentItem->item);
        ASSERT_NE(weapon, nullptr);
        float hitAt = c.hitAt;
        auto expected = c.hits;
        if (std::string(c.id) == "bat") {
            hitAt = weapon->sharesAnimations
                        ? weapon->hitAnimTime * weapon->useAnimTime / weapon->defaultAnimTime
                        : weapon->hitAnimTime;
            expected = {{weapon->damage, weapon->type == MeleeType::blunt}};
        }
        press();
        EXPECT_TRUE(items->isBusy);
        run(hitAt - 2 * kDt);
        EXPECT_TRUE(target->hits.empty());
        run(3 * kDt);
        EXPECT_EQ(target->hits, expected);
        run(weapon->useAnimTime);
        EXPECT_FALSE(items->isBusy);
        fx.engine().destroy(box);
        fx.step(kDt);
        inv->removeItem(items->currentItem);
        items->dequipCurrentItem();
    }
}

TEST_F(HeldItems, PuttingAwayStopsASwingAndAConsumptionWithNoEffectLeft) {
    auto* target = addBox(fx.engine(), "Zombie", "NPC")->addComponent<HitRecorder>();
    hold("bat");
    press();
    run(0.05f);
    hold("canned_beans");  // equipping another item puts the bat away mid-swing
    EXPECT_FALSE(items->isBusy);
    run(1.0f);
    EXPECT_TRUE(target->hits.empty());

    // Eating interrupted before its end: still carried, no vital changed.
    ItemInstancePtr beans = items->currentItem;
    float hunger = player->hunger;
    press();
    EXPECT_TRUE(items->isBusy);
    run(1.5f);
    items->dequipCurrentItem();
    run(1.0f);
    EXPECT_NE(inv->indexOf(beans.get()), -1);
    EXPECT_NEAR(player->hunger, hunger, 0.2f);  // only the slow hunger tick
    EXPECT_FALSE(items->isBusy);
}

// Every way of putting the item away ends a punch, swing or consumption before it acts: no
// hit lands, no food is eaten, and the hands are free for the next use.
TEST_F(HeldItems, EveryPutAwayStopsTheRunningUseBeforeItActs) {
    struct Case {
        const char* held;  // "" for a punch
        const char* by;    // "put away", "equip", "water", "death"
    };
    const Case cases[] = {
        {"", "equip"},
        {"", "water"},
        {"knife", "put away"},
        {"knife", "death"},
        {"bat", "water"},
        {"canned_beans", "equip"},
        {"canned_beans", "water"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.held[0] ? c.held : "punch") + " stopped by " + c.by);
        plat::GameObject* box = addBox(fx.engine(), "Zombie", "NPC");
        auto* target = box->addComponent<HitRecorder>();
        fx.step(kDt);
        player->setHealth(100);
        player->SetHunger(50);
        ItemInstancePtr item = c.held[0] ? hold(c.held) : nullptr;
        press();
        ASSERT_TRUE(items->isBusy);
        run(0.05f);
        const std::string by = c.by;
        if (by == "put away") items->dequipCurrentItem();
        if (by == "equip") hold("wood");
        if (by == "water") items->SetSwimming(true);
        if (by == "death") player->takeDamage(255, true);
        EXPECT_FALSE(items->isBusy);
        run(2.5f);
        EXPECT_TRUE(target->hits.empty());
        if (by != "death") {
            EXPECT_NEAR(player->hunger, 50.0f, 0.2f);
            if (item) {
                EXPECT_NE(inv->indexOf(item.get()), -1);
            }
        }
        items->SetSwimming(false);
        while (!inv->inventoryItems.empty())
            inv->removeItem(inv->inventoryItems.front());
        items->dequipCurrentItem();
        fx.engine().destroy(box);
        fx.step(kDt);
    }
}

TEST_F(HeldItems, EatingTakesItsDurationThenFeedsAndRaisesTheConsumedEvent) {
    std::vector<const ConsumableItem*> consumed;
    items->OnConsumed.subscribe([&](const ConsumableItem* c) { consumed.push_back(c); });
    ItemInstancePtr beans = hold("canned_beans");
    float hunger = player->hunger, thirst = player->thirst;
    MobileInput::primaryActionInput = true;
    fx.step(kDt);
    EXPECT_FALSE(MobileInput::primaryActionInput.get());  // one press, one use
    run(1.9f);
    EXPECT_NEAR(player->hunger, hunger, 0.2f);
    run(0.1f);
    EXPECT_NEAR(player->hunger, hunger + 35.0f, 0.2f);
    EXPECT_NEAR(player->thirst, thirst, 0.2f);
    EXPECT_EQ(inv->indexOf(beans.get()), -1);
    EXPECT_EQ(items->currentItem, nullptr);
    EXPECT_FALSE(items->isBusy);
    ASSERT_EQ(consumed.size(), 1u);
    EXPECT_EQ(consumed[0], beans->item.get());
}

// Food, drink and medicine each move their own vitals by their amounts when used up;
// infection counts down, so a positive amount heals it.
TEST_F(HeldItems, EachConsumableChangesItsOwnVitals) {
    struct Case {
        const char* id;
        int health, hunger, thirst, infection;  // after using it from 50 each
    };
    const Case cases[] = {
        {"canned_beans", 50, 85, 50, 50}, {"water_bottle", 50, 50, 90, 50},
        {"bandage", 65, 50, 50, 50},      {"antiviral", 50, 50, 50, 90},
        {"raw_meat", 45, 75, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        player->setHealth(50);
        player->SetHunger(50);
        player->SetThirst(50);
        player->SetInfection(50);
        ItemInstancePtr item = hold(c.id);
        press();
        run(3.0f);
        EXPECT_EQ(inv->indexOf(item.get()), -1);
        EXPECT_EQ(player->health, c.health);
        EXPECT_NEAR(player->hunger, c.hunger, 0.2f);  // the slow hunger and thirst ticks aside
        EXPECT_NEAR(player->thirst, c.thirst, 0.2f);
        EXPECT_NEAR(player->infection, c.infection, 0.01f);
    }
}

TEST_F(HeldItems, TheHitCheckTreatsEachKindOfTargetByItsTag) {
    // A miss plays the air sound.
    items->checkForEnemies(20, 3, true);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"air"}));

    // Another player without pvp: the hit sound here, no damage.
    plat::GameObject* other = addBox(fx.engine(), "OtherPlayer", "Player");
    auto* otherHits = other->addComponent<HitRecorder>();
    items->meleeAudioSource->clearJournal();
    items->checkForEnemies(20, 3, true);
    EXPECT_TRUE(otherHits->hits.empty());
    EXPECT_EQ(sounds(), (std::vector<std::string>{"hit0"}));
    fx.engine().destroy(other);
    fx.step(kDt);

    // An untagged damageable takes the damage clamped to a byte and never a stun.
    auto* wall = addBox(fx.engine(), "Barrel", "Untagged")->addComponent<HitRecorder>();
    items->checkForEnemies(300, 3, true);
    EXPECT_EQ(wall->hits, (std::vector<std::pair<int, bool>>{{255, false}}));
    fx.engine().destroy(&wall->gameObject());
    fx.step(kDt);

    // A zombie beyond the range is a miss.
    auto* far = addBox(fx.engine(), "Zombie", "NPC", {0, 1.6f, 5})->addComponent<HitRecorder>();
    items->meleeAudioSource->clearJournal();
    items->checkForEnemies(20, 3, true);
    EXPECT_TRUE(far->hits.empty());
    EXPECT_EQ(sounds(), (std::vector<std::string>{"air"}));
}

// In third person every hit ray and the look-at ray leave from 2 units ahead of the
// third-person camera, along its view, whatever ray the caller gave.
TEST_F(HeldItems, InThirdPersonTheRaysLeaveFromAheadOfTheThirdPersonCamera) {
    plat::GameObject* camera = player->tpsCamera.get();
    ASSERT_NE(camera, nullptr);
    camera->transform().setPosition({10, 1.6f, 0});
    camera->transform().setRotation(glm::quat(1, 0, 0, 0));
    auto* ahead = addBox(fx.engine(), "Zombie", "NPC")->addComponent<HitRecorder>();
    auto* behindStart =
        addBox(fx.engine(), "Zombie", "NPC", {10, 1.6f, 1})->addComponent<HitRecorder>();
    auto* inView =
        addBox(fx.engine(), "Zombie", "NPC", {10, 1.6f, 3.5f})->addComponent<HitRecorder>();
    fx.step(kDt);
    PerspectiveManager::perspective = 3;
    items->checkForEnemies(20, 3, false);
    const glm::vec3 eye = items->cameraTransform->transform().position();
    items->checkForEnemies(20, 3, true, eye, glm::vec3(0, 0, 1));
    PerspectiveManager::perspective = 1;
    EXPECT_TRUE(ahead->hits.empty());
    EXPECT_TRUE(behindStart->hits.empty());
    EXPECT_EQ(inView->hits, (std::vector<std::pair<int, bool>>{{20, false}, {20, true}}));
    items->checkForEnemies(20, 3, false);
    EXPECT_EQ(ahead->hits.size(), 1u);

    // The look-at check follows the same ray.
    for (auto* box : {ahead, behindStart, inView})
        fx.engine().destroy(&box->gameObject());
    plat::GameObject* world = addBox(fx.engine(), "Knife", "Item", {10, 1.6f, 3.5f});
    world->addComponent<itemScript>()->updateItem(
        itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("knife")), 0);
    PerspectiveManager::perspective = 3;
    run(6 * kDt);
    PerspectiveManager::perspective = 1;
    EXPECT_EQ(items->lookedAtTitle, "Knife");
}

// Another player takes the hit only while the room's pvp option is on.
TEST_F(HeldItems, AnotherPlayerIsHurtOnlyWithPvpOn) {
    plat::GameObject* other = client().instantiate("Player", {0, 0.05f, 2}, glm::quat(1, 0, 0, 0));
    auto* target = other->getComponent<PlayerController>();
    ASSERT_NE(target, nullptr);
    fx.step(kDt);
    target->setHealth(100);
    items->checkForEnemies(20, 3, true);
    EXPECT_EQ(target->health, 100);
    ServerManager::pvp = true;
    items->checkForEnemies(20, 3, true);
    EXPECT_EQ(target->health, 80);
    ServerManager::pvp = false;
}

// The hit marker and the camera shake answer only hits that damage a player or a zombie.
TEST_F(HeldItems, TheHitMarkerShowsForPlayersAndZombiesOnly) {
    plat::media::Animation& marker = *items->playerCanvas->hitMarker;
    plat::media::Animator& camera = *items->animator->cameraAnimator;
    auto shakes = [&] {
        int n = 0;
        for (const auto& r : camera.journal().entries())
            n += r.kind == plat::media::AnimatorRecord::Kind::Play && r.name == "HitEffect";
        return n;
    };
    struct Case {
        const char* target;  // "player", "zombie", "dummy" (untagged damageable), "metal"
        bool pvp;
        bool marked;
    };
    const Case cases[] = {
        {"zombie", false, true}, {"player", true, true},  {"player", false, false},
        {"dummy", false, false}, {"metal", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.pvp ? " with pvp" : ""));
        plat::GameObject* target = nullptr;
        if (std::string(c.target) == "player") {
            target = client().instantiate("Player", {0, 0.05f, 2}, glm::quat(1, 0, 0, 0));
        } else if (std::string(c.target) == "zombie") {
            target = addBox(fx.engine(), "Zombie", "NPC");
            target->addComponent<HitRecorder>();
        } else if (std::string(c.target) == "dummy") {
            target = addBox(fx.engine(), "Dummy", "Untagged");
            target->addComponent<HitRecorder>();
        } else {
            target = addBox(fx.engine(), "Pipe", "Metal");
        }
        fx.step(kDt);
        ServerManager::pvp = c.pvp;
        const size_t marks = marker.journal().size();
        const int shaken = shakes();
        items->checkForEnemies(20, 3, false);
        ServerManager::pvp = false;
        EXPECT_EQ(marker.journal().size() - marks, c.marked ? 1u : 0u);
        EXPECT_EQ(shakes() - shaken, c.marked ? 1 : 0);
        fx.engine().destroy(target);
        fx.step(kDt);
    }
}

TEST_F(HeldItems, LookingAtAWorldItemShowsItAndThePressPicksItUp) {
    plat::GameObject* world = addBox(fx.engine(), "Knife", "Item");
    auto* script = world->addComponent<itemScript>();
    ItemInstancePtr knife =
        itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("knife"));
    script->updateItem(knife, 3);
    run(6 * kDt);
    EXPECT_EQ(items->lookedAtTitle, "Knife");
    EXPECT_EQ(inv->indexOf(knife.get()), -1);
    // The HUD's interaction prompt names it.
    plat::ui::Text* prompt = items->playerCanvas->interactableText.get();
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->isActiveAndEnabled());
    EXPECT_EQ(prompt->text, "Knife");

    MobileInput::interactInput = true;
    run(6 * kDt);
    EXPECT_FALSE(MobileInput::interactInput.get());
    EXPECT_NE(inv->indexOf(knife.get()), -1);
    EXPECT_EQ(items->currentItem, knife);  // empty hands take it
    EXPECT_FALSE(world->activeSelf());
    EXPECT_EQ(script->item, nullptr);
    run(6 * kDt);
    EXPECT_EQ(items->lookedAtTitle, "");
    EXPECT_FALSE(prompt->isActiveAndEnabled());

    // A press with nothing in view is spent at the next check.
    MobileInput::interactInput = true;
    run(6 * kDt);
    EXPECT_FALSE(MobileInput::interactInput.get());
}

// Picking up sounds after the equip it may cause; a drop sounds too; a pickup the full
// inventory refuses leaves the world item lying, silent.
TEST_F(HeldItems, PickupsEquipsAndDropsPlayTheirSoundsButARefusedPickupIsSilent) {
    auto* audio = fx.engine().createObject("Sounds")->addComponent<GameplaySoundsManager>();
    audio->pick_default = std::make_shared<plat::media::AudioClip>("pick", 0.2f);
    audio->equip_default = std::make_shared<plat::media::AudioClip>("equip", 0.2f);
    audio->dropSound = std::make_shared<plat::media::AudioClip>("drop", 0.2f);
    plat::GameObject* world = addBox(fx.engine(), "Knife", "Item");
    auto* script = world->addComponent<itemScript>();
    script->updateItem(itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("knife")),
                       0);
    run(6 * kDt);
    MobileInput::interactInput = true;
    run(6 * kDt);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"equip", "pick"}));
    items->meleeAudioSource->clearJournal();
    inv->DropItem(items->currentItem);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"drop"}));

    // A full inventory refuses the next one.
    while (inv->addItem(itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("wood"))))
        ;
    plat::GameObject* bat = addBox(fx.engine(), "Bat", "Item");
    bat->addComponent<itemScript>()->updateItem(
        itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("bat")), 0);
    run(6 * kDt);
    items->meleeAudioSource->clearJournal();
    MobileInput::interactInput = true;
    run(6 * kDt);
    EXPECT_TRUE(sounds().empty());
    EXPECT_TRUE(bat->activeSelf());
    EXPECT_NE(bat->getComponent<itemScript>()->item, nullptr);
}

TEST_F(HeldItems, DeathPutsAwayAndDropsEverythingAndTheProfileKeepsTheHeldIndex) {
    give("wood");
    ItemInstancePtr knife = hold("knife");
    give("rock");
    items->saveEquippedItem();
    EXPECT_EQ(PlayerProfile::current->equippedItem, 1);

    std::vector<ItemInstancePtr> dropped;
    inv->OnItemDropped.subscribe([&](ItemInstancePtr i) { dropped.push_back(i); });
    player->takeDamage(200, true);
    EXPECT_EQ(items->currentItem, nullptr);
    EXPECT_EQ(dropped.size(), 3u);
    EXPECT_TRUE(inv->inventoryItems.empty());
    items->saveEquippedItem();
    EXPECT_EQ(PlayerProfile::current->equippedItem, -1);
}

// Clothing picked up with empty hands is worn only when its slot is free; otherwise it is
// carried and the worn piece stays on.
TEST_F(HeldItems, PickedUpClothingIsWornOnlyIntoAFreeSlot) {
    auto* clothing = player->getComponent<ClothingManager>();
    ASSERT_NE(clothing, nullptr);
    auto pickUp = [&](const char* id) {
        plat::GameObject* world = addBox(fx.engine(), id, "Item");
        ItemInstancePtr item = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id));
        world->addComponent<itemScript>()->updateItem(item, 0);
        run(6 * kDt);
        MobileInput::interactInput = true;
        run(6 * kDt);
        return item;
    };
    const size_t top = static_cast<size_t>(ClothingType::top);
    ItemInstancePtr first = pickUp("tshirt");
    EXPECT_EQ(clothing->wornItems[top], first);
    ItemInstancePtr second = pickUp("tshirt");
    EXPECT_EQ(clothing->wornItems[top], first);
    EXPECT_NE(inv->indexOf(second.get()), -1);
    EXPECT_EQ(items->currentItem, nullptr);
}

// At death the hands empty after the body's own handlers (the inventory screen already
// closed) and before the touch input is reset.
TEST_F(HeldItems, DeathDropsAfterTheInventoryClosesAndBeforeTheInputResets) {
    hold("knife");
    give("wood");
    inv->setInventoryActive(true);
    MobileInput::sprintInput = true;
    struct Seen {
        bool inventoryOpen, sprinting;
    };
    std::vector<Seen> seen;
    inv->OnItemDropped.subscribe([&](ItemInstancePtr) {
        seen.push_back({inv->inventoryActive, MobileInput::sprintInput});
    });
    player->takeDamage(200, true);
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_FALSE(s.inventoryOpen);
        EXPECT_TRUE(s.sprinting);
    }
    EXPECT_FALSE(MobileInput::sprintInput.get());
}

// A body spawned after a restore that skipped a record holds the item it held when saved: the
// saved index goes through the inventory's map of saved to restored indexes.
TEST_F(HeldItems, TheSavedHeldIndexFollowsItsItemThroughTheRestore) {
    fx.engine().destroy(&player->gameObject());
    fx.step(kDt);
    auto rec = [](const char* id, int instance) {
        return plat::Value(
            plat::ValueArray{plat::Value(id), plat::Value(instance), plat::Value(), plat::Value()});
    };
    inv->deserializeData(std::make_shared<plat::ValueArray>(
        plat::ValueArray{rec("wood", 1), rec("ghost", 2), rec("knife", 3)}));
    PlayerProfile::current->equippedItem = 2;  // the knife, now at index 1
    plat::GameObject* body = client().instantiate("Player", {0, 0.05f, 0}, glm::quat(1, 0, 0, 0));
    fx.step(kDt);
    auto* hands = body->getComponent<ItemsManager>();
    ASSERT_NE(hands->currentItem, nullptr);
    EXPECT_EQ(hands->currentItem->instanceId, 3);

    // An index whose record was skipped leaves the hands empty.
    fx.engine().destroy(body);
    fx.step(kDt);
    PlayerProfile::current->equippedItem = 1;
    body = client().instantiate("Player", {0, 0.05f, 0}, glm::quat(1, 0, 0, 0));
    fx.step(kDt);
    EXPECT_EQ(body->getComponent<ItemsManager>()->currentItem, nullptr);
}

TEST_F(HeldItems, HitsShowBloodOnZombiesBreakPropsAndMarkOtherSurfacesByTag) {
    ParticleManager* pools = particle_test::makePools(fx.engine(), 2);
    auto* surfaces = fx.engine().createObject("Surfaces")->addComponent<SurfacesManager>();
    surfaces->metalHitAudio = std::make_shared<plat::media::AudioClip>("metal", 0.2f);
    surfaces->defaultHitAudio = std::make_shared<plat::media::AudioClip>("default", 0.2f);
    const glm::vec3 eye = items->cameraTransform->transform().position();

    // A metal pipe on an untagged rack: the pipe's own tag counts. Its effect stands on the
    // face that was hit, up along the normal.
    plat::GameObject* pipe = fx.engine().createObject("Rack");
    plat::GameObject* part = addBox(fx.engine(), "Pipe", "Metal");
    part->setParent(pipe);
    fx.step(kDt);
    items->meleeAudioSource->clearJournal();
    items->checkForEnemies(20, 3, false);
    auto sparks = particle_test::activeIn(pools->metalHit);
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_NEAR(sparks[0]->transform().position().z, 1.5f - 0.01f, 1e-3f);
    EXPECT_NEAR(sparks[0]->transform().position().y, eye.y, 1e-3f);
    EXPECT_NEAR(sparks[0]->transform().up().z, -1.0f, 1e-3f);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"metal"}));
    fx.engine().destroy(pipe);
    fx.step(kDt);

    // A zombie: blood at the hit point, turned to face the attacker.
    addBox(fx.engine(), "Zombie", "NPC")->addComponent<HitRecorder>();
    fx.step(kDt);
    items->checkForEnemies(20, 3, false);
    auto blood = particle_test::activeIn(pools->bloodPool);
    ASSERT_EQ(blood.size(), 1u);
    glm::vec3 at = blood[0]->transform().position();
    EXPECT_NEAR(at.z, 1.5f, 1e-3f);
    glm::vec3 toBody = glm::normalize(player->transform().position() - at);
    EXPECT_GT(glm::dot(blood[0]->transform().forward(), toBody), 0.999f);
    fx.engine().destroy(fx.engine().find("Zombie"));
    fx.step(kDt);

    // A destructible part of a prop breaks the prop and marks nothing.
    fx.engine().beginConstruction();
    plat::GameObject* crate = fx.engine().createObject("Crate");
    crate->transform().setPosition({0, 1.6f, 2});
    auto* prop = crate->addComponent<DestructibleProp>();
    prop->gfx = fx.engine().createObject("Model", crate);
    prop->destroyTime = 1.0f;
    plat::GameObject* lid = fx.engine().createObject("Lid", crate);
    lid->setTag("Destructible");
    lid->addComponent<plat::phys::BoxCollider>()->setSize({1, 1, 1});
    fx.engine().endConstruction();
    fx.step(kDt);
    items->meleeAudioSource->clearJournal();
    items->checkForEnemies(20, 3, false);
    EXPECT_FALSE(prop->gfx->activeSelf());
    EXPECT_TRUE(particle_test::activeIn(pools->debrisPool).empty());
    EXPECT_TRUE(sounds().empty());
    fx.steps(70, kDt);
    EXPECT_EQ(fx.engine().find("Crate"), nullptr);

    // Tagged but without a prop: skipped with a log line, nothing else shown.
    addBox(fx.engine(), "Barrel", "Destructible");
    fx.step(kDt);
    items->checkForEnemies(20, 3, false);
    EXPECT_TRUE(fx.device().log().contains("without a DestructibleProp"));
    EXPECT_TRUE(particle_test::activeIn(pools->debrisPool).empty());
}

TEST_F(HeldItems, AHitPointThatIsNotFiniteIsDropped) {
    items->hitEnemyEffects(glm::vec3(NAN, 0, 0));
    EXPECT_TRUE(sounds().empty());
    EXPECT_TRUE(fx.device().log().contains("not a finite position"));
}

}  // namespace
