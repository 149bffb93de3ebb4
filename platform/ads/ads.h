#pragma once
// The ads of one device (`Ads::of(device)`): its provider (the test provider unless another
// is set) and the guarantees game code relies on. Every request that names an owner answers
// at most once, inside the device's exception guard, and never to an owner that is
// destroyed or about to be (the answer is dropped then). A rewarded show answers exactly
// once while its owner lives: rewarded, or failed (not loaded, not completed, the provider
// replaced); a provider that answers twice is logged and the second answer dropped.
// Answers never run inside the call that asked: they come in the device's input phase (the
// next frame's at the earliest), so a caller is never re-entered.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/provider.h"
#include "platform/core/device.h"
#include "platform/core/ref.h"

namespace plat::ads {

class TestProvider;

class Ads : public plat::FrameSystem {
  public:
    using InitDone = std::function<void(bool success, const std::string& error)>;
    using RewardedDone = std::function<void(bool rewarded)>;
    using InterstitialDone = std::function<void()>;

    explicit Ads(plat::Device& device);
    ~Ads() override;
    static Ads& of(plat::Device& device);
    static Ads& current();

    // Replaces the provider (null: a fresh test provider). Requests still waiting on the old
    // one fail now, so nothing waits for an answer that will never come.
    void setProvider(std::unique_ptr<Provider> provider);
    Provider& provider() { return *provider_; }
    // The provider when it is the test provider, else null.
    TestProvider* testProvider();

    // Start-up.
    void configure(const StartupConfig& config);
    void initialize(plat::Object* owner, InitDone done);
    bool initialized() const { return initialized_; }

    // Rewarded video. showRewarded answers false at once (nothing shown) when no ad is
    // loaded for the placement, and asks for one to be loaded for next time.
    void loadRewarded(const std::string& placement);
    bool isRewardedLoaded(const std::string& placement) const;
    void showRewarded(const std::string& placement, plat::Object* owner, RewardedDone done);

    // Interstitials: shown only when loaded; `closed` runs when it is gone or was not shown.
    void loadInterstitial(const std::string& placement);
    bool isInterstitialLoaded(const std::string& placement) const;
    void showInterstitial(const std::string& placement, plat::Object* owner,
                          InterstitialDone closed);

    void showBanner(const std::string& placement, BannerPosition position);
    void hideBanner(const std::string& placement);

    // Frame phase: the provider delivers what is ready.
    void input() override;

  private:
    struct Request;
    std::shared_ptr<Request> track(plat::Object* owner, const char* what);
    void failOutstanding();
    // Queues a request's answer for the device's input phase.
    void queueAnswer(const std::shared_ptr<Request>& request, std::function<void()> answer);

    plat::Device& device_;
    std::unique_ptr<Provider> provider_;
    std::vector<std::weak_ptr<Request>> outstanding_;
    std::vector<std::function<void()>> deferred_;
    bool initialized_ = false;
};

}  // namespace plat::ads
