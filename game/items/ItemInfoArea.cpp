/*
 * Turns an item definition into the texts and icon of the info panel. UpdateInfo resets everything
 * through ClearInfo, then fills the widgets, taking the statistics from statsOf, which picks lines
 * by the definition's class. InventoryManager also calls ClearInfo when the inventory closes, so a
 * description does not outlast the panel.
 */
#include "game/items/ItemInfoArea.h"

#include <charconv>

#include "platform/core/log.h"
#include "platform/core/registry.h"

plat::DeviceLocal<plat::Ref<ItemInfoArea>> ItemInfoArea::instance;

namespace {
// Shortest text that reads back as the same float: 0.8, 1.5, 300.
std::string number(float value) {
    char buffer[32];
    // to_chars writes no terminating null, so the string is built from the range up to `end`.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// The break goes in front of every part but the first, so the text has no trailing newline: "a"
// and "b" give "a\nb".
std::string lines(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += '\n';
        out += part;
    }
    return out;
}
}  // namespace

void ItemInfoArea::awake() {
    instance = plat::Ref<ItemInfoArea>(this);
    // A missing radio panel is logged but does not stop the set-up; later uses test for it again.
    if (RadioControlPanel) {
        RadioControlPanel->setActive(false);
    } else {
        plat::logError("Item panels not set up correctly");
    }
    ClearInfo();
    statsBuilder.clear();
}

// None of the classes tested derives from another, so their order is free now; a new kind derived
// from one of them must be tested before it. Clocks match as melee weapons. Kinds without a
// branch, such as plain consumables, get an empty text.
std::string ItemInfoArea::statsOf(const Item& item) {
    if (auto* gun = dynamic_cast<const GunItem*>(&item)) {
        return lines({"damage: " + std::to_string(gun->damage),
                      "fire mode: " + enumText(gun->fireMode),
                      "ammo caliber: " + enumText(gun->magType),
                      "mag capacity: " + std::to_string(gun->maxAmmo),
                      "fireRate: " + std::to_string(gun->fireRate),
                      "accuracy: " + number(gun->accuracy), "recoil: " + number(gun->recoil)});
    }
    if (auto* melee = dynamic_cast<const MeleeItem*>(&item)) {
        return lines(
            {"damage: " + std::to_string(melee->damage), "type: " + enumText(melee->type)});
    }
    if (auto* mag = dynamic_cast<const magItem*>(&item)) {
        return "max ammo capacity: " + std::to_string(mag->maxAmmo);
    }
    if (auto* medicine = dynamic_cast<const MedicineItem*>(&item)) {
        return medicine->cures ? "cures: " + enumText(medicine->effectCured) : std::string();
    }
    if (auto* clothing = dynamic_cast<const ClothingItem*>(&item)) {
        std::string out = "protection: " + std::to_string(clothing->armour);
        if (clothing->hasStorage)
            out += "\ninventory space: " + std::to_string(clothing->storageSpace);
        return out;
    }
    return {};
}

void ItemInfoArea::UpdateInfo(const ItemInstance* item) {
    if (!item || !item->item) return;
    // Resetting first hides the radio controls left by a previously shown radio. It also means
    // that a missing widget below leaves the panel blank, not half filled.
    ClearInfo();
    const Item& definition = *item->item;
    if (!icon || !title || !description || !stats) {
        plat::logError("error setting item info");
        return;
    }
    icon->sprite = definition.icon;
    title->text = "<b>" + definition.title;
    // Without a description the text stays empty, so no bare pair of quotes appears.
    description->text =
        definition.description.empty() ? std::string() : "<i> \"" + definition.description + "\"";
    if (dynamic_cast<const RadioItem*>(&definition) && RadioControlPanel)
        RadioControlPanel->setActive(true);
    statsBuilder = statsOf(definition);
    stats->text = statsBuilder;
}

// Each widget is tested separately, so this works on a partly wired panel, as awake may call it.
void ItemInfoArea::ClearInfo() {
    if (RadioControlPanel) RadioControlPanel->setActive(false);
    if (icon) icon->sprite = defaultIcon;
    for (auto* text : {title.get(), description.get(), stats.get()})
        if (text) text->text.clear();
}

// `statsBuilder` is left out because it is working text, rewritten by each completed UpdateInfo.
PLAT_COMPONENT(ItemInfoArea) {
    type.field("defaultIcon", &ItemInfoArea::defaultIcon)
        .field("icon", &ItemInfoArea::icon)
        .field("title", &ItemInfoArea::title)
        .field("description", &ItemInfoArea::description)
        .field("stats", &ItemInfoArea::stats)
        .field("RadioControlPanel", &ItemInfoArea::RadioControlPanel)
        .operation("ClearInfo", &ItemInfoArea::ClearInfo);
}
