/*
 * Simulates an ad service with sets, counters and a list of timed answers. Loading only records
 * the placement, showing removes it again and adds an entry to pending_, and update() counts the
 * entries down and runs those that are due. The outcome comes from next_ when it is set and
 * otherwise from outcome_.
 */
#include "platform/ads/test_provider.h"

#include <utility>

namespace plat::ads {

void TestProvider::setInitResult(bool success, std::string error) {
    initSuccess_ = success;
    initError_ = success ? std::string() : std::move(error);
}

void TestProvider::initialize(InitDone done) {
    ++initializeCalls_;
    // Copied now, so a later setInitResult() does not change an answer already pending.
    bool success = initSuccess_;
    std::string error = initError_;
    pending_.push_back({0.0f, [done = std::move(done), success, error] { done(success, error); }});
}

TestProvider::Outcome TestProvider::rewardedOutcomeNow() const {
    return next_ ? *next_ : outcome_;
}

void TestProvider::loadRewarded(const std::string& placement) {
    rewardedRequested_.insert(placement);
}

bool TestProvider::isRewardedLoaded(const std::string& placement) const {
    // The outcome is read at the time of the question. Setting Unloaded hides a requested
    // placement without forgetting it, and setting Reward again makes it read as loaded with no
    // new request.
    return rewardedRequested_.count(placement) && rewardedOutcomeNow() != Outcome::Unloaded;
}

void TestProvider::showRewarded(const std::string& placement, RewardedDone done) {
    if (!isRewardedLoaded(placement)) {
        next_.reset();
        done(false, "no ad loaded for " + placement);
        return;
    }
    // Read before next_ is cleared. With next_ at Fail and outcome_ at Reward, this show answers
    // false and the following one true.
    bool rewarded = rewardedOutcomeNow() == Outcome::Reward;
    next_.reset();
    rewardedRequested_.erase(placement);  // a shown ad is used up; the next one loads anew
    ++rewardedShown_;
    pending_.push_back({delay_, [done = std::move(done), rewarded] {
                            done(rewarded, rewarded ? std::string() : "the view was not completed");
                        }});
}

void TestProvider::loadInterstitial(const std::string& placement) {
    interstitialsRequested_.insert(placement);
}

bool TestProvider::isInterstitialLoaded(const std::string& placement) const {
    return interstitialsAvailable_ && interstitialsRequested_.count(placement);
}

void TestProvider::showInterstitial(const std::string& placement, InterstitialDone closed) {
    if (!isInterstitialLoaded(placement)) {
        closed();
        return;
    }
    interstitialsRequested_.erase(placement);
    ++interstitialsShown_;
    pending_.push_back({delay_, std::move(closed)});
}

void TestProvider::showBanner(const std::string& placement, BannerPosition position) {
    banners_[placement] = position;
}

void TestProvider::hideBanner(const std::string& placement) {
    banners_.erase(placement);
}

void TestProvider::update(float unscaledDeltaTime) {
    // Answers in the order they became due; an answer may show the next ad, which waits for
    // a later frame.
    std::vector<Pending> due;
    // Due entries are moved out before any of them runs, since an answer may add to pending_. With
    // a delay of 0.5 and frames of 0.2, the remaining time goes 0.3, 0.1, -0.1, so the third
    // update answers. Entries due in the same update run in the order they were added.
    for (auto it = pending_.begin(); it != pending_.end();) {
        it->remaining -= unscaledDeltaTime;
        if (it->remaining <= 0.0f) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : due)
        p.answer();
}

}  // namespace plat::ads
