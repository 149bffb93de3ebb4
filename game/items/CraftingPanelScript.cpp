/*
 * Builds a slot for each ingredient and result of a recipe and works out whether the recipe can be
 * made. SetRecipe comes first; UpdateRecipe then refreshes the counts, canCraft and the arrow
 * whenever it is called. Craft relies on the stored canCraft, hands the recipe to the inventory
 * and raises OnCraft, which CraftingUIManager answers by refreshing its panels.
 */
#include "game/items/CraftingPanelScript.h"

#include "game/items/InventoryManager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace Crafting {

namespace {
const plat::Color kGreen{0, 1, 0, 1};
const plat::Color kRed{1, 0, 0, 1};

// Without an inventory the count is 0, so an ingredient that requires at least one makes the
// recipe unavailable.
int held(const ItemPtr& item) {
    InventoryManager* inv = InventoryManager::instance->get();
    return inv ? inv->GetItemCount(item.get()) : 0;
}
}  // namespace

// Returns null when the parent or prefab is not set or no CraftSlotScript is found. The entry then
// has no slot, but UpdateRecipe still checks it, because it reads the recipe and not the slots.
CraftSlotScript* CraftingPanelScript::makeSlot(plat::GameObject* parent) {
    if (!parent || !pref_itemSlot) {
        plat::logError("variable not assigned!");
        return nullptr;
    }
    plat::GameObject* o =
        engine().instantiate(pref_itemSlot, glm::vec3(0), glm::quat(1, 0, 0, 0), parent);
    return o ? o->getComponentInChildren<CraftSlotScript>(true) : nullptr;
}

void CraftingPanelScript::SetRecipe(std::shared_ptr<const CraftingRecipe> r) {
    recipe = std::move(r);
    if (!recipe) return;
    // A tool is needed once whatever the file says; the count is worked out here rather than
    // written into the shared recipe.
    for (const ingredient& i : recipe->ingredientList) {
        if (CraftSlotScript* slot = makeSlot(ingredientsParent.get())) {
            const int required = CraftingRecipe::required(i);
            slot->UpdateItem(i.item, held(i.item), required);
            ingredientSlots.push_back(plat::Ref<CraftSlotScript>(slot));
        }
    }
    for (const result& out : recipe->resultItems) {
        if (CraftSlotScript* slot = makeSlot(resultsParent.get())) {
            slot->UpdateItem(out.item, out.quantity);
            resultSlots.push_back(plat::Ref<CraftSlotScript>(slot));
        }
    }
    UpdateRecipe();
}

void CraftingPanelScript::UpdateRecipe() {
    for (auto& slot : ingredientSlots)
        if (slot) slot->UpdateQuantity();
    // Starts true for a set recipe and turns false at the first shortage, such as 2 held of 3
    // required. A recipe without ingredients can therefore be made.
    canCraft = recipe != nullptr;
    if (recipe) {
        for (const ingredient& i : recipe->ingredientList) {
            if (held(i.item) < CraftingRecipe::required(i)) {
                canCraft = false;
                break;
            }
        }
    }
    if (arrow) arrow->color = canCraft ? kGreen : kRed;
}

void CraftingPanelScript::Craft() {
    if (!canCraft || !recipe) return;
    if (InventoryManager* inv = InventoryManager::instance->get()) inv->Craft(*recipe);
    // Comes after the inventory's Craft call, because the subscribers recount the held items in
    // response.
    OnCraft.invoke();
}

PLAT_COMPONENT(CraftingPanelScript) {
    type.field("ingredientsParent", &CraftingPanelScript::ingredientsParent)
        .field("resultsParent", &CraftingPanelScript::resultsParent)
        .field("arrow", &CraftingPanelScript::arrow)
        .field("pref_itemSlot", &CraftingPanelScript::pref_itemSlot)
        .operation("Craft", &CraftingPanelScript::Craft);
}

}  // namespace Crafting
