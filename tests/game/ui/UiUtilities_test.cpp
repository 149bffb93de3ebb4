/*
 * Checks four small UI components on a test device: a fading underlay, menu tabs, a link opener
 * and a button click sound. Each test builds its own objects through make(), steps the engine
 * where start or update has to run, and reads the outcome from component state, a raised event or
 * a journal. The fixture is made anew for each test, so no object carries over.
 */
#include <gtest/gtest.h>

#include "game/ui/BlackBackgroundScript.h"
#include "game/ui/InventoryMenusUI.h"
#include "game/ui/LinkOpenScript.h"
#include "game/ui/buttonSoundPlayer.h"
#include "platform/core/engine.h"
#include "platform/media/audio_source.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "tests/support/harness.h"

namespace {

struct UiUtilities : ::testing::Test {
    test::DeviceFixture fx;
    plat::GameObject* make(const std::string& name) { return fx.engine().createObject(name); }
};

TEST_F(UiUtilities, TheUnderlayFadesFivePercentAFrameAndRestsNearItsTarget) {
    plat::GameObject* o = make("Underlay");
    fx.engine().beginConstruction();
    auto* image = o->addComponent<plat::ui::Image>();
    image->color = {0.1f, 0.1f, 0.1f, 0.0f};
    auto* underlay = o->addComponent<BlackBackgroundScript>();
    underlay->enabledAlpha = 0.8f;
    fx.engine().endConstruction();

    underlay->setBlackOveraly(true);
    int frames = 0;
    float before = 0.0f;  // the alpha before the last step that moved it
    // last starts at -1 so that an opening alpha of 0 is not taken for a fade at rest. The loop
    // ends after a step that leaves the alpha unchanged; the cap of 500 stops a fade that never
    // settles.
    for (float last = -1.0f; underlay->currentAlpha != last && frames < 500; ++frames) {
        if (last >= 0.0f) before = last;
        last = underlay->currentAlpha;
        fx.step();
    }
    // Fixed steps of 0.05 would come within 0.07 of 0.8 after 15 frames, so a count above 20 rules
    // them out.
    EXPECT_GT(frames, 20);  // many frames, not at once
    EXPECT_LE(0.8f - underlay->currentAlpha, 0.07f);
    EXPECT_GT(0.8f - before, 0.07f);  // it stops at the first alpha that close
    EXPECT_FLOAT_EQ(image->color.a, underlay->currentAlpha);
    EXPECT_FLOAT_EQ(image->color.r, 0.1f);

    underlay->setBlackOveraly(false);
    fx.steps(500);
    EXPECT_LE(underlay->currentAlpha, 0.07f);
    EXPECT_GT(underlay->currentAlpha, 0.0f);  // a faint shade stays
}

TEST_F(UiUtilities, TabsIgnoreIndexesOutsideTheirMenus) {
    plat::GameObject* o = make("Tabs");
    auto* tabs = o->addComponent<InventoryMenusUI>();
    for (const char* name : {"A", "B", "C"})
        tabs->menus.emplace_back(make(name));
    int raised = 0;
    // Subscribed ahead of the first step so that the change raised at start is counted too.
    tabs->OnMenuChanged.subscribe([&](int) { ++raised; });
    fx.step();  // start shows the first
    EXPECT_EQ(raised, 1);
    tabs->SetMenuActive(2);
    EXPECT_FALSE(tabs->menus[0]->activeSelf());
    EXPECT_TRUE(tabs->menus[2]->activeSelf());
    // Three menus make 0 to 2 valid; 3 and -1 lie just outside at either end, so neither may raise
    // the event or hide menu 2.
    tabs->SetMenuActive(3);
    tabs->SetMenuActive(-1);
    EXPECT_EQ(raised, 2);
    EXPECT_TRUE(tabs->menus[2]->activeSelf());
}

TEST_F(UiUtilities, OnlyWebLinksAreOpened) {
    auto* links = make("Links")->addComponent<LinkOpenScript>();
    for (const char* link :
         {"https://example.com/a?b=c", "http://example.com", "file:///etc/passwd",
          "javascript:alert(1)", "https://x.test/\nrm -rf", "; ls"})
        links->OpenLink(link);
    EXPECT_EQ(LinkOpenScript::openedLinks.get(),
              (std::vector<std::string>{"https://example.com/a?b=c", "http://example.com"}));
}

TEST_F(UiUtilities, ButtonsPresentAtStartClickWithTheSoundLaterOnesDoNot) {
    plat::media::AudioClipPtr click = plat::media::makeClip("click", 0.2f);
    auto* source = make("Sound")->addComponent<plat::media::AudioSource>();
    source->setClip(click);
    plat::GameObject* hidden = make("Hidden");
    auto* early = hidden->addComponent<plat::ui::Button>();
    // Inactive before the player starts, so its click sounds only if the player gathers buttons on
    // inactive objects too.
    hidden->setActive(false);
    auto* player = make("Player")->addComponent<buttonSoundPlayer>();
    player->buttonSource = plat::Ref<plat::media::AudioSource>(source);
    fx.step();
    auto* late = make("Late")->addComponent<plat::ui::Button>();

    auto oneShots = [&] {
        size_t n = 0;
        for (auto& e : source->journal().entries())
            n += e.kind == plat::media::AudioRecord::Kind::OneShot;
        return n;
    };
    early->onClick.raise(early->bindings);
    EXPECT_EQ(oneShots(), 1u);
    late->onClick.raise(late->bindings);
    EXPECT_EQ(oneShots(), 1u);
}

}  // namespace
