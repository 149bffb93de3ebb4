#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/ads/ads.h"
#include "platform/ads/banner_ad.h"
#include "platform/ads/interstitial_ad.h"
#include "platform/ads/rewarded_ad.h"
#include "platform/ads/test_provider.h"
#include "platform/ads/types.h"
#include "platform/core/registry.h"
#include "platform/core/scene_files.h"
#include "tests/support/harness.h"

namespace adstest {

// Counts what the ads' bindings call on it.
class Receiver : public plat::Component {
  public:
    int rewards = 0;
    int failures = 0;
    void rewarded() { ++rewards; }
    void failed() { ++failures; }
};

PLAT_COMPONENT(Receiver) {
    type.operation("Rewarded", &Receiver::rewarded).operation("Failed", &Receiver::failed);
}

static void registerTypes(plat::Registry& r) {
    plat::ads::registerAdTypes(r);
    PLAT_REGISTER(r, Receiver);
}

}  // namespace adstest

namespace {

using plat::ads::Ads;
using plat::ads::RewardedAd;
using plat::ads::TestProvider;
using Outcome = TestProvider::Outcome;

// The bindings of both rewarded ads call the receiver; the revive offer is authored inactive
// and shows its ad when activated.
constexpr const char* kScene = R"({"objects": [
  {"id": 1, "name": "Receiver", "components": [{"type": "Receiver"}]},
  {"name": "HostAd", "components": [{"type": "RewardedAd", "fields": {
      "placement": "host",
      "bindings": {
        "adReward": [{"target": 1, "component": "Receiver", "operation": "Rewarded"}],
        "adFailure": [{"target": 1, "component": "Receiver", "operation": "Failed"}]}}}]},
  {"id": 2, "name": "ReviveAd", "active": false, "components": [{"type": "RewardedAd", "fields": {
      "placement": "revive", "showWhenActivated": true,
      "bindings": {
        "adReward": [{"target": 1, "component": "Receiver", "operation": "Rewarded"}],
        "adFailure": [{"target": 1, "component": "Receiver", "operation": "Failed"}]}}}]},
  {"name": "Interstitial", "components": [{"type": "InterstitialAd",
      "fields": {"placement": "between"}}]},
  {"id": 3, "name": "Banner", "active": false, "components": [{"type": "BannerAd",
      "fields": {"placement": "menu", "position": "Top"}}]}
]})";

class AdsTest : public ::testing::Test {
  protected:
    AdsTest() {
        auto root = dir_.path() / "assets";
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "settings");
        std::ofstream(root / "settings/layers.json") << R"({"0": "Default"})";
        std::ofstream(root / "scenes/Ads.json") << kScene;
        static const auto registry = plat::Registry::build(adstest::registerTypes);
        plat::useAuthoredData(fx.device(), registry, root);
    }
    void SetUp() override {
        ASSERT_TRUE(fx.engine().loadScene("Ads"));
        receiver = fx.engine().find("Receiver")->getComponent<adstest::Receiver>();
        hostAd = fx.engine().find("HostAd")->getComponent<RewardedAd>();
        ASSERT_TRUE(receiver && hostAd);
        fx.step();
    }
    Ads& ads() { return Ads::of(fx.device()); }
    TestProvider& provider() { return *ads().testProvider(); }
    void run(float seconds) { fx.steps(static_cast<int>(seconds * 60.0f + 0.5f)); }

    test::TempDir dir_;
    test::DeviceFixture fx;
    adstest::Receiver* receiver = nullptr;
    RewardedAd* hostAd = nullptr;
};

// Each show ends in exactly one of the two bindings, after the view and not before; a second
// show while one runs changes nothing.
TEST_F(AdsTest, AShowRaisesItsRewardOrItsFailureOnce) {
    struct Case {
        Outcome outcome;
        int rewards, failures, viewsShown;
    } cases[] = {
        {Outcome::Reward, 1, 0, 1},
        {Outcome::Fail, 0, 1, 1},
        {Outcome::Unloaded, 0, 1, 0},  // nothing loaded: nothing shown, nothing granted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        receiver->rewards = receiver->failures = 0;
        provider().setRewardedOutcome(c.outcome);
        int shownBefore = provider().rewardedShown();
        EXPECT_EQ(hostAd->isLoaded(), c.outcome != Outcome::Unloaded);
        hostAd->show();
        hostAd->show();
        EXPECT_TRUE(hostAd->isShowing());
        if (c.viewsShown) {
            run(TestProvider::kDefaultDelay / 2);
            EXPECT_EQ(receiver->rewards + receiver->failures, 0) << "answered before the view";
        }
        run(3.0f);
        EXPECT_EQ(receiver->rewards, c.rewards);
        EXPECT_EQ(receiver->failures, c.failures);
        EXPECT_EQ(provider().rewardedShown() - shownBefore, c.viewsShown);
        EXPECT_FALSE(hostAd->isShowing());
    }
    // The ad reloads after each show, so the next one is granted again.
    provider().setRewardedOutcome(Outcome::Reward);
    EXPECT_TRUE(hostAd->isLoaded());
    hostAd->show();
    run(1.0f);
    EXPECT_EQ(receiver->rewards, 1);
}

TEST_F(AdsTest, TheNextOutcomeServesOneAdOnly) {
    provider().setNextRewarded(Outcome::Fail);
    hostAd->show();
    run(1.0f);
    hostAd->show();
    run(1.0f);
    EXPECT_EQ(receiver->failures, 1);
    EXPECT_EQ(receiver->rewards, 1);
}

// An ad plays on with the game's time stopped (a pause screen behind it).
TEST_F(AdsTest, AnAdCompletesWhileGameTimeIsStopped) {
    fx.device().time().timeScale = 0.0f;
    hostAd->show();
    run(1.0f);
    EXPECT_EQ(receiver->rewards, 1);
}

// An ad whose component is destroyed before the answer raises nothing, whether the component
// is gone or only about to go; the ad layer drops the answer and goes on.
TEST_F(AdsTest, ADestroyedComponentHearsNothing) {
    for (bool sameFrame : {false, true}) {
        SCOPED_TRACE(sameFrame);
        ASSERT_TRUE(fx.engine().loadScene("Ads"));
        auto* r = fx.engine().find("Receiver")->getComponent<adstest::Receiver>();
        auto* ad = fx.engine().find("HostAd")->getComponent<RewardedAd>();
        fx.step();
        // An answer on the next frame meets a destroy that is still pending (it is flushed
        // at the end of that frame); a later one meets a component that is gone.
        provider().setDelay(sameFrame ? 0.0f : 0.1f);
        ad->show();
        fx.engine().destroy(&ad->gameObject());
        fx.steps(12);
        EXPECT_EQ(r->rewards + r->failures, 0);
        EXPECT_EQ(provider().pending(), 0u);
        EXPECT_EQ(fx.device().log().count(plat::LogKind::Exception), 0u);
    }
}

// The revive offer shows its ad when activated and hides itself when the ad ends, so each
// later activation shows the ad again.
TEST_F(AdsTest, AnOfferShowsItsAdEachTimeItIsActivated) {
    plat::GameObject* offer = fx.engine().findById(2);
    ASSERT_NE(offer, nullptr);
    auto* ad = offer->getComponent<RewardedAd>();
    EXPECT_FALSE(ad->isShowing());  // authored inactive: nothing shown at load
    offer->setActive(true);
    EXPECT_TRUE(ad->isShowing());
    run(1.0f);
    EXPECT_EQ(receiver->rewards, 1);
    EXPECT_FALSE(offer->activeSelf());
    provider().setNextRewarded(Outcome::Fail);
    offer->setActive(true);
    run(1.0f);
    EXPECT_EQ(receiver->failures, 1);
    EXPECT_FALSE(offer->activeSelf());
    EXPECT_EQ(provider().rewardedShown(), 2);
}

// A provider that answers twice, or is replaced before it answers, still gives one answer.
class TwiceProvider : public TestProvider {
  public:
    void showRewarded(const std::string& placement, RewardedDone done) override {
        TestProvider::showRewarded(placement, [done](bool rewarded, const std::string& error) {
            done(rewarded, error);
            done(!rewarded, error);
        });
    }
};

TEST_F(AdsTest, OneAnswerEvenFromAProviderThatAnswersTwiceOrGoesAway) {
    ads().setProvider(std::make_unique<TwiceProvider>());
    hostAd->awake();  // asks the new provider for its ad
    hostAd->show();
    run(1.0f);
    EXPECT_EQ(receiver->rewards, 1);
    EXPECT_EQ(receiver->failures, 0);
    EXPECT_TRUE(fx.device().log().contains("a second answer to ad reward was dropped"));

    hostAd->show();
    ads().setProvider(nullptr);  // back to a fresh test provider, mid-view
    run(1.0f);
    EXPECT_EQ(receiver->rewards, 1);
    EXPECT_EQ(receiver->failures, 1);
    EXPECT_FALSE(hostAd->isShowing());
}

// Start-up: the configuration reaches the provider as given; initialisation answers once, on
// a later frame, success or failure with its error, and not to a destroyed owner.
TEST_F(AdsTest, StartUpPassesThePrivacySettingsAndAnswersOnce) {
    plat::ads::StartupConfig config;
    config.privacyDialog = true;
    config.privacyPolicyLink = "https://example.org/privacy";
    config.dialogColors = plat::ads::DialogColors{};
    config.dialogColors->buttonText = {1.0f, 0.5f, 0.0f, 1.0f};
    ads().configure(config);
    ASSERT_TRUE(provider().config());
    EXPECT_EQ(*provider().config(), config);
    EXPECT_FALSE(provider().config()->termsOfServiceLink);

    struct Case {
        bool success;
        const char* error;
    } cases[] = {{true, ""}, {false, "no network"}};
    for (const Case& c : cases) {
        ads().setProvider(nullptr);
        provider().setInitResult(c.success, c.error);
        int answers = 0;
        bool gotSuccess = !c.success;
        std::string gotError = "unset";
        ads().initialize(receiver, [&](bool success, const std::string& error) {
            ++answers;
            gotSuccess = success;
            gotError = error;
        });
        EXPECT_EQ(answers, 0);
        fx.steps(3);
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(gotSuccess, c.success);
        EXPECT_EQ(gotError, c.error);
        EXPECT_EQ(ads().initialized(), c.success);
    }

    int late = 0;
    ads().initialize(receiver, [&](bool, const std::string&) { ++late; });
    fx.engine().destroy(&receiver->gameObject());
    fx.steps(3);
    EXPECT_EQ(late, 0);
}

TEST_F(AdsTest, InterstitialsShowOnlyWhenLoadedAndLoadTheNext) {
    auto* interstitial =
        fx.engine().find("Interstitial")->getComponent<plat::ads::InterstitialAd>();
    ASSERT_NE(interstitial, nullptr);
    EXPECT_TRUE(interstitial->isLoaded());  // loaded when it woke
    interstitial->show();
    EXPECT_FALSE(interstitial->isLoaded());
    run(1.0f);
    EXPECT_FALSE(interstitial->isShowing());
    EXPECT_TRUE(interstitial->isLoaded());  // the next one was asked for once it closed
    EXPECT_EQ(provider().interstitialsShown(), 1);

    provider().setInterstitialsAvailable(false);
    interstitial->show();
    run(1.0f);
    EXPECT_EQ(provider().interstitialsShown(), 1);
    EXPECT_FALSE(interstitial->isShowing());
}

TEST_F(AdsTest, ABannerIsShownWhileItsObjectIsActive) {
    plat::GameObject* banner = fx.engine().findById(3);
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(provider().banners().empty());
    banner->setActive(true);
    ASSERT_EQ(provider().banners().count("menu"), 1u);
    EXPECT_EQ(provider().banners().at("menu"), plat::ads::BannerPosition::Top);
    banner->setActive(false);
    EXPECT_TRUE(provider().banners().empty());
}

// Each device has its own ads: a grant set up on one does not reach another.
TEST(AdsDevices, EachDeviceHasItsOwnProvider) {
    test::DeviceFixture a, b;
    Ads::of(a.device()).testProvider()->setRewardedOutcome(Outcome::Unloaded);
    Ads::of(a.device()).loadRewarded("x");
    Ads::of(b.device()).loadRewarded("x");
    EXPECT_FALSE(Ads::of(a.device()).isRewardedLoaded("x"));
    EXPECT_TRUE(Ads::of(b.device()).isRewardedLoaded("x"));
}

}  // namespace
