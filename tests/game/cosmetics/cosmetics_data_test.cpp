// The cosmetics record's file form: the device's first record, the file written and read
// back with its null and empty slots, and an unreadable file set aside.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/cosmetics/CosmeticsData.h"
#include "game/save/SerializationManager.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;
using cosmetics::CosmeticsData;
using Bytes = std::vector<uint8_t>;

// Reads the whole file unchanged, in binary mode so that no line endings are converted. A file
// that cannot be opened gives an empty result instead of an error.
Bytes fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class CosmeticsDataTest : public ::testing::Test {
  protected:
    test::DeviceFixture fixture;
    // Members are initialised in the order they are declared, so fixture has to stay above root,
    // which takes its path from it.
    fs::path root = fixture.dataDir().path();
};

TEST_F(CosmeticsDataTest, TheFirstRecordIsInitialised) {
    const CosmeticsData& c = *CosmeticsData::current;
    EXPECT_TRUE(c.initialized);
    // The five cosmetic slots start as null, not as empty strings, while the five emote slots
    // start at 0.
    EXPECT_EQ(*c.cosmeticIds, NullableStringArray(5));
    EXPECT_EQ(*c.emotesIds, plat::IntArray(5, 0));
    std::shared_ptr<CosmeticsData> first = CosmeticsData::current;
    CosmeticsData::current = nullptr;
    // Setting the current record to null does not leave readers with null: the next read falls
    // back to the same first record, not to a new one.
    EXPECT_EQ(CosmeticsData::current.get(), first);
}

TEST_F(CosmeticsDataTest, TheFileKeepsNullSlotsApartFromEmptyOnes) {
    auto c = std::make_shared<CosmeticsData>();
    c->initialized = true;
    // Slot 1 is an empty string and slot 2 is null. The file must keep the two apart, and the
    // comparison after loading fails if either turns into the other.
    c->cosmeticIds = std::make_shared<NullableStringArray>(
        NullableStringArray{"hair_short", "", std::nullopt, "haircolor_brown", "tattoo_skull"});
    c->emotesIds = std::make_shared<plat::IntArray>(plat::IntArray{3, 0, 7, 0, 0});
    ASSERT_TRUE(SerializationManager::saveCosmetics(c));
    EXPECT_TRUE(fs::is_regular_file(root / "cosData/data.cos"));
    // The same record as the independent implementation wrote it.
    EXPECT_EQ(fileBytes(root / "cosData/data.cos"), fileBytes(SAVE_FIXTURES "/cosmetics.dat"));

    auto back = SerializationManager::loadCosmeticData();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->initialized);
    // The arrays are compared by content through their pointers, since loading creates new ones.
    EXPECT_EQ(*back->cosmeticIds, *c->cosmeticIds);
    EXPECT_EQ(*back->emotesIds, *c->emotesIds);

    // A record never initialised has no arrays, and reads back so.
    ASSERT_TRUE(SerializationManager::saveCosmetics(std::make_shared<CosmeticsData>()));
    back = SerializationManager::loadCosmeticData();
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->initialized);
    EXPECT_EQ(back->cosmeticIds, nullptr);
    EXPECT_EQ(back->emotesIds, nullptr);
}

TEST_F(CosmeticsDataTest, AMissingFileLogsWrongPathAndAnUnreadableOneIsSetAside) {
    plat::Log& log = fixture.device().log();
    // Nothing has been saved in this fixture yet, so the load returns null and logs the full path
    // it tried.
    EXPECT_EQ(SerializationManager::loadCosmeticData(), nullptr);
    EXPECT_TRUE(log.contains("wrong path : " + root.string() + "/cosData/data.cos"));

    fs::create_directories(root / "cosData");
    // The bytes form a valid save of a different class, so the load is refused for the type of the
    // record and not because the data is damaged.
    const Bytes account = fileBytes(SAVE_FIXTURES "/account.dat");  // readable, another class
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the load below reads them.
    std::ofstream(root / "cosData/data.cos", std::ios::binary)
        .write(reinterpret_cast<const char*>(account.data()), std::streamsize(account.size()));
    EXPECT_EQ(SerializationManager::loadCosmeticData(), nullptr);
    EXPECT_TRUE(log.contains("Failed to load file"));
    EXPECT_FALSE(fs::exists(root / "cosData/data.cos"));
    // The refused file is moved to a ".bad" name with its content unchanged, so the data is kept
    // and the normal path is free again.
    EXPECT_EQ(fileBytes(root / "cosData/data.cos.bad"), account);

    // A new save goes to the normal path and loads again, while the file set aside keeps its
    // bytes.
    ASSERT_TRUE(SerializationManager::saveCosmetics(CosmeticsData::current));
    EXPECT_EQ(fileBytes(root / "cosData/data.cos.bad"), account);
    EXPECT_NE(SerializationManager::loadCosmeticData(), nullptr);
}

}  // namespace
