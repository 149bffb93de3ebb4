/*
 * Checks the coin wallet against a real account file in the fixture's data folder. A test first
 * puts the file in the state it needs, then creates the component, then compares the balance it
 * reports with what the file reloads to. The order matters: coins stored after the component
 * exists would not be its starting balance. Update events are counted as well, so a refused or
 * undone change must also stay silent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/save/CurrencyManager.h"
#include "game/save/PlayerAccountData.h"
#include "game/save/SerializationManager.h"
#include "platform/core/engine.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

struct Wallet : ::testing::Test {
    test::DeviceFixture fx;
    fs::path file() const { return fx.dataDir().path() / "accountData" / "accData.acc"; }
    CurrencyManager* make() {
        return fx.engine().createObject("Wallet")->addComponent<CurrencyManager>();
    }
    std::shared_ptr<PlayerAccountData> stored() {
        return SerializationManager::LoadPlayerAccount();
    }
    // Returns void because gtest's ASSERT macros need it; a failure leaves this helper only, not
    // the calling test.
    void storeCoins(int coins) {
        auto account = std::make_shared<PlayerAccountData>();
        account->ResetToDefaults();
        account->currency = coins;
        ASSERT_TRUE(SerializationManager::SavePlayerAccount(account));
    }
    // The next writes fail: a folder stands where the file is replaced.
    void blockWrites() {
        fs::remove(file());
        // The child keeps the folder from being empty, so a plain remove or rename cannot put a
        // file in its place.
        fs::create_directories(file() / "inside");
    }
};

TEST_F(Wallet, TheFirstStartWritesAnEmptyAccountAndAnUnreadableOneIsSetAside) {
    CurrencyManager* wallet = make();
    EXPECT_EQ(wallet->GetMoney(), 0);
    auto account = stored();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->currency, 0);
    EXPECT_TRUE(account->ownedCosmetics && account->ownedCosmetics->empty());
    EXPECT_TRUE(account->ownedEmotes && account->ownedEmotes->empty());

    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next wallet reads it.
    std::ofstream(file(), std::ios::trunc) << "not an account";
    CurrencyManager* again = make();
    EXPECT_EQ(again->GetMoney(), 0);
    std::ifstream bad(file().string() + ".bad");
    std::string kept((std::istreambuf_iterator<char>(bad)), {});
    EXPECT_EQ(kept, "not an account");
    EXPECT_NE(stored(), nullptr);
}

TEST_F(Wallet, CoinsAreEarnedFromAdsAndSpentOnlyWhenCovered) {
    storeCoins(100);
    CurrencyManager* wallet = make();
    int updates = 0;
    wallet->OnMoneyUpdate.subscribe([&] { ++updates; });
    EXPECT_EQ(wallet->GetMoney(), 100);
    EXPECT_FALSE(wallet->Buy(101));
    EXPECT_FALSE(wallet->Buy(0));
    EXPECT_FALSE(wallet->Buy(-5));
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(wallet->Buy(100));
    EXPECT_EQ(wallet->GetMoney(), 0);
    EXPECT_EQ(stored()->currency, 0);
    wallet->rewardedAdAmount = 25;
    wallet->IncreaseWithAdReward();
    EXPECT_EQ(stored()->currency, 25);
    wallet->Increase(-10);
    wallet->Increase(0);
    EXPECT_EQ(wallet->GetMoney(), 25);
    // One for the purchase of 100 and one for the ad reward; the zero and negative increases add
    // none.
    EXPECT_EQ(updates, 2);
    // 25 plus the largest int would overflow, so the balance must stop at the maximum.
    wallet->Increase(std::numeric_limits<int>::max());
    EXPECT_EQ(wallet->GetMoney(), std::numeric_limits<int>::max());
}

TEST_F(Wallet, APurchaseIsOneWriteRefusedWithoutAChargeAndUndoneWhenTheWriteFails) {
    storeCoins(50);
    CurrencyManager* wallet = make();
    EXPECT_TRUE(wallet->BuyCosmetic(30, "hat"));
    EXPECT_TRUE(wallet->BuyEmote(10, 7));
    auto account = stored();
    // 50 - 30 - 10 = 10.
    EXPECT_EQ(account->currency, 10);
    ASSERT_EQ(account->ownedCosmetics->size(), 1u);
    EXPECT_EQ(account->ownedCosmetics->at(0), "hat");
    EXPECT_EQ(*account->ownedEmotes, (plat::IntArray{7}));

    // Owned, or not covered: refused and nothing charged.
    EXPECT_FALSE(wallet->BuyCosmetic(5, "hat"));
    EXPECT_FALSE(wallet->BuyEmote(5, 7));
    // One coin over the balance of 10, and not owned; the two refusals above cost a covered 5, so
    // only ownership explains them.
    EXPECT_FALSE(wallet->BuyCosmetic(11, "coat"));
    EXPECT_EQ(wallet->GetMoney(), 10);

    // The write fails: balance and ownership are both as they were.
    blockWrites();
    int updates = 0;
    wallet->OnMoneyUpdate.subscribe([&] { ++updates; });
    // Covered and not yet owned, so the failed write is the only reason left to refuse.
    EXPECT_FALSE(wallet->BuyCosmetic(5, "coat"));
    EXPECT_FALSE(wallet->BuyEmote(5, 9));
    EXPECT_EQ(wallet->GetMoney(), 10);
    EXPECT_FALSE(wallet->OwnsCosmetic("coat"));
    EXPECT_FALSE(wallet->OwnsEmote(9));
    // The file is now a folder and cannot be reloaded, so the undo is checked on the shared record
    // in memory.
    EXPECT_EQ(PlayerAccountData::current->currency, 10);
    EXPECT_EQ(PlayerAccountData::current->ownedCosmetics->size(), 1u);
    EXPECT_EQ(updates, 0);
}

}  // namespace
