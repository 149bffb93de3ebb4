/*
 * Shows the banner on enable and hides it on disable; placement must stay unchanged in between,
 * since both calls name the banner by it.
 */
#include "platform/ads/banner_ad.h"

#include "platform/ads/ads.h"
#include "platform/core/engine.h"

namespace plat::ads {

void BannerAd::onEnable() {
    Ads::of(engine().device()).showBanner(placement, position);
    shown_ = true;
}

void BannerAd::onDisable() {
    if (!shown_) return;
    Ads::of(engine().device()).hideBanner(placement);
    shown_ = false;
}

}  // namespace plat::ads
