#pragma once
// The device's coin wallet. Coins come only from watched rewarded ads and are spent in the
// menu's shops; the balance lives in the current account record and the account file is
// rewritten after every change. A purchase of a cosmetic or an emote is one step: refused
// without a charge when the item is owned, the price is not above 0 or the coins do not
// cover it; otherwise balance and ownership change together in one write, and a write that
// fails puts both back.

#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/media/audio_source.h"

class CurrencyManager : public plat::Component {
  public:
    using MoneyUpdateHandler = plat::Event<>;

    int rewardedAdAmount = 10;  // authored: coins per watched rewarded ad
    plat::Ref<plat::media::AudioSource> audioPlayer;
    plat::Ref<plat::GameObject> coinsParticle;

    int money = 0;
    // Raised after every balance change and on request; subscribers are the money labels
    // and the shops' price buttons.
    MoneyUpdateHandler OnMoneyUpdate;

    static plat::DeviceLocal<plat::Ref<CurrencyManager>> instance;

    // Spends `price` when it is above 0 and covered; false (nothing changes) otherwise or
    // when the account file cannot be written.
    bool Buy(int price);
    // A cosmetic or an emote bought and owned in one write.
    bool BuyCosmetic(int price, const std::string& cosmeticId);
    bool BuyEmote(int price, int animatorId);
    bool OwnsCosmetic(const std::string& cosmeticId) const;
    bool OwnsEmote(int animatorId) const;
    // Adds a positive amount (the balance stops at the int maximum).
    void Increase(int amount);
    void IncreaseWithAdReward();
    // The account takes the balance and is written; false when the write failed.
    bool Save();
    int GetMoney() const { return money; }
    void UpdateCurrencyText();
    void PlayMoneyEffects();

    void awake() override;

  private:
    void LoadAccount();
    template <class Own, class Disown>
    bool Purchase(int price, bool owned, Own own, Disown disown);
};
