#pragma once
// A crafting recipe: one authored asset per file in the folder "CraftingRecipes". An
// ingredient that is not consumed is a tool: it must be held once, whatever quantity the
// file gives, and stays in the inventory.

#include <memory>
#include <vector>

#include "game/items/Item.h"
#include "platform/core/asset.h"
#include "platform/core/field.h"

namespace plat {
class Registry;
}

namespace Crafting {

struct ingredient {
    std::shared_ptr<Item> item;
    bool consume = true;
    int quantity = 1;
};

struct result {
    std::shared_ptr<Item> item;
    int quantity = 1;
};

inline plat::RecordFields<ingredient> recordFields(ingredient*) {
    return plat::RecordFields<ingredient>()
        .field("item", &ingredient::item)
        .field("consume", &ingredient::consume)
        .field("quantity", &ingredient::quantity);
}
inline plat::RecordFields<result> recordFields(result*) {
    return plat::RecordFields<result>()
        .field("item", &result::item)
        .field("quantity", &result::quantity);
}

class CraftingRecipe : public plat::Asset {
  public:
    std::vector<result> resultItems;
    std::vector<ingredient> ingredientList;
    int craftSkillReq = 0;  // not read

    // How many of the ingredient a craft needs held: its quantity, or 1 for a tool.
    static int required(const ingredient& i) { return i.consume ? i.quantity : 1; }
};

void registerCraftingTypes(plat::Registry& registry);

}  // namespace Crafting
