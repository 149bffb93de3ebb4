/*
 * Keeps the coin balance in memory as money and mirrors it into the shared account record whenever
 * it is saved. Awake loads or creates that record first, and the purchase and reward methods rely
 * on it. Purchases go through one template that charges, grants, writes and, if the write fails,
 * undoes both; rewards go through Increase, which keeps the coins even when the write fails.
 * Listeners learn of a new balance through OnMoneyUpdate.
 */
#include "game/save/CurrencyManager.h"

#include <algorithm>
#include <limits>

#include "game/save/PlayerAccountData.h"
#include "game/save/SerializationManager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

plat::DeviceLocal<plat::Ref<CurrencyManager>> CurrencyManager::instance;

void CurrencyManager::awake() {
    instance = plat::Ref<CurrencyManager>(this);
    // The instance is set first, so a listener called at the end of loading can already find this
    // wallet.
    LoadAccount();
}

void CurrencyManager::LoadAccount() {
    // An unreadable file is set aside by the loader before the fresh account replaces it.
    if (std::shared_ptr<PlayerAccountData> stored = SerializationManager::LoadPlayerAccount()) {
        PlayerAccountData::current = stored;
    } else {
        auto fresh = std::make_shared<PlayerAccountData>();
        fresh->ResetToDefaults();
        PlayerAccountData::current = fresh;
        if (!SerializationManager::SavePlayerAccount(fresh))
            plat::logWarning("couldn't write the new account file");
    }
    // A negative stored balance counts as 0, so -5 loads as 0. The record itself keeps the stored
    // number until the next Save copies money over it.
    money = std::max(PlayerAccountData::current->currency, 0);
    OnMoneyUpdate();
}

bool CurrencyManager::Save() {
    std::shared_ptr<PlayerAccountData> account = PlayerAccountData::current.get();
    account->currency = money;
    return SerializationManager::SavePlayerAccount(account);
}

// Own and disown must be exact opposites, since disown runs only after own has run and the write
// has failed. With 50 coins and a price of 30, money drops to 20; a failed write brings it back to
// 50.
template <class Own, class Disown>
bool CurrencyManager::Purchase(int price, bool owned, Own own, Disown disown) {
    if (owned || price <= 0 || money < price) return false;
    const int before = money;
    money -= price;
    // Ownership has to change before Save, because Save writes the whole record, so coins and item
    // reach the file together.
    own();
    if (!Save()) {
        money = before;
        disown();
        // Save had already copied the reduced balance into the record, so restoring money alone
        // would leave the two apart.
        PlayerAccountData::current->currency = before;
        return false;
    }
    OnMoneyUpdate();
    return true;
}

// Nothing is recorded as owned here, so the same price can be paid again and again.
bool CurrencyManager::Buy(int price) {
    return Purchase(
        price, false, [] {}, [] {});
}

bool CurrencyManager::OwnsCosmetic(const std::string& cosmeticId) const {
    const auto& owned = PlayerAccountData::current->ownedCosmetics;
    if (!owned) return false;
    // The list can hold null entries, which are skipped before the comparison.
    return std::any_of(owned->begin(), owned->end(),
                       [&](const auto& id) { return id && *id == cosmeticId; });
}

bool CurrencyManager::OwnsEmote(int animatorId) const {
    const auto& owned = PlayerAccountData::current->ownedEmotes;
    return owned && std::find(owned->begin(), owned->end(), animatorId) != owned->end();
}

bool CurrencyManager::BuyCosmetic(int price, const std::string& cosmeticId) {
    auto account = PlayerAccountData::current.get();
    return Purchase(
        price, OwnsCosmetic(cosmeticId),
        [&] {
            // A record may come without a list, so one is made before the first item is added. If
            // the write then fails, the list stays, but empty.
            if (!account->ownedCosmetics)
                account->ownedCosmetics = std::make_shared<NullableStringArray>();
            account->ownedCosmetics->push_back(cosmeticId);
        },
        [&] { account->ownedCosmetics->pop_back(); });
}

bool CurrencyManager::BuyEmote(int price, int animatorId) {
    auto account = PlayerAccountData::current.get();
    return Purchase(
        price, OwnsEmote(animatorId),
        [&] {
            if (!account->ownedEmotes) account->ownedEmotes = std::make_shared<plat::IntArray>();
            account->ownedEmotes->push_back(animatorId);
        },
        [&] { account->ownedEmotes->pop_back(); });
}

void CurrencyManager::Increase(int amount) {
    if (amount <= 0) return;
    const int before = money;
    // The limit is tested by subtraction because adding first could overflow. At 2147483640 coins,
    // a reward of 10 exceeds the limit of 2147483637, so the balance stops at 2147483647.
    money = money > std::numeric_limits<int>::max() - amount ? std::numeric_limits<int>::max()
                                                             : money + amount;
    if (!Save()) {
        // The coins stay in memory; the next change writes them again.
        plat::logWarning("couldn't write the account file; " + std::to_string(money - before) +
                         " coins are not stored yet");
    }
    OnMoneyUpdate();
}

void CurrencyManager::IncreaseWithAdReward() {
    Increase(rewardedAdAmount);
}

void CurrencyManager::UpdateCurrencyText() {
    OnMoneyUpdate();
}

void CurrencyManager::PlayMoneyEffects() {
    if (plat::media::AudioSource* audio = audioPlayer.get()) audio->play();
    if (plat::GameObject* effect = coinsParticle.get()) effect->setActive(true);
}

PLAT_COMPONENT(CurrencyManager) {
    type.field("rewardedAdAmount", &CurrencyManager::rewardedAdAmount)
        .field("audioPlayer", &CurrencyManager::audioPlayer)
        .field("coinsParticle", &CurrencyManager::coinsParticle)
        .operation("IncreaseWithAdReward", &CurrencyManager::IncreaseWithAdReward)
        .operation("PlayMoneyEffects", &CurrencyManager::PlayMoneyEffects)
        .operation("UpdateCurrencyText", &CurrencyManager::UpdateCurrencyText);
}
