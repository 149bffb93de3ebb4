/*
 * Runs one rewarded show at a time: show() and onEnable() both lead to begin(), and the answer
 * from Ads comes back through finished(), which reloads, deactivates if needed and raises the
 * binding.
 */
#include "platform/ads/rewarded_ad.h"

#include "platform/ads/ads.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace plat::ads {

void RewardedAd::awake() {
    Ads::of(engine().device()).loadRewarded(placement);
}

void RewardedAd::onEnable() {
    if (showWhenActivated && !showing_) begin(true);
}

bool RewardedAd::isLoaded() const {
    return Ads::of(engine().device()).isRewardedLoaded(placement);
}

void RewardedAd::show() {
    if (showing_) {
        plat::logInfo("rewarded ad " + placement + " is already showing");
        return;
    }
    begin(false);
}

void RewardedAd::begin(bool byActivation) {
    showing_ = true;
    shownByActivation_ = byActivation;
    Ads::of(engine().device()).showRewarded(placement, this, [this](bool rewarded) {
        finished(rewarded);
    });
}

void RewardedAd::finished(bool rewarded) {
    showing_ = false;
    Ads& ads = Ads::of(engine().device());
    // Skipped when an ad is already loaded; after a provider swap this asks the new provider.
    if (!ads.isRewardedLoaded(placement)) ads.loadRewarded(placement);
    if (shownByActivation_) {
        // Both flags are cleared before the object or its bindings react, so a binding that
        // activates the object again can start a new show.
        shownByActivation_ = false;
        gameObject().setActive(false);
    }
    bindings.raise(rewarded ? plat::WidgetEvent::AdReward : plat::WidgetEvent::AdFailure);
}

}  // namespace plat::ads
