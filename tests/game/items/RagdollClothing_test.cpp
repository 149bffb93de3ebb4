// A dead player's ragdoll dressed from the clothing ids worn at death, on the authored human
// ragdoll: top and bottom as body materials after the offset, head, vest and backpack as
// models under the ragdoll's own points, no shoes, and bare body materials for empty slots.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/items/RagdollClothingManager.h"
#include "game/items/itemsDatabase.h"
#include "game/registry.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "tests/support/harness.h"

namespace {

class RagdollClothing : public ::testing::Test {
  protected:
    RagdollClothing() {
        plat::useAuthoredData(fx.device(), buildGameRegistry(), plat::defaultAssetsRoot());
        fx.engine().createObject("Items")->addComponent<itemsDatabase>();
        ragdoll = fx.engine().instantiate("HumanRagdoll");
        dresser = ragdoll->getComponent<RagdollClothingManager>();
    }
    std::vector<std::string> materialNames() {
        std::vector<std::string> out;
        for (const auto& m : dresser->rend->sharedMaterials())
            out.push_back(m ? m->name : "none");
        return out;
    }
    std::vector<std::string> under(const plat::Ref<plat::GameObject>& parent) {
        std::vector<std::string> out;
        for (plat::GameObject* child : parent->children())
            if (!child->destroyPending()) out.push_back(child->name());
        return out;
    }
    static std::shared_ptr<plat::StringArray> ids(plat::StringArray v) {
        return std::make_shared<plat::StringArray>(std::move(v));
    }

    test::DeviceFixture fx;
    plat::GameObject* ragdoll = nullptr;
    RagdollClothingManager* dresser = nullptr;
};

TEST_F(RagdollClothing, WornClothingShowsOnTheRagdollButShoes) {
    ASSERT_NE(dresser, nullptr);
    // The body's materials: skin, then top and bottom from offset 1.
    dresser->UpdateGraphics(ids({"tshirt", "", "helmet", "police_vest", "backpack", "boots"}), 1);
    EXPECT_EQ(materialNames(),
              (std::vector<std::string>{"PlayerSkin", "ClothTShirt", "PlayerUnderwear"}));
    EXPECT_EQ(under(dresser->hatParent), (std::vector<std::string>{"HelmetModel"}));
    EXPECT_EQ(under(dresser->vestParent), (std::vector<std::string>{"PoliceVestModel"}));
    EXPECT_EQ(under(dresser->backpackParent), (std::vector<std::string>{"BackpackModel"}));
    EXPECT_EQ(fx.engine().find("BootsModel"), nullptr);
    plat::GameObject* hat = dresser->hatParent->children()[0];
    EXPECT_EQ(hat->transform().localPosition(), glm::vec3(0.0f));

    // Handed out again for a player in jeans only: nothing of the last wearer stays.
    dresser->UpdateGraphics(ids({"", "jeans", "", "", "", ""}), 1);
    EXPECT_EQ(materialNames(),
              (std::vector<std::string>{"PlayerSkin", "PlayerUnderwear", "ClothJeans"}));
    EXPECT_TRUE(under(dresser->hatParent).empty());
    EXPECT_TRUE(under(dresser->vestParent).empty());
    EXPECT_TRUE(under(dresser->backpackParent).empty());
}

TEST_F(RagdollClothing, UnknownIdsAndDefaultMaterialsShowTheBareBody) {
    auto skin = dresser->rend->sharedMaterials()[0];
    dresser->rend->setSharedMaterials(
        {skin, std::make_shared<plat::media::Material>("Default-Material (Instance)"), nullptr});
    // Not clothing, not in the catalogue, a hat in the top slot, and too few entries.
    dresser->UpdateGraphics(ids({"helmet", "no_such_item"}), 1);
    EXPECT_EQ(materialNames(),
              (std::vector<std::string>{"PlayerSkin", "PlayerUnderwear", "PlayerUnderwear"}));
    EXPECT_TRUE(under(dresser->hatParent).empty());
    // An offset beyond the list and no ids at all are logged and change nothing else.
    dresser->UpdateGraphics(ids({"tshirt", "jeans"}), 5);
    dresser->UpdateGraphics(nullptr, 1);
    EXPECT_EQ(materialNames(),
              (std::vector<std::string>{"PlayerSkin", "PlayerUnderwear", "PlayerUnderwear"}));
    EXPECT_FALSE(fx.device().log().contains("exception"));
}

}  // namespace
