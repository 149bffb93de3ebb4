// Asset folders: file-name order, one shared object per asset, kinds and derived kinds,
// references by id, and malformed files left out.

#include "tests/platform/core/data/data_fixture.h"

using namespace datatest;

namespace {

using AssetTest = DataTest;

// Lists the asset names in the order given, so one expectation checks both the contents and the
// order of a load. It is a template because load() yields pointers to the common asset type while
// load<Weapon>() yields pointers to Weapon.
template <class T>
std::vector<std::string> namesOf(const std::vector<std::shared_ptr<T>>& assets) {
    std::vector<std::string> out;
    for (auto& a : assets)
        out.push_back(a->assetName());
    return out;
}

TEST_F(AssetTest, AFolderLoadsInFileNameOrderAsTheSameSharedObjectsEveryTime) {
    auto first = assets().load("Items");
    EXPECT_EQ(namesOf(first), (std::vector<std::string>{"a_bandage", "b_pistol", "c_ammo"}));
    auto again = assets().load<Item>("Items");
    // The loop below indexes again by the size of first, so a shorter result has to stop the test
    // here.
    ASSERT_EQ(again.size(), first.size());
    // These are shared pointers, so equality means the very same object, not one with equal
    // contents.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(again[i], first[i]);

    auto pistol = std::dynamic_pointer_cast<Weapon>(first[1]);
    ASSERT_NE(pistol, nullptr);
    EXPECT_EQ(pistol->folder(), "Items");
    EXPECT_EQ(pistol->kindName(), "Weapon");
    EXPECT_EQ(pistol->assetId(), "pistol");
    EXPECT_EQ(pistol->title, "Pistol");
    EXPECT_FLOAT_EQ(pistol->damage, 25.0f);
    // b_pistol comes before c_ammo in file-name order, so a reference may point to an asset later
    // in its own folder.
    EXPECT_EQ(pistol->ammo, first[2]);  // resolved by id to the shared object

    // Another device has its own objects.
    test::DeviceFixture other;
    // The registry and the fixture tree are the same as for the first device, so the device is the
    // one difference behind the unequal pointers.
    plat::useAuthoredData(other.device(), registry(), kFixtures);
    auto theirs = other.device().subsystem<plat::AssetCatalogue>().load("Items");
    ASSERT_EQ(theirs.size(), 3u);
    EXPECT_NE(theirs[0], first[0]);
}

TEST_F(AssetTest, LoadingAsAKindReturnsThatKindAndItsDerivedKinds) {
    EXPECT_EQ(namesOf(assets().load<Weapon>("Items")), (std::vector<std::string>{"b_pistol"}));
    // Asking by kind name counts derived kinds as well: b_pistol is a Weapon and still belongs to
    // the three Items.
    EXPECT_EQ(assets().load("Items", "Item").size(), 3u);
    EXPECT_TRUE(assets().load("Items", "Recipe").empty());
    EXPECT_TRUE(assets().load("Items", "Spaceship").empty());
    EXPECT_TRUE(log().contains("unknown asset kind \"Spaceship\" asked of Items"));
}

TEST_F(AssetTest, IdReferencesResolveAcrossFoldersAndUnresolvedOnesStayNull) {
    auto recipes = assets().load<Recipe>("CraftingRecipes");
    ASSERT_EQ(namesOf(recipes), (std::vector<std::string>{"bandage", "pistol"}));
    auto bandage = assets().find("Items", "bandage");
    ASSERT_EQ(recipes[0]->ingredients.size(), 2u);
    // An unresolved entry keeps its slot as null, so the list still has two elements and the
    // bandage stays at index 1.
    EXPECT_EQ(recipes[0]->ingredients[0], nullptr);  // "cloth" is no item
    EXPECT_EQ(recipes[0]->ingredients[1], bandage);
    EXPECT_EQ(recipes[0]->result, bandage);
    auto ammo = assets().find("Items", "ammo9");
    // find() returns the common asset type, hence the casts to Item. Naming one id twice gives the
    // same object twice; repeats are not merged.
    EXPECT_EQ(recipes[1]->ingredients,
              (std::vector<std::shared_ptr<Item>>{std::static_pointer_cast<Item>(ammo),
                                                  std::static_pointer_cast<Item>(ammo)}));
    EXPECT_EQ(messages(plat::LogKind::Warning),
              (std::vector<std::string>{
                  "data/CraftingRecipes/bandage.json: /ingredients/0: no asset cloth in Items; "
                  "left null"}));

    // Emotes are known by their animatorId.
    EXPECT_EQ(namesOf(assets().load("Emotes")), (std::vector<std::string>{"dance", "wave"}));
    // The lookup key is the text "7", while the file name, and so the asset name, is "dance".
    auto dance = std::dynamic_pointer_cast<Emote>(assets().find("Emotes", "7"));
    ASSERT_NE(dance, nullptr);
    EXPECT_EQ(dance->title, "Dance");
    EXPECT_EQ(assets().find("Emotes", "4"), nullptr);
}

TEST_F(AssetTest, MalformedFilesAreReportedAndLeftOutWhileTheRestLoads) {
    auto loaded = assets().load("Mixed");
    // Files 2 to 6 drop out. 7_rifle stays although its ammo does not resolve, since that costs a
    // warning and not the asset.
    EXPECT_EQ(namesOf(loaded),
              (std::vector<std::string>{"1_ok", "7_rifle", "8_dupe", "9_shotgun"}));
    auto errors = messages(plat::LogKind::Error);
    ASSERT_EQ(errors.size(), 5u);
    // rfind with position 0 matches at the start only, so this is a prefix test; the rest of the
    // parser's message is left open.
    EXPECT_EQ(errors[0].rfind("data/Mixed/2_broken.json: malformed JSON: parse error at line 2", 0),
              0u)
        << errors[0];
    EXPECT_EQ(std::vector<std::string>(errors.begin() + 1, errors.end()),
              (std::vector<std::string>{
                  "data/Mixed/3_typo.json: /prize: unknown field \"prize\" of Item",
                  "data/Mixed/4_wrong.json: /price: expected an integer",
                  "data/Mixed/5_alien.json: /kind: unknown asset kind \"Spaceship\"",
                  "data/Mixed/6_nokind.json: /kind: missing (no kind claims the folder Mixed)",
              }));
    // The order matters: 8_dupe comes before 7_rifle because repeated ids are reported before
    // references are resolved.
    EXPECT_EQ(messages(plat::LogKind::Warning),
              (std::vector<std::string>{
                  "data/Mixed/8_dupe.json: id ok is also the id of 1_ok; references find that one",
                  "data/Mixed/7_rifle.json: /ammo: no asset ammo762 in Items; left null",
              }));
    EXPECT_EQ(assets().find("Mixed", "ok"), loaded[0]);
    // Index 3 is 9_shotgun. Its ammo has the id shared by 1_ok and 8_dupe, and the first of them
    // in file order wins.
    auto shotgun = std::dynamic_pointer_cast<Weapon>(loaded[3]);
    EXPECT_EQ(shotgun->ammo, loaded[0]);  // an explicit folder

    EXPECT_TRUE(assets().load("Nowhere").empty());
    EXPECT_TRUE(log().contains("data/Nowhere: no such asset folder"));
}

TEST_F(AssetTest, TheLayerTableNamesTheEngineAndGameLayers) {
    // The fixture constructor set the root to the test tree, so the root must change before
    // layers() is asked.
    assets().setRoot(plat::defaultAssetsRoot());  // the project's own table
    const plat::Layers& layers = assets().layers();
    const char* names[] = {"Default", "TransparentFX", "Ignore Raycast", "Water",
                           "UI",      "PlayerWear",    "Item",           "Zombie",
                           "Player",  "Ground",        "Ragdoll"};
    for (const char* n : names)
        EXPECT_GE(layers.indexOf(n), 0) << n;
    EXPECT_EQ(layers.indexOf("Ignore Raycast"), 2);
    EXPECT_EQ(layers.nameOf(5), "UI");
    EXPECT_EQ(layers.nameOf(3), "");
    // Each layer sets the bit of its index, so index 5 would add 32. The unknown name "Nope" adds
    // no bit and, as the counts below show, logs nothing.
    EXPECT_EQ(layers.mask({"Player", "Zombie", "Nope"}).bits,
              (1u << layers.indexOf("Player")) | (1u << layers.indexOf("Zombie")));
    EXPECT_EQ(log().count(plat::LogKind::Error), 0u);
    EXPECT_EQ(log().count(plat::LogKind::Warning), 0u);
}

}  // namespace
