/*
 * Checks that menu options paid for with rewarded ads are granted when the ad rewards, stay locked
 * when it fails, and are cleared or kept when the menu starts again. The fixture loads the menu on
 * one device and takes the test ad provider from it; a test then chooses an outcome, presses a
 * button and lets a second pass. Results are read from the grant flags, which hold one value per
 * device and so need m.on, and from the server tags, the buttons and the player-count picker.
 */
#include <gtest/gtest.h>

#include "game/hosting/AdServiceManager.h"
#include "game/hosting/MenuAdsManager.h"
#include "game/hosting/ServerTagsManager.h"
#include "game/hosting/maxPlayersHandler.h"
#include "game/save/CurrencyManager.h"
#include "platform/ads/ads.h"
#include "platform/ads/test_provider.h"
#include "platform/ui/button.h"
#include "tests/game/hosting/menu_test_support.h"

namespace {

using menutest::kScreens;
using menutest::MenuDevices;
using Outcome = plat::ads::TestProvider::Outcome;

const std::string kSingle = kScreens + "SinglePlayerScreen/CreateWorldPanel/";
const std::string kHost = kScreens + "HostScreen/";

struct Ads : ::testing::Test {
    MenuDevices m{1};
    // Borrowed from the device's ad system and set in SetUp, after the menus have loaded.
    plat::ads::TestProvider* provider = nullptr;
    void SetUp() override {
        m.loadMenus();
        m.steps(2);
        provider = plat::ads::Ads::of(m.device(0)).testProvider();
    }
    // Takes the DeviceLocal itself and not its value, because get() gives the right answer only
    // while m.on has put the device in scope.
    bool flag(plat::DeviceLocal<bool>& f) {
        return m.on(0, [&] { return f.get(); });
    }
    bool tagOn(int id) {
        return m.on(0, [&] { return ServerTagsManager::instance.get()->GetTagById(id)->enabled; });
    }
    // Shows a screen's hidden panel and presses the option's ad button; the ad answers.
    void watch(const std::string& screen, const std::string& button, Outcome outcome) {
        m.on(0, [&] { m.menu(0)->setMenuActive(screen); });
        // An option can sit in a panel that starts hidden, so the screen's direct children are
        // switched on before the click.
        if (plat::GameObject* panel = m.find(0, kScreens + screen)) {
            for (plat::GameObject* child : panel->children())
                child->setActive(true);
        }
        // The outcome has to be chosen before the click that shows the ad.
        provider->setNextRewarded(outcome);
        m.click(0, button);
        m.run(1.0f);
    }
};

TEST_F(Ads, EachOptionIsGrantedByItsAdAndNotByAFailedOne) {
    struct Case {
        std::string screen, button;
        plat::DeviceLocal<bool>* flag;
        int tag;  // the server tag it switches on, or -1
    };
    const std::vector<Case> cases = {
        {"SinglePlayerScreen", kSingle + "StartKit", &MenuAdsManager::startKit, -1},
        {"SinglePlayerScreen", kSingle + "Minimap", &MenuAdsManager::permanentMinimap, -1},
        {"SinglePlayerScreen", kSingle + "Creative", &MenuAdsManager::creativeMode, -1},
        {"SinglePlayerScreen", kSingle + "Commands", &MenuAdsManager::commands_single, -1},
        {"HostScreen", kHost + "CommandsServer", &MenuAdsManager::commands_server, 3},
        {"HostScreen", kHost + "CreativeMulti", &MenuAdsManager::creativeModeMultiplayer, 6},
    };
    for (const Case& c : cases) {
        // The failing ad comes first, because a granted button can no longer be pressed. This
        // order also shows that a failure leaves the button usable for a second try.
        watch(c.screen, c.button, Outcome::Fail);
        EXPECT_FALSE(flag(*c.flag)) << c.button;
        // Single-player options carry -1 and have no server tag to look up.
        if (c.tag >= 0) {
            EXPECT_FALSE(tagOn(c.tag)) << c.button;
        }
        watch(c.screen, c.button, Outcome::Reward);
        EXPECT_TRUE(flag(*c.flag)) << c.button;
        if (c.tag >= 0) {
            EXPECT_TRUE(tagOn(c.tag)) << c.button;
        }
        // Granted: the button is spent and its checkmark shows.
        EXPECT_FALSE(m.find(0, c.button)->getComponent<plat::ui::Button>()->interactable);
        EXPECT_NE(m.find(0, c.button + "/Check"), nullptr) << c.button;
    }
}

TEST_F(Ads, TheRightToHostAndTenPlayersComeFromTheirAds) {
    m.on(0, [&] { m.menu(0)->setMenuActive("HostScreen"); });
    auto* picker = m.component<maxPlayersHandler>(0);
    auto* ads = m.component<MenuAdsManager>(0);
    // Ten players: the button only shows the ad until the grant is there.
    provider->setNextRewarded(Outcome::Fail);
    m.click(0, kHost + "Size/Btn10");
    m.run(1.0f);
    EXPECT_EQ(m.on(0, [] { return maxPlayersHandler::maxPlayersSelected.get(); }), 3);
    // No outcome is chosen this time: the Fail was used up by the previous ad, and the provider
    // then rewards. The reward also selects ten, without another click.
    m.click(0, kHost + "Size/Btn10");
    m.run(1.0f);
    EXPECT_TRUE(flag(MenuAdsManager::_10players));
    EXPECT_EQ(m.on(0, [] { return maxPlayersHandler::maxPlayersSelected.get(); }), 10);
    // The count is taken here and compared after both clicks below, so neither five nor the ten
    // already granted may show an ad.
    int shown = provider->rewardedShown();
    m.click(0, kHost + "Size/Btn5");
    EXPECT_EQ(m.on(0, [] { return maxPlayersHandler::maxPlayersSelected.get(); }), 5);
    m.click(0, kHost + "Size/Btn10");
    EXPECT_EQ(provider->rewardedShown(), shown);  // no second ad
    EXPECT_EQ(m.on(0, [] { return maxPlayersHandler::maxPlayersSelected.get(); }), 10);
    // The colour is read from the button's target graphic or, where none is set, from the Image on
    // the button object.
    EXPECT_EQ(picker->btn_10plr->targetGraphic
                  ? picker->btn_10plr->targetGraphic->color
                  : m.find(0, kHost + "Size/Btn10")->getComponent<plat::ui::Image>()->color,
              picker->selectedColor);

    EXPECT_NE(m.find(0, kHost + "HostButton/AdIcon"), nullptr);
    // The right to host is granted directly here, and the ad icon goes at once, without a step in
    // between.
    m.on(0, [&] { ads->EnableHost(); });
    EXPECT_TRUE(flag(MenuAdsManager::canHost));
    EXPECT_EQ(m.find(0, kHost + "HostButton/AdIcon"), nullptr);
}

TEST_F(Ads, AMenuStartClearsTheGrantsOfOneVisitAndShowsTheOnesThatWait) {
    m.on(0, [&] {
        auto* ads = m.component<MenuAdsManager>(0);
        ads->EnableStartKit();
        ads->EnablePermanentMinimap();
        ads->EnableCreative();
        ads->EnableCommandsSingle();
        ads->EnableCreativeMulti();
        ads->EnableCommandsServer();
        ads->EnableHost();
        ads->Enable10Players();
    });
    // The flags are static and outlive the old menu's objects, so it is the new menu's start that
    // clears them. Of the eight grants five go and three stay.
    m.loadMenus();
    m.steps(2);
    for (auto* spent :
         {&MenuAdsManager::startKit, &MenuAdsManager::commands_single,
          &MenuAdsManager::commands_server, &MenuAdsManager::canHost, &MenuAdsManager::_10players})
        EXPECT_FALSE(flag(*spent));
    for (auto* kept : {&MenuAdsManager::permanentMinimap, &MenuAdsManager::creativeMode,
                       &MenuAdsManager::creativeModeMultiplayer})
        EXPECT_TRUE(flag(*kept));
    // Looked up again, because the earlier component belonged to the menu that has been replaced.
    auto* ads = m.find(0, "Menu")->getComponent<MenuAdsManager>();
    // A cleared grant can be earned again, so its button works; one that still waits keeps its
    // button locked and its checkmark on.
    EXPECT_TRUE(ads->kitButton->interactable);
    EXPECT_FALSE(ads->minimapButton->interactable);
    EXPECT_TRUE(ads->minimapCheckmark->activeSelf());
    EXPECT_FALSE(ads->creativeMultiButton->interactable);
    EXPECT_TRUE(tagOn(6));   // "g" goes out with its tag
    EXPECT_FALSE(tagOn(3));  // the commands grant is gone, and so is its tag
    // Ten players depended on a grant that is now cleared, so the selection is back at the
    // default.
    EXPECT_EQ(m.on(0, [] { return maxPlayersHandler::maxPlayersSelected.get(); }), 3);
}

TEST_F(Ads, CoinsComeFromTheCoinAd) {
    provider->setNextRewarded(Outcome::Fail);
    m.click(0, kScreens + "MainScreen/Coins");
    m.run(1.0f);
    auto* wallet = m.component<CurrencyManager>(0);
    EXPECT_EQ(wallet->GetMoney(), 0);
    m.click(0, kScreens + "MainScreen/Coins");
    m.click(0, kScreens + "MainScreen/Coins");  // while it shows: ignored
    m.run(1.0f);
    // 25 is a single reward: the failed ad paid nothing, and the ignored click did not make it 50.
    EXPECT_EQ(wallet->GetMoney(), 25);
    EXPECT_NE(m.find(0, kScreens + "MainScreen/Coins/Sparkle"), nullptr);
}

TEST_F(Ads, TheServiceStartsOnceWithItsPrivacySettings) {
    // An ASSERT and not an EXPECT, because the lines below dereference this optional.
    ASSERT_NE(provider->config(), std::nullopt);
    EXPECT_TRUE(provider->config()->privacyDialog);
    EXPECT_EQ(provider->config()->privacyPolicyLink, "https://example.com/privacy");
    EXPECT_EQ(provider->config()->termsOfServiceLink, "https://example.com/terms");
    EXPECT_EQ(provider->config()->dialogColors, std::nullopt);
    EXPECT_EQ(provider->initializeCalls(), 1);
    m.steps(2);
    EXPECT_TRUE(m.on(0, [] { return AdServiceManager::instance.get()->sdkInitialized; }));
    m.loadMenus();  // a second visit: the first service component stays, the new one goes
    m.steps(2);
    EXPECT_EQ(m.engine(0).findObjectsOfType<AdServiceManager>(true).size(), 1u);
    // The surviving component has already started the service, so the call count stays at 1 across
    // menu loads.
    EXPECT_EQ(provider->initializeCalls(), 1);
}

}  // namespace
