// What authored data may set on the ad components, and what widgets may call on them.
#include "platform/ads/types.h"

#include "platform/ads/banner_ad.h"
#include "platform/ads/interstitial_ad.h"
#include "platform/ads/rewarded_ad.h"
#include "platform/core/registry.h"

namespace plat::ads {

// The numbers have to match the order of the enumerators in BannerPosition, where Top is 0 and
// Bottom is 1. The unnamed parameter only selects the overload by type.
inline plat::EnumNames enumNames(BannerPosition) {
    return {{"Top", 0}, {"Bottom", 1}};
}

PLAT_COMPONENT(RewardedAd) {
    type.field("placement", &RewardedAd::placement)
        .field("showWhenActivated", &RewardedAd::showWhenActivated)
        .field("bindings", &RewardedAd::bindings)
        .operation("Show", &RewardedAd::show);
}

PLAT_COMPONENT(InterstitialAd) {
    type.field("placement", &InterstitialAd::placement)
        .field("loadOnAwake", &InterstitialAd::loadOnAwake)
        .operation("Load", &InterstitialAd::load)
        .operation("Show", &InterstitialAd::show);
}

// Has no operations, because the banner follows the component being enabled and disabled.
PLAT_COMPONENT(BannerAd) {
    type.field("placement", &BannerAd::placement).field("position", &BannerAd::position);
}

// A new ad component needs both a PLAT_COMPONENT block above and a line here.
void registerAdTypes(plat::Registry& r) {
    PLAT_REGISTER(r, RewardedAd);
    PLAT_REGISTER(r, InterstitialAd);
    PLAT_REGISTER(r, BannerAd);
}

}  // namespace plat::ads
