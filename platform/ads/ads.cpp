/*
 * Carries ad requests from game code to the provider and holds their answers back until the
 * device's input phase. track() makes a shared Request that the waiting callbacks own, while
 * outstanding_ only watches it through weak pointers. Whatever settles a request, be it the
 * provider, a missing ad or a provider swap, goes through queueAnswer() into deferred_, and
 * input() runs that queue after the provider's update. Request::answer() then decides whether the
 * callback still runs. Loading and banner calls pass straight to the provider.
 */
#include "platform/ads/ads.h"

#include <utility>

#include "platform/ads/test_provider.h"
#include "platform/core/log.h"

namespace plat::ads {

// One request that names an owner: answered at most once, and only while the owner lives.
struct Ads::Request {
    plat::Ref<plat::Object> owner;
    // Tells a request made without an owner, which still gets its answer, from one whose owner has
    // gone: owner.get() gives null for both.
    bool hasOwner = false;
    bool queued = false;    // an answer waits in the queue
    bool answered = false;  // an answer ran (or was dropped for a gone owner)
    // Kept as a bare pointer, so the text has to outlive the request; the callers here pass string
    // literals.
    const char* what = "";
    // The answer when the provider goes before answering (given the request, so that it
    // does not own it: no cycle).
    std::function<void(const std::shared_ptr<Request>&)> abandon;

    // Runs `fn` as the answer, unless one was given already or the owner is gone.
    template <class F>
    void answer(plat::Device& device, F&& fn) {
        if (answered) {
            device.log().write(plat::LogKind::Warning,
                               std::string("ads: a second answer to ") + what + " was dropped",
                               "Ads");
            return;
        }
        // Set before the callback runs, and also when the owner turns out to be gone, so a later
        // answer to this request stops at the check above.
        answered = true;
        abandon = nullptr;
        plat::Object* target = owner.get();
        if (hasOwner && (!target || target->destroyPending())) return;
        device.guarded(target, what, std::forward<F>(fn));
    }
};

Ads::Ads(plat::Device& device) : device_(device), provider_(std::make_unique<TestProvider>()) {
    // Registered by address so that the device calls input(); the destructor has to take the same
    // pointer out again.
    device_.addSystem(this);
}

Ads::~Ads() {
    device_.removeSystem(this);
}

Ads& Ads::of(plat::Device& device) {
    return device.subsystem<Ads>();
}

Ads& Ads::current() {
    return of(plat::Device::require());
}

void Ads::setProvider(std::unique_ptr<Provider> provider) {
    // Has to come before the old provider is destroyed. Its stored callbacks may hold the last
    // shared pointers to waiting requests; once those are gone, the weak pointers in outstanding_
    // lock to null and no failure would be queued.
    failOutstanding();
    provider_ = provider ? std::move(provider) : std::make_unique<TestProvider>();
    initialized_ = false;
}

TestProvider* Ads::testProvider() {
    return dynamic_cast<TestProvider*>(provider_.get());
}

std::shared_ptr<Ads::Request> Ads::track(plat::Object* owner, const char* what) {
    auto request = std::make_shared<Request>();
    request->owner = plat::Ref<plat::Object>(owner);
    request->hasOwner = owner != nullptr;
    request->what = what;
    // Swept at each new request, so the list does not keep growing with requests that were
    // answered or released.
    std::erase_if(outstanding_, [](const std::weak_ptr<Request>& r) {
        auto live = r.lock();
        return !live || live->answered;
    });
    outstanding_.push_back(request);
    return request;
}

void Ads::failOutstanding() {
    auto outstanding = std::move(outstanding_);
    outstanding_.clear();
    for (auto& weak : outstanding) {
        auto request = weak.lock();
        // A queued request is left alone because its real answer already waits in deferred_. A
        // rewarded show still counting down is answered false, while one whose reward is already
        // queued still gets true.
        if (request && !request->answered && !request->queued && request->abandon) {
            auto abandon = std::move(request->abandon);
            abandon(request);
        }
    }
}

// Does not refuse a second answer: both enter the queue, and Request::answer() drops the later one
// when it runs. The callers capture the request in `answer`, which keeps it alive until then.
void Ads::queueAnswer(const std::shared_ptr<Request>& request, std::function<void()> answer) {
    request->queued = true;
    deferred_.push_back(std::move(answer));
}

void Ads::configure(const StartupConfig& config) {
    provider_->configure(config);
}

void Ads::initialize(plat::Object* owner, InitDone done) {
    auto request = track(owner, "ad initialisation");
    request->abandon = [this, done](const std::shared_ptr<Request>& request) {
        queueAnswer(request, [this, request, done] {
            request->answer(device_, [&] { done(false, "the ad provider was replaced"); });
        });
    };
    provider_->initialize([this, request, done](bool success, const std::string& error) {
        queueAnswer(request, [this, request, done, success, error] {
            // Set before `done` runs, so the callback already sees initialized() as true. It is
            // set even if the owner has gone, because the state belongs to the device's ads and
            // not to the caller.
            if (!request->answered && success) initialized_ = true;
            request->answer(device_, [&] { done(success, error); });
        });
    });
}

void Ads::loadRewarded(const std::string& placement) {
    provider_->loadRewarded(placement);
}

bool Ads::isRewardedLoaded(const std::string& placement) const {
    return provider_->isRewardedLoaded(placement);
}

void Ads::showRewarded(const std::string& placement, plat::Object* owner, RewardedDone done) {
    auto request = track(owner, "ad reward");
    auto fail = [this, done](const std::shared_ptr<Request>& request) {
        queueAnswer(request,
                    [this, request, done] { request->answer(device_, [&] { done(false); }); });
    };
    request->abandon = fail;
    if (!provider_->isRewardedLoaded(placement)) {
        device_.log().write(plat::LogKind::Log,
                            "ads: no rewarded ad is loaded for " + placement + "; nothing shown",
                            "Ads");
        provider_->loadRewarded(placement);
        fail(request);
        return;
    }
    provider_->showRewarded(placement, [this, request, done, placement](bool rewarded,
                                                                        const std::string& error) {
        // The error text goes only to the log; `done` learns just true or false. Testing
        // `answered` keeps a second answer from logging a failure for a show that is already
        // settled.
        queueAnswer(request, [this, request, done, placement, rewarded, error] {
            if (!rewarded && !request->answered) {
                device_.log().write(plat::LogKind::Log,
                                    "ads: rewarded ad " + placement + " failed: " + error, "Ads");
            }
            request->answer(device_, [&] { done(rewarded); });
        });
    });
}

void Ads::loadInterstitial(const std::string& placement) {
    provider_->loadInterstitial(placement);
}

bool Ads::isInterstitialLoaded(const std::string& placement) const {
    return provider_->isInterstitialLoaded(placement);
}

void Ads::showInterstitial(const std::string& placement, plat::Object* owner,
                           InterstitialDone closed) {
    auto request = track(owner, "interstitial closed");
    // Shared by three endings: the ad was closed, none was loaded, or the provider was replaced.
    // The callback takes no argument, so the caller cannot tell them apart.
    auto close = [this, closed](const std::shared_ptr<Request>& request) {
        queueAnswer(request, [this, request, closed] { request->answer(device_, closed); });
    };
    request->abandon = close;
    if (!provider_->isInterstitialLoaded(placement)) {
        device_.log().write(plat::LogKind::Log,
                            "ads: no interstitial is loaded for " + placement + "; nothing shown",
                            "Ads");
        close(request);
        return;
    }
    provider_->showInterstitial(placement, [close, request] { close(request); });
}

void Ads::showBanner(const std::string& placement, BannerPosition position) {
    provider_->showBanner(placement, position);
}

void Ads::hideBanner(const std::string& placement) {
    provider_->hideBanner(placement);
}

void Ads::input() {
    // What the provider has ready joins the queue; answers given while the queue runs (an
    // answer that shows the next ad) wait for the next frame.
    provider_->update(device_.time().unscaledDeltaTime);
    // Taken out of the member first, because an answer may push into deferred_ through
    // queueAnswer(), which would invalidate the iterators of the loop below.
    auto queued = std::move(deferred_);
    deferred_.clear();
    for (auto& answer : queued)
        answer();
}

}  // namespace plat::ads
