#include <gtest/gtest.h>

#include <set>
#include <string>

#include "apps/zsurv/single_player.h"
#include "game/common/CustomEventsHandler.h"
#include "game/items/ClothingManager.h"
#include "game/items/ClothingUIManager.h"
#include "game/items/CraftingPanelScript.h"
#include "game/items/CraftingRecipe.h"
#include "game/items/CraftingUIManager.h"
#include "game/items/HotbarManager.h"
#include "game/items/InventoryManager.h"
#include "game/items/ItemInfoArea.h"
#include "game/items/itemSlotScript.h"
#include "game/items/itemsDatabase.h"
#include "game/registry.h"
#include "game/ui/InventoryMenusUI.h"
#include "game/ui/PlayerCanvas.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_files.h"
#include "platform/media/mesh_filter.h"
#include "platform/media/mesh_renderer.h"
#include "platform/net/client.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "tests/support/harness.h"

namespace {

// Every item of the shipped catalogue has a model: a mesh with bounds drawn with a material,
// and a gun's model has its "Muzzle" at the front of the mesh. Top and bottom clothing bring
// the body material they put on.
TEST(ShippedModels, EveryItemHasAMeshWithBoundsAndEveryGunAMuzzleInFront) {
    test::DeviceFixture fx;
    plat::useAuthoredData(fx.device(), buildGameRegistry());
    itemsDatabase::loadItems();
    ASSERT_FALSE(itemsDatabase::allItems->empty());
    for (const ItemPtr& item : itemsDatabase::allItems.get()) {
        SCOPED_TRACE(item->id);
        ASSERT_TRUE(item->go);
        plat::GameObject* model =
            fx.engine().instantiate(item->go, glm::vec3(0), glm::quat(1, 0, 0, 0));
        ASSERT_NE(model, nullptr);
        // The mesh sits on the model itself, or on a direct child at the model's place when
        // the model has other children (a gun's muzzle and aim point).
        plat::GameObject* body = model;
        for (plat::GameObject* child : model->children()) {
            if (child->getComponent<plat::media::MeshFilter>()) {
                body = child;
                EXPECT_EQ(child->transform().localPosition(), glm::vec3(0.0f));
                break;
            }
        }
        auto* filter = body->getComponent<plat::media::MeshFilter>();
        ASSERT_TRUE(filter && filter->sharedMesh);
        const plat::media::Bounds& b = filter->sharedMesh->bounds();
        EXPECT_TRUE(b.size.x > 0 && b.size.y > 0 && b.size.z > 0);
        auto* renderer = body->getComponent<plat::media::MeshRenderer>();
        ASSERT_TRUE(renderer && !renderer->sharedMaterials().empty() &&
                    renderer->sharedMaterials()[0]);
        plat::GameObject* muzzle = model->findChild("Muzzle");
        if (dynamic_cast<const GunItem*>(item.get())) {
            ASSERT_NE(muzzle, nullptr);
            const glm::vec3 at = muzzle->transform().localPosition();
            EXPECT_NEAR(at.z, b.max().z, 1e-4f);
            EXPECT_TRUE(at.x >= b.min().x && at.x <= b.max().x && at.y >= b.min().y &&
                        at.y <= b.max().y);
        } else {
            EXPECT_EQ(muzzle, nullptr);
        }
        if (auto* c = dynamic_cast<const ClothingItem*>(item.get());
            c && (c->type == ClothingType::top || c->type == ClothingType::bottom)) {
            EXPECT_NE(c->mat, nullptr);
        }
    }
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Warning), 0u);
}

// The map's item interface as authored: the inventory with its slot widgets, the hotbar and
// the drag icon, the info panel with its radio buttons on the event hub, the tabbed menu with
// the crafting screen, and the clothing panel; and a spawned body's clothing wired to its mesh
// and attach points.
class MapItems : public ::testing::Test {
  protected:
    MapItems() {
        plat::useAuthoredData(fx.device(), buildGameRegistry(), plat::defaultAssetsRoot());
        EXPECT_EQ(zsurv::openSinglePlayerWorld(fx.device(), "Items"), "");
        fx.step();
        inv = InventoryManager::instance->get();
    }
    void click(const std::string& path) {
        plat::GameObject* o = fx.engine().find(path);
        ASSERT_NE(o, nullptr) << path;
        auto r = plat::ui::EventSystem::of(fx.device()).click(*o);
        ASSERT_TRUE(r.ok) << path << ": " << r.reason;
        fx.step();
    }
    ItemInstancePtr give(const char* id) {
        auto item = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id));
        EXPECT_TRUE(inv->addItem(item)) << id;
        return item;
    }
    ClothingManager* spawnBody() {
        auto& client = fx.device().subsystem<plat::net::Client>();
        plat::GameObject* body =
            client.instantiate("Player", {0, 28.8f, 372}, glm::quat(1, 0, 0, 0));
        fx.step();
        return body ? body->getComponent<ClothingManager>() : nullptr;
    }

    test::DeviceFixture fx;
    InventoryManager* inv = nullptr;
};

TEST_F(MapItems, TheInterfaceLoadsBoundWithoutAWarning) {
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Warning), 0u);
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Error), 0u);
    ASSERT_NE(inv, nullptr);
    ASSERT_EQ(inv->slots().size(), 10u);
    for (const auto& slot : inv->slots()) {
        ASSERT_TRUE(slot);
        EXPECT_TRUE(slot->icon && slot->itemName && slot->numberBox && slot->equipButton &&
                    slot->optionsMenu);
    }

    HotbarManager* bar = HotbarManager::instance->get();
    ASSERT_NE(bar, nullptr);
    ASSERT_GE(bar->hotbars.size(), 4u);
    for (const auto& slot : bar->hotbars)
        EXPECT_TRUE(slot && slot->icon && !slot->emptySprite.empty());
    PlayerCanvas* hud = PlayerCanvas::instance->get();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->itemDrag && hud->itemDragAnimator && hud->itemDragWait > 0);

    ItemInfoArea* info = ItemInfoArea::instance->get();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->icon && info->title && info->description && info->stats &&
                info->RadioControlPanel);

    ClothingUIManager* clothing = ClothingUIManager::instance->get();
    ASSERT_NE(clothing, nullptr);
    std::set<int> types;
    for (const auto& [type, slot] : clothing->slotsByType)
        if (slot && slot->icon && !slot->defaultIcon.empty()) types.insert(static_cast<int>(type));
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3, 4, 5}));

    // One crafting panel per recipe, each with its slots.
    auto* crafting = fx.engine().findObjectOfType<Crafting::CraftingUIManager>();
    ASSERT_TRUE(crafting && crafting->menuMng && crafting->craftParent);
    const auto recipes =
        fx.device().subsystem<plat::AssetCatalogue>().load<Crafting::CraftingRecipe>(
            "CraftingRecipes");
    std::vector<Crafting::CraftingPanelScript*> panels;
    for (plat::GameObject* o : crafting->craftParent->children())
        panels.push_back(o->getComponent<Crafting::CraftingPanelScript>());
    ASSERT_EQ(panels.size(), recipes.size());
    for (size_t i = 0; i < panels.size(); ++i) {
        ASSERT_NE(panels[i], nullptr);
        EXPECT_TRUE(panels[i]->arrow);
        EXPECT_EQ(panels[i]->ingredientSlots.size(), recipes[i]->ingredientList.size());
        EXPECT_EQ(panels[i]->resultSlots.size(), recipes[i]->resultItems.size());
    }
}

// The buttons reach what they are bound to: the tabs switch screens, the radio buttons raise
// the event hub's events, a slot's options equip and drop, the close button hides the screen.
TEST_F(MapItems, TheButtonsReachWhatTheyAreBoundTo) {
    int next = 0, previous = 0, toggled = 0;
    plat::GameObject* listener = fx.engine().createObject("Listener");
    CustomEventsHandler::OnRadioNext->subscribe(listener, [&] { ++next; });
    CustomEventsHandler::OnRadioPrevious->subscribe(listener, [&] { ++previous; });
    CustomEventsHandler::OnToggleRadio->subscribe(listener, [&] { ++toggled; });
    std::vector<ItemInstancePtr> equipped;
    inv->onItemEquip.subscribe(listener, [&](ItemInstancePtr i) { equipped.push_back(i); });
    std::vector<ItemInstancePtr> dropped;
    inv->OnItemDropped.subscribe(listener, [&](ItemInstancePtr i) { dropped.push_back(i); });

    auto radio = give("radio");
    auto knife = give("knife");
    inv->toggleInventory();
    fx.step();
    plat::GameObject* items = inv->gameObject().findChild("ItemsTab");
    plat::GameObject* craft = inv->gameObject().findChild("CraftingTab");
    ASSERT_TRUE(items && craft);
    EXPECT_TRUE(items->activeSelf());
    EXPECT_FALSE(craft->activeSelf());

    // The first slot shows the radio; pressing it describes it with the radio's buttons.
    const std::string slot0 = "Inventory/ItemsTab/Slots/Content/InventorySlot";
    click(slot0 + "/Slot");
    EXPECT_EQ(ItemInfoArea::instance->get()->title->text, "<b>Radio");
    EXPECT_TRUE(ItemInfoArea::instance->get()->RadioControlPanel->activeSelf());
    const std::string radioPanel = "Inventory/ItemsTab/InfoPanel/RadioPanel/";
    click(radioPanel + "Next");
    click(radioPanel + "Previous");
    click(radioPanel + "Toggle");
    EXPECT_EQ(std::make_tuple(next, previous, toggled), std::make_tuple(1, 1, 1));

    click(slot0 + "/Options/Equip");
    ASSERT_EQ(equipped.size(), 1u);
    EXPECT_EQ(equipped[0], radio);
    click(slot0 + "/Slot");
    click(slot0 + "/Options/Drop");
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0], radio);
    EXPECT_EQ(inv->inventoryItems, std::vector<ItemInstancePtr>{knife});

    click("Inventory/Tabs/CraftingButton");
    EXPECT_FALSE(items->activeSelf());
    EXPECT_TRUE(craft->activeSelf());
    click("Inventory/Tabs/ItemsButton");
    EXPECT_TRUE(items->activeSelf());

    click("Hotbar/Slot1");  // empty: nothing to equip
    HotbarManager::instance->get()->hotbars[0]->UpdateItem(knife);
    click("Hotbar/Slot1");
    ASSERT_EQ(equipped.size(), 2u);
    EXPECT_EQ(equipped[1], knife);

    click("Inventory/Tabs/CloseButton");
    EXPECT_FALSE(inv->inventoryActive);
}

// The body's clothing is bound to its mesh and attach points, and the attach points hold only
// what is worn: taking everything off leaves the skeleton and the hand whole.
TEST_F(MapItems, TheBodysClothingWearsEverySlotAndLeavesTheSkeletonWhole) {
    ClothingManager* clothing = spawnBody();
    ASSERT_NE(clothing, nullptr);
    ASSERT_TRUE(clothing->rend && clothing->emptyMat && clothing->hairParent);
    ASSERT_EQ(clothing->goParents.size(), 4u);
    for (const clothParent& p : clothing->goParents) {
        EXPECT_TRUE(p.parent);
        EXPECT_EQ(p.parent ? p.parent->children().size() : 1u, 0u);
    }
    const auto& materials = clothing->rend->sharedMaterials();
    ASSERT_GE(materials.size(), static_cast<size_t>(clothing->rendererStartIndex) + 2);
    EXPECT_EQ(materials[clothing->rendererStartIndex + 0], clothing->emptyMat);
    EXPECT_EQ(materials[clothing->rendererStartIndex + 1], clothing->emptyMat);

    for (const char* id : {"tshirt", "jeans", "helmet", "police_vest", "backpack", "boots"})
        clothing->AddClothing(give(id));
    fx.step();
    EXPECT_EQ(inv->inventorySpace, 10 + 6);
    EXPECT_EQ(clothing->rend->sharedMaterials()[clothing->rendererStartIndex]->name, "ClothTShirt");
    EXPECT_FALSE(clothing->hairParent->activeSelf());
    for (const clothParent& p : clothing->goParents)
        EXPECT_EQ(p.parent->children().size(), 1u) << enumText(p.type);

    // The clothing panel's slot takes the hat off.
    const std::string head = "Inventory/ItemsTab/ClothingPanel/Slots/Head";
    EXPECT_EQ(fx.engine().find(head)->getComponent<plat::ui::Image>()->sprite, "icon_helmet");
    inv->setInventoryActive(true);
    click(head);
    EXPECT_EQ(clothing->wornItems[2], nullptr);
    EXPECT_EQ(inv->inventoryItems.back()->item->id, "helmet");
    EXPECT_EQ(fx.engine().find(head)->getComponent<plat::ui::Image>()->sprite, "slot_head");
    EXPECT_TRUE(clothing->hairParent->activeSelf());

    clothing->RemoveAllClothing();
    fx.step();
    EXPECT_EQ(inv->inventoryItems.size(), 6u);
    plat::GameObject& body = clothing->gameObject();
    for (const char* part : {"Model/Armature/Hips/Spine/Chest/Neck/Head/Hair",
                             "Model/Armature/Hips/Spine/Chest/ArmR/ItemParent",
                             "Model/Armature/Hips/LegL", "Model/Armature/Body"})
        EXPECT_NE(body.findChild(part), nullptr) << part;
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Error), 0u);
}

}  // namespace
