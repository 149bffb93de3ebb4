#pragma once
// The provider that tests and the headless runner use: nothing is shown, and every answer
// comes from the device's own frames. By default it initialises on the next frame, loads at
// once and completes every rewarded ad (and closes every interstitial) after a short delay
// of unscaled time. Tests set it to complete, fail or stay unloaded, for every later
// rewarded ad or for the next one only, and read what the game asked of it.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ads/provider.h"

namespace plat::ads {

class TestProvider : public Provider {
  public:
    // What a rewarded ad does: its view completes (a reward), fails, or it never loads.
    enum class Outcome { Reward, Fail, Unloaded };

    static constexpr float kDefaultDelay = 0.5f;

    explicit TestProvider(float delay = kDefaultDelay) : delay_(delay) {}

    // Seconds of unscaled time from a show to its answer (0: the next frame).
    void setDelay(float seconds) { delay_ = seconds > 0.0f ? seconds : 0.0f; }
    // Every later rewarded ad; Unloaded also makes loaded placements read as not loaded.
    void setRewardedOutcome(Outcome outcome) { outcome_ = outcome; }
    // The next rewarded ad shown only (after it, the standing outcome again). Unloaded: the
    // next attempt to show finds nothing loaded.
    void setNextRewarded(Outcome outcome) { next_ = outcome; }
    // What initialisation answers.
    void setInitResult(bool success, std::string error = {});
    // Whether interstitials load.
    void setInterstitialsAvailable(bool available) { interstitialsAvailable_ = available; }

    // What the game asked.
    const std::optional<StartupConfig>& config() const { return config_; }
    int initializeCalls() const { return initializeCalls_; }
    int rewardedShown() const { return rewardedShown_; }
    int interstitialsShown() const { return interstitialsShown_; }
    // Shows still waiting for their answer.
    size_t pending() const { return pending_.size(); }
    // Visible banners by placement.
    const std::map<std::string, BannerPosition>& banners() const { return banners_; }

    void configure(const StartupConfig& config) override { config_ = config; }
    void initialize(InitDone done) override;
    void loadRewarded(const std::string& placement) override;
    bool isRewardedLoaded(const std::string& placement) const override;
    void showRewarded(const std::string& placement, RewardedDone done) override;
    void loadInterstitial(const std::string& placement) override;
    bool isInterstitialLoaded(const std::string& placement) const override;
    void showInterstitial(const std::string& placement, InterstitialDone closed) override;
    void showBanner(const std::string& placement, BannerPosition position) override;
    void hideBanner(const std::string& placement) override;
    void update(float unscaledDeltaTime) override;

  private:
    struct Pending {
        float remaining = 0.0f;
        std::function<void()> answer;
    };
    Outcome rewardedOutcomeNow() const;

    float delay_;
    Outcome outcome_ = Outcome::Reward;
    std::optional<Outcome> next_;
    bool initSuccess_ = true;
    std::string initError_;
    bool interstitialsAvailable_ = true;
    std::optional<StartupConfig> config_;
    int initializeCalls_ = 0;
    int rewardedShown_ = 0;
    int interstitialsShown_ = 0;
    std::set<std::string> rewardedRequested_;
    std::set<std::string> interstitialsRequested_;
    std::map<std::string, BannerPosition> banners_;
    std::vector<Pending> pending_;
};

}  // namespace plat::ads
