// The HUD pieces the player body drives: the open-screen registry and its flag, the vitals
// bars, the effect panels by kind, the blood overlay, and the death camera and screens.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/net/client.h"
#include "tests/game/ui/hud_test_support.h"
#include "tests/support/harness.h"

namespace {

class PlayerCanvasTest : public ::testing::Test {
  protected:
    PlayerCanvasTest() { hud = test::makeHud(fx.device()); }
    PlayerCanvas::effect* record(EffectType kind) {
        for (auto& e : hud->allEffects) {
            if (e.type == kind) return &e;
        }
        return nullptr;
    }
    std::vector<std::string> warnings() {
        std::vector<std::string> out;
        for (auto& e : fx.device().log().recent()) {
            if (e.kind == plat::LogKind::Warning || e.kind == plat::LogKind::Error)
                out.push_back(e.message);
        }
        return out;
    }

    test::DeviceFixture fx;
    PlayerCanvas* hud = nullptr;
};

TEST_F(PlayerCanvasTest, TheAuthoredHudHasOneRecordPerKindEachWithItsHiddenPanels) {
    ASSERT_NE(hud, nullptr) << ::testing::PrintToString(warnings());
    EXPECT_EQ(warnings(), std::vector<std::string>{});
    EXPECT_EQ(PlayerCanvas::instance.get().get(), hud);
    std::set<EffectType> kinds;
    for (auto& e : hud->allEffects) {
        kinds.insert(e.type);
        ASSERT_TRUE(e.panel && e.detailedPanel) << e.title;
        EXPECT_FALSE(e.panel->activeSelf());
        EXPECT_FALSE(e.detailedPanel->activeSelf());
        EXPECT_EQ(e.panel->parent(), hud->effectsParent.get());
        EXPECT_EQ(e.detailedPanel->parent(), hud->effectsDetailedParent.get());
        auto* icon = e.panel->child(0)->getComponent<plat::ui::Image>();
        EXPECT_EQ(icon->sprite, e.effectImage);
        EXPECT_EQ(icon->color, e.color);
        auto* box = e.detailedPanel->getComponent<EffectBox>();
        EXPECT_EQ(box->title->text, e.title);
        EXPECT_EQ(box->description->text, e.description);
        EXPECT_EQ(box->icon->sprite, e.effectImage);
        EXPECT_FALSE(e.title.empty());
    }
    EXPECT_EQ(hud->allEffects.size(), 8u);
    EXPECT_EQ(kinds.size(), 8u);
}

TEST_F(PlayerCanvasTest, SetEffectSwitchesOnlyTheFirstRecordOfItsKind) {
    ASSERT_NE(hud, nullptr);
    hud->SetEffect(EffectType::fever, true);
    for (auto& e : hud->allEffects) {
        bool shown = e.type == EffectType::fever;
        EXPECT_EQ(e.panel->activeSelf(), shown) << e.title;
        EXPECT_EQ(e.detailedPanel->activeSelf(), shown) << e.title;
    }
    hud->SetEffect(EffectType::fever, false);
    EXPECT_FALSE(record(EffectType::fever)->panel->activeSelf());

    // A second record of a kind is never reached; a kind without a record changes nothing.
    PlayerCanvas::effect second = *record(EffectType::thirst);
    second.panel = fx.engine().createObject("SecondPanel");
    second.panel->setActive(false);
    hud->allEffects.push_back(second);
    std::erase_if(hud->allEffects, [](auto& e) { return e.type == EffectType::virus; });
    hud->SetEffect(EffectType::thirst, true);
    hud->SetEffect(EffectType::virus, true);
    EXPECT_TRUE(record(EffectType::thirst)->panel->activeSelf());
    EXPECT_FALSE(hud->allEffects.back().panel->activeSelf());
    for (auto& e : hud->allEffects) {
        if (e.type != EffectType::thirst) {
            EXPECT_FALSE(e.panel->activeSelf()) << e.title;
        }
    }
}

TEST_F(PlayerCanvasTest, TheRegistryCountsNamesOnceAndOnlyFromTheStartStep) {
    ASSERT_NE(hud, nullptr);
    // Before the start step every call is dropped.
    hud->AddActiveScreen("inventory");
    EXPECT_FALSE(PlayerCanvas::uiModeActive.get());
    fx.step();
    EXPECT_FALSE(PlayerCanvas::uiModeActive.get());
    ASSERT_TRUE(hud->activeScreens.has_value());
    EXPECT_TRUE(hud->activeScreens->empty());

    struct Step {
        bool add;
        const char* name;
        bool open;  // the flag afterwards
    };
    const Step steps[] = {
        {true, "inventory", true},
        {true, "inventory", true},
        {false, "inventory", false},
        {true, "inventory", true},
        {true, "chat", true},
        {false, "inventory", true},
        {false, "Chat", true},
        {false, "chat", false},
        {false, "menu", false},
        {true, "creativeScreen", true},
        {false, "creativeScreen", false},
    };
    for (const Step& s : steps) {
        if (s.add) {
            hud->AddActiveScreen(s.name);
        } else {
            hud->RemoveActiveScreen(s.name);
        }
        EXPECT_EQ(PlayerCanvas::uiModeActive.get(), s.open) << (s.add ? "+" : "-") << s.name;
        EXPECT_EQ(PlayerCanvas::uiMode(), s.open);
    }
}

TEST_F(PlayerCanvasTest, ANewHudClearsAScreenLeftOpenOnAnEarlierVisit) {
    ASSERT_NE(hud, nullptr);
    fx.step();
    hud->AddActiveScreen("chat");
    ASSERT_TRUE(PlayerCanvas::uiModeActive.get());
    PlayerCanvas* next = test::makeHud(fx.device());
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(PlayerCanvas::uiModeActive.get());
    EXPECT_EQ(PlayerCanvas::instance.get().get(), next);
}

TEST_F(PlayerCanvasTest, EachBarShowsItsValueAgainstItsMaximum) {
    ASSERT_NE(hud, nullptr);
    struct Bar {
        std::function<void(int, int)> update;
        plat::ui::Slider* slider;
        plat::ui::Text* text;
    };
    PlayerCanvas& h = *hud;
    const Bar bars[] = {
        {[&](int v, int m) { h.updateHealth(v, m); }, h.healthSlider.get(),
         h.healthPercentage.get()},
        {[&](int v, int m) { h.updateHunger(v, m); }, h.hungerSlider.get(),
         h.hungerPercentage.get()},
        {[&](int v, int m) { h.updateThirst(v, m); }, h.thirstSlider.get(),
         h.thirstPercentage.get()},
        {[&](int v, int m) { h.updateInfection(v, m); }, h.infectionSlider.get(),
         h.infectionPercentage.get()},
        {[&](int v, int m) { h.updateArmor(v, m); }, h.armorSlider.get(), h.armorPercentage.get()},
    };
    for (const Bar& b : bars) {
        ASSERT_TRUE(b.slider && b.text);
        b.update(0, 100);
        EXPECT_EQ(b.text->text, "0");
        EXPECT_FLOAT_EQ(b.slider->value(), 0.0f);
        // A larger maximum first widens the range, so the value is not cut to the old one.
        b.update(150, 200);
        EXPECT_FLOAT_EQ(b.slider->maxValue(), 200.0f);
        EXPECT_FLOAT_EQ(b.slider->value(), 150.0f);
        EXPECT_EQ(b.text->text, "150");
        b.update(57, 100);
        EXPECT_FLOAT_EQ(b.slider->value(), 57.0f);
        EXPECT_EQ(b.text->text, "57");
    }
    // Another bar is not touched.
    EXPECT_EQ(hud->healthPercentage->text, "57");
}

TEST_F(PlayerCanvasTest, TheOverlayFlashesThenEasesTowardItsTargetAndRestsNearIt) {
    ASSERT_NE(hud, nullptr);
    EXPECT_FLOAT_EQ(hud->bloodOverlay->color.a, 0.0f);  // authored colour, alpha 0
    hud->TakeDamageScreen();
    EXPECT_FLOAT_EQ(hud->bloodOverlay->color.a, 1.0f);
    EXPECT_FLOAT_EQ(hud->bloodOverlay->color.r, 0.55f);

    // One step moves (target - alpha) x clamp01(dt x 0.3).
    hud->UpdateBloodOverlay(1.0f);
    EXPECT_NEAR(hud->bloodOverlay->color.a, 0.7f, 1e-6f);
    hud->targetBloodAlpha = 1.475f;  // at 0 health
    hud->UpdateBloodOverlay(10.0f);  // the factor stops at 1
    EXPECT_NEAR(hud->bloodOverlay->color.a, 1.475f, 1e-6f);

    // Frame by frame toward 0: it falls without overshoot and rests within 0.06.
    hud->TakeDamageScreen();
    hud->targetBloodAlpha = 0.0f;
    float last = 1.0f;
    for (int frame = 0; frame < 60 * 30; ++frame) {
        fx.step();
        float a = hud->bloodOverlay->color.a;
        EXPECT_LE(a, last);
        last = a;
    }
    EXPECT_GT(last, 0.05f);
    EXPECT_LE(last, 0.06f + 1e-6f);
    hud->UpdateBloodOverlay(1.0f);
    EXPECT_EQ(hud->bloodOverlay->color.a, last);
}

TEST_F(PlayerCanvasTest, DeathShowsTheCameraAndTheScreenOfTheModeAndSpawningHidesThem) {
    ASSERT_NE(hud, nullptr);
    fx.step();
    EXPECT_TRUE(hud->startScreen->activeSelf());
    EXPECT_FALSE(hud->reviveScreen->activeSelf());
    EXPECT_FALSE(hud->deathCam->activeSelf());

    hud->UpdateDeathCamPos(glm::vec3(10, 0, 10));
    EXPECT_EQ(hud->deathCam->transform().position(), glm::vec3(14, 6, 10));
    glm::vec3 toBody = glm::normalize(glm::vec3(10, 0, 10) - glm::vec3(14, 6, 10));
    EXPECT_LT(glm::distance(hud->deathCam->transform().forward(), toBody), 1e-4f);

    hud->hideStartScreen();
    hud->ShowDeathScreen();  // online
    EXPECT_TRUE(hud->deathCam->activeSelf());
    EXPECT_TRUE(hud->startScreen->activeSelf());
    EXPECT_FALSE(hud->reviveScreen->activeSelf());

    hud->hideStartScreen();
    EXPECT_FALSE(hud->deathCam->activeSelf());
    EXPECT_FALSE(hud->startScreen->activeSelf());
    EXPECT_FALSE(hud->reviveScreen->activeSelf());

    fx.device().subsystem<plat::net::Client>().setOfflineMode(true);  // single-player
    hud->ShowDeathScreen();
    EXPECT_TRUE(hud->deathCam->activeSelf());
    EXPECT_FALSE(hud->startScreen->activeSelf());
    EXPECT_TRUE(hud->reviveScreen->activeSelf());
}

TEST_F(PlayerCanvasTest, ABrokenHudLogsWhatIsMissingAndTheRestStillWorks) {
    plat::GameObject* object = fx.engine().createObject("BareHud");
    auto* bare = object->addComponent<PlayerCanvas>();
    bare->allEffects.resize(2);
    fx.step();
    EXPECT_TRUE(fx.device().log().contains("variable not assigned!"));
    bare->updateHealth(40, 100);  // logged, nothing else
    bare->SetEffect(EffectType::hunger, true);
    bare->TakeDamageScreen();
    bare->ShowDeathScreen();
    bare->UpdateDeathCamPos(glm::vec3(0));
    bare->AddActiveScreen("menu");
    EXPECT_TRUE(PlayerCanvas::uiModeActive.get());
}

}  // namespace
