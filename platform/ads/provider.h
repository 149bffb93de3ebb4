#pragma once
// The advertising service behind the ads of one device. Game code does not talk to a
// provider: it uses plat::ads::Ads (ads.h) and the ad components, which make sure every
// callback arrives once and never to a destroyed component. A provider delivers its results
// from update(), which the device's frame calls first, before any component runs; a
// provider may also answer inside a call (a show that fails at once).
//
// The default provider is TestProvider (test_provider.h); a real service plugs in here.

#include <functional>
#include <optional>
#include <string>

#include "platform/core/color.h"

namespace plat::ads {

// The colours of the privacy dialog.
struct DialogColors {
    plat::Color titleBackground;
    plat::Color titleText;
    plat::Color contentBackground;
    plat::Color contentText;
    plat::Color buttonBackground;
    plat::Color buttonText;
    bool operator==(const DialogColors&) const = default;
};

// The start-up configuration: whether the service shows its privacy dialog, the links the
// dialog offers and its colours. An absent link or colour set is not passed at all.
struct StartupConfig {
    bool privacyDialog = false;
    std::optional<std::string> privacyPolicyLink;
    std::optional<std::string> termsOfServiceLink;
    std::optional<DialogColors> dialogColors;
    bool operator==(const StartupConfig&) const = default;
};

enum class BannerPosition { Top, Bottom };

class Provider {
  public:
    using InitDone = std::function<void(bool success, const std::string& error)>;
    using RewardedDone = std::function<void(bool rewarded, const std::string& error)>;
    using InterstitialDone = std::function<void()>;

    virtual ~Provider() = default;

    // Start-up: the configuration comes before initialisation, which answers once.
    virtual void configure(const StartupConfig& config) = 0;
    virtual void initialize(InitDone done) = 0;

    // Rewarded video: load a placement, then show it once loaded. A show answers once: the
    // view was completed (rewarded) or not (an error says why).
    virtual void loadRewarded(const std::string& placement) = 0;
    virtual bool isRewardedLoaded(const std::string& placement) const = 0;
    virtual void showRewarded(const std::string& placement, RewardedDone done) = 0;

    // Interstitials: the same without a reward; `closed` when the ad is gone.
    virtual void loadInterstitial(const std::string& placement) = 0;
    virtual bool isInterstitialLoaded(const std::string& placement) const = 0;
    virtual void showInterstitial(const std::string& placement, InterstitialDone closed) = 0;

    // Banners stay on screen until hidden.
    virtual void showBanner(const std::string& placement, BannerPosition position) = 0;
    virtual void hideBanner(const std::string& placement) = 0;

    // The provider's turn in each frame (unscaled seconds since the last one): results that
    // became ready are delivered here.
    virtual void update(float unscaledDeltaTime) = 0;
};

}  // namespace plat::ads
