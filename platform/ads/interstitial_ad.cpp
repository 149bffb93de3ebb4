/*
 * Loads and shows the interstitial of one placement through the device's Ads, with showing_
 * blocking a second show until the first is answered.
 */
#include "platform/ads/interstitial_ad.h"

#include "platform/ads/ads.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace plat::ads {

void InterstitialAd::awake() {
    if (loadOnAwake) load();
}

void InterstitialAd::load() {
    Ads::of(engine().device()).loadInterstitial(placement);
}

bool InterstitialAd::isLoaded() const {
    return Ads::of(engine().device()).isInterstitialLoaded(placement);
}

void InterstitialAd::show() {
    if (showing_) {
        plat::logInfo("interstitial " + placement + " is already showing");
        return;
    }
    showing_ = true;
    // The callback also comes when nothing was loaded, so showing_ is cleared and a new load
    // requested then too.
    Ads::of(engine().device()).showInterstitial(placement, this, [this] {
        showing_ = false;
        load();
    });
}

}  // namespace plat::ads
