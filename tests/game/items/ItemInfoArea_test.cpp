/*
 * Drives the item info panel through UpdateInfo and ClearInfo, then reads back the text, sprite
 * and active flags it left on its widgets. The fixture wires one panel to real widgets, and
 * describe wraps a definition in an instance, shows it and returns the statistics text. Calls
 * within a test act on the same panel, so each one has to replace what the previous item showed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/items/ItemInfoArea.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "tests/support/harness.h"

namespace {

class InfoPanel : public ::testing::Test {
  protected:
    InfoPanel() {
        auto& e = fx.engine();
        plat::GameObject* root = e.createObject("Info");
        radio = e.createObject("Radio", root);
        auto* iconObject = e.createObject("Icon", root);
        icon = iconObject->addComponent<plat::ui::Image>();
        title = e.createObject("Title", root)->addComponent<plat::ui::Text>();
        description = e.createObject("Description", root)->addComponent<plat::ui::Text>();
        stats = e.createObject("Stats", root)->addComponent<plat::ui::Text>();
        // The radio object is a child, but activeSelf reads its own flag, so switching the root
        // off here does not by itself make it look hidden to the tests.
        root->setActive(false);  // wakes with its fields set, as a loaded scene would
        panel = root->addComponent<ItemInfoArea>();
        panel->defaultIcon = "none";
        panel->icon = plat::Ref<plat::ui::Image>(icon);
        panel->title = plat::Ref<plat::ui::Text>(title);
        panel->description = plat::Ref<plat::ui::Text>(description);
        panel->stats = plat::Ref<plat::ui::Text>(stats);
        panel->RadioControlPanel = plat::Ref<plat::GameObject>(radio);
        root->setActive(true);
    }
    // Returns the statistics as a copy. The title, description, icon and radio panel change in the
    // same call, so a test can go on to check them afterwards.
    template <class K>
    std::string describe(std::shared_ptr<K> definition) {
        // This instance dies when describe returns, so the tests read only what UpdateInfo has
        // already written to the widgets.
        ItemInstance instance(definition);
        panel->UpdateInfo(&instance);
        return stats->text;
    }

    test::DeviceFixture fx;
    plat::GameObject* radio = nullptr;
    plat::ui::Image* icon = nullptr;
    plat::ui::Text *title = nullptr, *description = nullptr, *stats = nullptr;
    ItemInfoArea* panel = nullptr;
};

TEST_F(InfoPanel, EachKindShowsItsStatistics) {
    auto pistol = std::make_shared<GunItem>();
    pistol->damage = 20;
    pistol->fireMode = FireMode::semi;
    pistol->magType = MagType::pistol;
    pistol->maxAmmo = 12;
    pistol->fireRate = 300;
    pistol->accuracy = 0.8f;
    pistol->recoil = 1.5f;
    EXPECT_EQ(describe(pistol),
              "damage: 20\nfire mode: semi\nammo caliber: pistol\nmag capacity: 12\n"
              "fireRate: 300\naccuracy: 0.8\nrecoil: 1.5");
    // Damage, capacity, fire rate and recoil are left unset, which pins the defaults of a gun: 0,
    // 0, 60 and 0.
    auto rifle = std::make_shared<GunItem>();
    // The enumerator needs its underscore because auto is a C++ keyword; the panel shows it
    // without.
    rifle->fireMode = FireMode::auto_;
    rifle->magType = MagType::sniper;
    rifle->accuracy = 1.0f;
    EXPECT_EQ(describe(rifle),
              "damage: 0\nfire mode: auto\nammo caliber: sniper\nmag capacity: 0\n"
              "fireRate: 60\naccuracy: 1\nrecoil: 0");

    auto clock = std::make_shared<ClockItem>();
    clock->damage = 3;
    clock->type = MeleeType::weak;
    EXPECT_EQ(describe(clock), "damage: 3\ntype: weak");
    auto mag = std::make_shared<magItem>();
    mag->maxAmmo = 30;
    EXPECT_EQ(describe(mag), "max ammo capacity: 30");

    auto pills = std::make_shared<MedicineItem>();
    pills->cures = true;
    pills->effectCured = EffectType::fever;
    EXPECT_EQ(describe(pills), "cures: fever");
    // The shared definition is edited between calls, so the text must be built anew from it each
    // time.
    pills->effectCured = EffectType::broken_bone;
    EXPECT_EQ(describe(pills), "cures: broken_bone");
    // The effect is still broken_bone here; the flag alone decides whether the line appears.
    pills->cures = false;
    EXPECT_EQ(describe(pills), "");
    EXPECT_EQ(describe(std::make_shared<ConsumableItem>()), "");

    auto jacket = std::make_shared<ClothingItem>();
    jacket->armour = 5;
    EXPECT_EQ(describe(jacket), "protection: 5");
    // Zero armour still gets its line, while the storage line depends on hasStorage: the jacket
    // above has none.
    auto backpack = std::make_shared<ClothingItem>();
    backpack->hasStorage = true;
    backpack->storageSpace = 6;
    EXPECT_EQ(describe(backpack), "protection: 0\ninventory space: 6");
    EXPECT_EQ(describe(std::make_shared<BookItem>()), "");
}

TEST_F(InfoPanel, TitleDescriptionIconAndTheRadioPanel) {
    EXPECT_FALSE(radio->activeSelf());  // hidden when the panel is made
    EXPECT_EQ(icon->sprite, "none");

    auto radioItem = std::make_shared<RadioItem>();
    radioItem->title = "Radio";
    radioItem->icon = "radio_icon";
    radioItem->description = "Plays music";
    ItemInstance instance(radioItem);
    panel->UpdateInfo(&instance);
    EXPECT_EQ(title->text, "<b>Radio");
    EXPECT_EQ(description->text, "<i> \"Plays music\"");
    EXPECT_EQ(icon->sprite, "radio_icon");
    EXPECT_EQ(stats->text, "");
    EXPECT_TRUE(radio->activeSelf());

    auto book = std::make_shared<BookItem>();  // empty description: no quotation marks
    book->title = "Book";
    EXPECT_EQ(describe(book), "");
    EXPECT_EQ(description->text, "");
    EXPECT_FALSE(radio->activeSelf());

    // Nothing to describe: what is shown stays.
    panel->UpdateInfo(nullptr);
    // The second way to have nothing to show: an instance exists but holds no definition.
    ItemInstance none(nullptr);
    panel->UpdateInfo(&none);
    EXPECT_EQ(title->text, "<b>Book");

    // Clearing puts the default icon back rather than leaving the sprite empty.
    panel->ClearInfo();
    EXPECT_EQ(title->text, "");
    EXPECT_EQ(icon->sprite, "none");
}

TEST_F(InfoPanel, AMissingWidgetOrRadioPanelIsLogged) {
    // Dropped after the panel woke, so the failure arises in UpdateInfo. The fixture keeps its own
    // pointer to the widget, which lets describe still read it.
    panel->stats = {};
    auto book = std::make_shared<BookItem>();
    book->title = "Book";
    describe(book);
    EXPECT_TRUE(fx.device().log().contains("error setting item info"));

    // The new object is active, so the component wakes inside addComponent with no widget set and
    // logs there.
    auto* bare = fx.engine().createObject("Bare")->addComponent<ItemInfoArea>();
    EXPECT_TRUE(fx.device().log().contains("Item panels not set up correctly"));
    // The newest panel becomes the shared instance even though its set-up was incomplete.
    EXPECT_EQ(ItemInfoArea::instance->get(), bare);
}

}  // namespace
