// The HUD: the open-screen registry and its flag, the bars, the effect panels by kind, the
// gun HUD and crosshair, feedback, the blood overlay, the death camera and screens, the
// server label and creative screens, and what its creation and start steps put in place.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/hosting/ServerManager.h"
#include "game/save/SaveData.h"
#include "game/ui/GameSettings.h"
#include "platform/core/transform.h"
#include "platform/media/render_settings.h"
#include "platform/net/client.h"
#include "platform/ui/input.h"
#include "tests/game/ui/hud_test_support.h"
#include "tests/support/harness.h"

namespace {

// Gives each test a device with a complete HUD whose creation step has run. The start step comes
// only with the first fx.step(), so tests that depend on it step first. A constructor cannot use
// the ASSERT macros, which is why the tests check hud for null themselves.
class PlayerCanvasTest : public ::testing::Test {
  protected:
    PlayerCanvasTest() { hud = test::makeHud(fx.device()); }
    // Finds the first record of a kind, or null. The pointer goes into the allEffects vector, so
    // it must be fetched again after records are added or erased.
    PlayerCanvas::effect* record(EffectType kind) {
        for (auto& e : hud->allEffects) {
            if (e.type == kind) return &e;
        }
        return nullptr;
    }
    // Collects the text of logged warnings and errors, both to compare with an empty list and to
    // explain a HUD that could not be made.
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
        // This has to stop the test, because the lines below go through both panels.
        ASSERT_TRUE(e.panel && e.detailedPanel) << e.title;
        EXPECT_FALSE(e.panel->activeSelf());
        EXPECT_FALSE(e.detailedPanel->activeSelf());
        EXPECT_EQ(e.panel->parent(), hud->effectsParent.get());
        EXPECT_EQ(e.detailedPanel->parent(), hud->effectsDetailedParent.get());
        // The icon is taken from the panel's first child, so the order of children in the authored
        // HUD matters.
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
    // The set drops duplicates, so 8 kinds from 8 records means that no two records share one.
    EXPECT_EQ(kinds.size(), 8u);
}

TEST_F(PlayerCanvasTest, SetEffectSwitchesOnlyTheFirstRecordOfItsKind) {
    ASSERT_NE(hud, nullptr);
    hud->SetEffect(EffectType::fever, true);
    for (auto& e : hud->allEffects) {
        // Every record is checked and not just the fever one, so a switch that reaches a wrong
        // kind shows, as does one that moves only one of the two panels.
        bool shown = e.type == EffectType::fever;
        EXPECT_EQ(e.panel->activeSelf(), shown) << e.title;
        EXPECT_EQ(e.detailedPanel->activeSelf(), shown) << e.title;
    }
    hud->SetEffect(EffectType::fever, false);
    EXPECT_FALSE(record(EffectType::fever)->panel->activeSelf());

    // A second record of a kind is never reached; a kind without a record changes nothing.
    PlayerCanvas::effect second = *record(EffectType::thirst);
    // The copy needs a panel of its own; with the one it was copied with, its state could not be
    // told from the first record's.
    second.panel = fx.engine().createObject("SecondPanel");
    second.panel->setActive(false);
    hud->allEffects.push_back(second);
    // Erasing keeps the order of the rest, so the second thirst record is still the last one when
    // back() is read below.
    std::erase_if(hud->allEffects, [](auto& e) { return e.type == EffectType::virus; });
    hud->SetEffect(EffectType::thirst, true);
    hud->SetEffect(EffectType::virus, true);
    // The value matches no record, so the search has to run out without a hit and change nothing.
    hud->SetEffect(static_cast<EffectType>(42), true);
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
    // The list is an optional that gets its value in the start step. Without a value the HUD has
    // not started; with an empty list it has started and no screen is open. The early "inventory"
    // is not in it, so dropped calls are not kept for later.
    ASSERT_TRUE(hud->activeScreens.has_value());
    EXPECT_TRUE(hud->activeScreens->empty());

    struct Step {
        bool add;
        const char* name;
        bool open;  // the flag afterwards
    };
    // The rows run in order on one HUD, so each flag depends on the rows above it. "inventory" is
    // added twice and one removal closes it, because a name is held once and not counted. Removing
    // "Chat" leaves "chat" open, since case matters, and removing a name that is not there does
    // nothing.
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
    // The flag is shared by all HUDs while the list of names belongs to one. Without the reset,
    // "chat" would keep the flag on although the new HUD has no such screen to remove. No step
    // follows, so the creation step alone must clear it.
    PlayerCanvas* next = test::makeHud(fx.device());
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(PlayerCanvas::uiModeActive.get());
    EXPECT_EQ(PlayerCanvas::instance.get().get(), next);
}

TEST_F(PlayerCanvasTest, EachBarShowsItsValueAgainstItsMaximum) {
    ASSERT_NE(hud, nullptr);
    // Ties one update method to the slider and the text it should move, so all five bars go
    // through the same checks.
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
        // The maximum also has to come down again: after 150 of 200, the call with 57 of 100 must
        // leave 57 on the slider.
        b.update(57, 100);
        EXPECT_FLOAT_EQ(b.slider->value(), 57.0f);
        EXPECT_EQ(b.text->text, "57");
    }
    // Another bar is not touched.
    EXPECT_EQ(hud->healthPercentage->text, "57");
}

TEST_F(PlayerCanvasTest, TheOxygenBarCountsToAHundredAndShowsOnlyWhenAsked) {
    ASSERT_NE(hud, nullptr);
    plat::ui::Slider* bar = hud->oxygenSlider.get();
    ASSERT_TRUE(bar && hud->oxygenPercentage);
    EXPECT_FALSE(bar->gameObject().activeSelf());  // until the head goes under water
    // updateOxygen takes no maximum, so it has to set 100 itself, and before the value: with the
    // 50 set here still in force, 57 would be cut to 50.
    bar->setMaxValue(50.0f);
    hud->updateOxygen(57);
    EXPECT_FLOAT_EQ(bar->maxValue(), 100.0f);
    EXPECT_FLOAT_EQ(bar->value(), 57.0f);
    EXPECT_EQ(hud->oxygenPercentage->text, "57");
    hud->SetOxygenBar(true);
    EXPECT_TRUE(bar->gameObject().activeSelf());
    hud->SetOxygenBar(false);
    EXPECT_FALSE(bar->gameObject().activeSelf());
}

TEST_F(PlayerCanvasTest, TheGunHudReplacesTheDefaultCrosshairAndTellsItsListeners) {
    ASSERT_NE(hud, nullptr);
    fx.step();
    EXPECT_TRUE(hud->defaultCrosshair->activeSelf());
    EXPECT_FALSE(hud->gunsHUD->activeSelf());
    std::vector<bool> told;
    // The creation step has already sent one false, but this listener joins later and hears only
    // the two calls below.
    hud->OnGunUi.subscribe([&](bool on) { told.push_back(on); });
    hud->SetGunsHud(true);
    EXPECT_FALSE(hud->defaultCrosshair->activeSelf());
    EXPECT_TRUE(hud->gunsHUD->activeSelf());
    hud->SetGunsHud(false);
    EXPECT_TRUE(hud->defaultCrosshair->activeSelf());
    EXPECT_FALSE(hud->gunsHUD->activeSelf());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    hud->SetAmmo(27);
    EXPECT_EQ(hud->ammoText->text, "27");
    hud->SetCrosshairActive(false);
    EXPECT_FALSE(hud->crossHair->gameObject().activeSelf());
    hud->SetCrosshairActive(true);
    EXPECT_TRUE(hud->crossHair->gameObject().activeSelf());
    hud->SetScopeImage("ScopeRifle");
    EXPECT_EQ(hud->scopeImage->sprite, "ScopeRifle");
    hud->SetScopeActive(true);
    // Asking twice for the scope must leave it on, so the call sets the state and does not flip
    // it.
    hud->SetScopeActive(true);
    EXPECT_TRUE(hud->sniperScope->activeSelf());
    hud->SetScopeActive(false);
    EXPECT_FALSE(hud->sniperScope->activeSelf());
}

TEST_F(PlayerCanvasTest, TheCrosshairSnapsOnAShotAndEasesTowardTheAimedOrRegularTarget) {
    ASSERT_NE(hud, nullptr);
    plat::ui::RectTransform& cross = *hud->crossHair;
    // The authored values must differ, or the easing below would have nothing to move and the
    // checks would pass without testing it.
    ASSERT_GT(hud->regularSize, hud->aimedSize);
    ASSERT_NE(hud->aimedRotation, hud->startRotation.z);
    EXPECT_EQ(hud->crosshairTargetSize, hud->regularSize);
    // The rotation is held as a quaternion, so it is turned back into Euler angles in degrees to
    // compare the z turn.
    auto zTurn = [&] { return plat::euler::fromQuat(cross.transform().localRotation()).z; };

    hud->CrossHairShoot();
    // A shot sets the size at once, with no easing, and the turn goes back to its start.
    EXPECT_EQ(cross.sizeDelta, hud->shootCrosshairSize);
    EXPECT_NEAR(zTurn(), hud->startRotation.z, 1e-3f);

    // One step: 2 % of the way for the size, a tenth of the turn (a blend of rotations).
    hud->Aim();
    EXPECT_TRUE(hud->aiming);
    // The size is copied before the step because the expected result is worked out from the old
    // value. With a gap of 100 to the target, one call would move it by 2.
    glm::vec2 before = cross.sizeDelta;
    hud->processCrosshairSize();
    glm::vec2 expected = before + (glm::vec2(hud->aimedSize) - before) * 0.02f;
    EXPECT_NEAR(cross.sizeDelta.x, expected.x, 1e-4f);
    EXPECT_NEAR(cross.sizeDelta.y, expected.y, 1e-4f);
    glm::quat target = plat::euler::toQuat(glm::vec3(0, 0, hud->aimedRotation));
    // The blend mixes the four components and then normalizes, which is not the same as a tenth of
    // the angle. It starts from the identity rotation, so the expected value holds only while the
    // crosshair starts unturned.
    glm::quat blended =
        glm::normalize(glm::quat(1, 0, 0, 0) + (target - glm::quat(1, 0, 0, 0)) * 0.1f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped; a result near 1 means that both agree.
    EXPECT_GT(std::abs(glm::dot(cross.transform().localRotation(), blended)), 1.0f - 1e-6f);

    // Each call leaves 98 % of the gap, so after 600 calls about 0.000005 of it is left. Even a
    // gap of 1000 would then be within the 0.01 allowed.
    for (int i = 0; i < 600; ++i)
        hud->processCrosshairSize();
    EXPECT_NEAR(cross.sizeDelta.x, hud->aimedSize, 0.01f);
    EXPECT_NEAR(cross.sizeDelta.y, hud->aimedSize, 0.01f);
    EXPECT_NEAR(zTurn(), hud->aimedRotation, 0.01f);

    hud->Unaim();
    EXPECT_FALSE(hud->aiming);
    for (int i = 0; i < 600; ++i)
        hud->processCrosshairSize();
    EXPECT_NEAR(cross.sizeDelta.x, hud->regularSize, 0.01f);
    // An angle just under 360 means almost the same as 0. The remainder folds the difference into
    // -180 to 180, so 359.999 counts as -0.001.
    EXPECT_NEAR(std::remainder(zTurn() - hud->startRotation.z, 360.0f), 0.0f, 0.01f);
    // A size already at its target stays exactly there.
    cross.sizeDelta = glm::vec2(hud->regularSize, 7.0f);
    // The width is at its target, and then the height is not eased either: it keeps its 7.
    hud->processCrosshairSize();
    EXPECT_EQ(cross.sizeDelta, glm::vec2(hud->regularSize, 7.0f));
}

TEST_F(PlayerCanvasTest, FeedbackRestartsTheHitMarkerAndShowsThePromptUntilHidden) {
    ASSERT_NE(hud, nullptr);
    fx.step();
    plat::media::Animation& marker = *hud->hitMarker;
    EXPECT_FALSE(marker.isPlaying());
    hud->showHitMarker();
    EXPECT_TRUE(marker.isPlaying("HitmarkerHit"));
    fx.steps(6);
    // The clip must have moved on from its start, or the 0 expected after the second hit would
    // prove nothing.
    EXPECT_GT(marker.time(), 0.05f);
    hud->showHitMarker();  // a second hit while it plays starts it over
    EXPECT_EQ(marker.time(), 0.0f);
    // Two entries show that the second hit really started the clip again and was not ignored
    // because it was already playing.
    EXPECT_EQ(marker.journal().size(), 2u);

    plat::ui::Text& prompt = *hud->interactableText;
    EXPECT_FALSE(prompt.enabled());
    hud->updateInteractDisplay("Pick up Water bottle");
    EXPECT_TRUE(prompt.enabled());
    EXPECT_EQ(prompt.text, "Pick up Water bottle");
    hud->hideInteractDisplay();
    EXPECT_FALSE(prompt.enabled());
    // Hiding also clears the text, so an old prompt cannot come back when the display is next
    // enabled.
    EXPECT_EQ(prompt.text, "");
}

TEST_F(PlayerCanvasTest, TheOverlayFlashesThenEasesTowardItsTargetAndRestsNearIt) {
    ASSERT_NE(hud, nullptr);
    EXPECT_FLOAT_EQ(hud->bloodOverlay->color.a, 0.0f);  // authored colour, alpha 0
    hud->TakeDamageScreen();
    EXPECT_FLOAT_EQ(hud->bloodOverlay->color.a, 1.0f);
    // The flash changes only the alpha and keeps the authored red.
    EXPECT_FLOAT_EQ(hud->bloodOverlay->color.r, 0.55f);

    // One step moves (target - alpha) x clamp01(dt x 0.3).
    hud->UpdateBloodOverlay(1.0f);
    // The target is 0 here, so the step is (0 - 1) x 0.3 = -0.3 and leaves 0.7.
    EXPECT_NEAR(hud->bloodOverlay->color.a, 0.7f, 1e-6f);
    hud->targetBloodAlpha = 1.475f;  // at 0 health
    // 10 x 0.3 would be 3, and from 0.7 that would overshoot to 3.025. Held at 1, the step lands
    // on the target. The alpha itself is not limited to 1.
    hud->UpdateBloodOverlay(10.0f);  // the factor stops at 1
    EXPECT_NEAR(hud->bloodOverlay->color.a, 1.475f, 1e-6f);

    // Frame by frame toward 0: it falls without overshoot and rests within 0.06.
    hud->TakeDamageScreen();
    hud->targetBloodAlpha = 0.0f;
    float last = 1.0f;
    // From here the engine's own steps drive the overlay; the test no longer calls the update by
    // hand.
    for (int frame = 0; frame < 60 * 30; ++frame) {
        fx.step();
        float a = hud->bloodOverlay->color.a;
        EXPECT_LE(a, last);
        last = a;
    }
    // The lower bound shows that the fade stops early. Easing alone, at 60 steps a second, would
    // multiply the alpha by 0.995 each time and bring it close to 0.0001 after 1800 steps.
    EXPECT_GT(last, 0.05f);
    EXPECT_LE(last, 0.06f + 1e-6f);
    // Once at rest, even a step of a whole second moves nothing.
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
    // The camera stands 4 to the side of the body on x and 6 above it, so (10, 0, 10) gives (14,
    // 6, 10), and it is turned to face the body.
    EXPECT_EQ(hud->deathCam->transform().position(), glm::vec3(14, 6, 10));
    glm::vec3 toBody = glm::normalize(glm::vec3(10, 0, 10) - glm::vec3(14, 6, 10));
    EXPECT_LT(glm::distance(hud->deathCam->transform().forward(), toBody), 1e-4f);

    // The start screen is already up after creation, so it is hidden first; otherwise its being
    // shown at death would prove nothing.
    hud->hideStartScreen();
    hud->ShowDeathScreen();  // online
    EXPECT_TRUE(hud->deathCam->activeSelf());
    // Online there is no revive screen: death brings the start screen back.
    EXPECT_TRUE(hud->startScreen->activeSelf());
    EXPECT_FALSE(hud->reviveScreen->activeSelf());

    hud->hideStartScreen();
    EXPECT_FALSE(hud->deathCam->activeSelf());
    EXPECT_FALSE(hud->startScreen->activeSelf());
    EXPECT_FALSE(hud->reviveScreen->activeSelf());

    // The mode is read when the death screen is asked for, so switching it between two calls on
    // the same HUD changes which screen appears.
    fx.device().subsystem<plat::net::Client>().setOfflineMode(true);  // single-player
    hud->ShowDeathScreen();
    EXPECT_TRUE(hud->deathCam->activeSelf());
    EXPECT_FALSE(hud->startScreen->activeSelf());
    EXPECT_TRUE(hud->reviveScreen->activeSelf());
}

TEST_F(PlayerCanvasTest, TheHeadUnderWaterSwitchesTheFogAndTheOverlay) {
    ASSERT_NE(hud, nullptr);
    auto& render = plat::media::RenderSettings::current();
    UnderwaterEffect* effect = hud->underwater.get();
    ASSERT_NE(effect, nullptr);  // the one on the HUD's own object
    EXPECT_EQ(&effect->gameObject(), &hud->gameObject());
    hud->SetUnderwaterEffect(true);
    EXPECT_TRUE(render.fog);
    EXPECT_TRUE(effect->screenOverlay->activeSelf());
    hud->SetUnderwaterEffect(false);
    EXPECT_FALSE(render.fog);
    EXPECT_FALSE(effect->screenOverlay->activeSelf());

    // Without an effect anywhere: an error, and play goes on.
    hud->underwater = nullptr;
    // The component must be gone before the next line, so it is destroyed at once and not at a
    // later step. The field is cleared as well, so the HUD has no effect left to use.
    fx.engine().destroyImmediate(effect);
    hud->SetUnderwaterEffect(true);
    EXPECT_TRUE(fx.device().log().contains("Couldn't set underwater effect"));
    EXPECT_FALSE(render.fog);
}

TEST_F(PlayerCanvasTest, ThePointerQueriesFindTheFirstInterfaceObjectUnderThePointer) {
    ASSERT_NE(hud, nullptr);
    fx.step();
    plat::GameObject* button = fx.engine().find("HUD/StartScreen/SpawnButton");
    ASSERT_NE(button, nullptr);
    auto& input = plat::ui::Input::of(fx.device());
    // The pointer goes to the middle of the button's rectangle on screen, so the test does not
    // depend on where the layout puts it.
    input.mouseMove(button->getComponent<plat::ui::RectTransform>()->screenRect().center());
    fx.step();
    auto hits = PlayerCanvas::GetEventSystemRaycastResults();
    // Two hits are needed because the second one is used below, when the button no longer counts.
    ASSERT_GE(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject.get(), button);
    plat::GameObject* over = nullptr;
    EXPECT_TRUE(PlayerCanvas::IsPointerOverUIElement(hits, over));
    EXPECT_EQ(over, button);

    // Only objects on the "UI" layer count: the next one under it is taken.
    button->setLayer(0);
    // The same hit list is used again without a new query, so the layer is read from the object at
    // the time of the call.
    EXPECT_TRUE(PlayerCanvas::IsPointerOverUIElement(hits, over));
    EXPECT_EQ(over, hits[1].gameObject.get());
    for (auto& hit : hits)
        hit.gameObject->setLayer(0);
    EXPECT_FALSE(PlayerCanvas::IsPointerOverUIElement(hits, over));
    // A miss also sets the result to null, so a caller never keeps the object from an earlier hit.
    EXPECT_EQ(over, nullptr);
    EXPECT_FALSE(PlayerCanvas::IsPointerOverUIElement({}, over));
}

TEST_F(PlayerCanvasTest, ABrokenHudLogsWhatIsMissingAndTheRestStillWorks) {
    plat::GameObject* object = fx.engine().createObject("BareHud");
    auto* bare = object->addComponent<PlayerCanvas>();
    // These two records have no panels, so the effect switch meets records without targets as
    // well.
    bare->allEffects.resize(2);
    fx.step();
    EXPECT_TRUE(fx.device().log().contains("variable not assigned!"));
    bare->updateHealth(40, 100);  // logged, nothing else
    bare->SetEffect(EffectType::hunger, true);
    bare->TakeDamageScreen();
    bare->ShowDeathScreen();
    bare->UpdateDeathCamPos(glm::vec3(0));
    bare->AddActiveScreen("menu");
    // The registry needs none of the missing parts, only the start step, so it still works after
    // the calls above found nothing to act on.
    EXPECT_TRUE(PlayerCanvas::uiModeActive.get());
}

}  // namespace

namespace {

// Every piece the creation and start steps set, authored the other way first, so that a
// step left out shows.
TEST(PlayerCanvasLifecycle, CreationAndStartPutEveryPieceInItsFirstState) {
    test::DeviceFixture fx;
    // Set before the HUD is activated, because its creation step reads the setting to show or hide
    // the counter.
    GameSettings::displayFps = true;
    plat::GameObject* holder = fx.engine().createObject("Holder");
    // Objects under an inactive parent do not get their creation step, which leaves time to put
    // every piece in the wrong state first.
    holder->setActive(false);
    PlayerCanvas* hud = test::makeHud(fx.device(), holder);
    ASSERT_NE(hud, nullptr);
    ASSERT_EQ(PlayerCanvas::instance.get().get(), nullptr);  // not created yet
    hud->startScreen->setActive(false);
    hud->reviveScreen->setActive(true);
    hud->deathCam->setActive(false);
    hud->creativeModeScreens->setActive(true);
    hud->defaultCrosshair->setActive(false);
    hud->gunsHUD->setActive(true);
    hud->sniperScope->setActive(true);
    hud->interactableText->setEnabled(true);
    hud->interactableText->text = "Pick up";
    hud->bloodOverlay->color = plat::Color{0.3f, 0.1f, 0.1f, 0.8f};
    hud->fpsCounter->setActive(false);
    hud->serverNameText->text = "old";
    hud->mapNameText->text = "old";
    hud->getComponent<UnderwaterEffect>()->screenOverlay->setActive(true);
    plat::media::RenderSettings::current().fog = true;
    PlayerCanvas::uiModeActive = true;
    std::vector<bool> gunUi;
    // Subscribed before activation, so the one call made by the creation step is heard.
    hud->OnGunUi.subscribe([&](bool on) { gunUi.push_back(on); });

    holder->setActive(true);  // the creation step
    EXPECT_EQ(PlayerCanvas::instance.get().get(), hud);
    EXPECT_FALSE(PlayerCanvas::uiModeActive.get());
    EXPECT_FALSE(hud->creativeModeScreens->activeSelf());
    EXPECT_TRUE(hud->defaultCrosshair->activeSelf());
    EXPECT_FALSE(hud->gunsHUD->activeSelf());
    // Creation goes through the gun HUD switch once, with false, so listeners learn the first
    // state too.
    EXPECT_EQ(gunUi, std::vector<bool>{false});
    EXPECT_TRUE(hud->startScreen->activeSelf());
    EXPECT_FALSE(plat::media::RenderSettings::current().fog);
    EXPECT_FALSE(hud->underwater->screenOverlay->activeSelf());
    EXPECT_EQ(hud->crosshairTargetSize, hud->regularSize);
    // Only the alpha is cleared; the authored red, green and blue stay, and bloodColor takes the
    // result.
    EXPECT_EQ(hud->bloodOverlay->color, (plat::Color{0.3f, 0.1f, 0.1f, 0.0f}));
    EXPECT_EQ(hud->bloodColor, hud->bloodOverlay->color);
    EXPECT_TRUE(hud->fpsCounter->activeSelf());
    EXPECT_TRUE(hud->reviveScreen->activeSelf());  // the start step's
    EXPECT_FALSE(hud->activeScreens.has_value());

    fx.step();  // the start step
    EXPECT_FALSE(hud->reviveScreen->activeSelf());
    EXPECT_FALSE(hud->sniperScope->activeSelf());
    EXPECT_FALSE(hud->interactableText->enabled());
    EXPECT_EQ(hud->interactableText->text, "");
    // The label is two spaces, the name, one space and the fixed word. With no name, the three
    // spaces come together.
    EXPECT_EQ(hud->serverNameText->text, "   服务器");  // in no room
    EXPECT_EQ(hud->mapNameText->text, " ");
    EXPECT_FALSE(hud->creativeModeScreens->activeSelf());
    EXPECT_FALSE(hud->deathCam->activeSelf());
    ASSERT_TRUE(hud->activeScreens.has_value());
    EXPECT_TRUE(hud->activeScreens->empty());

    // Without the setting the counter hides.
    GameSettings::displayFps = false;
    // A new HUD is made because the creation step applies the setting, and it is checked without a
    // step in between.
    PlayerCanvas* next = test::makeHud(fx.device());
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->fpsCounter->activeSelf());
}

// The room's name as plain text between the label's fixed parts; creative screens in an
// offline world with the creative option, or online in a room with the creative flag.
TEST(PlayerCanvasLifecycle, TheStartStepLabelsTheServerAndShowsCreativeScreensByTheirOption) {
    // One world and room setup with the label and creative state it should lead to. In the markup
    // row, each "<" gets a zero-width space after it, so the tags show as text, and the line break
    // is removed.
    struct Case {
        const char* why;
        bool offline;
        bool creativeWorld;
        bool creativeRoom;  // the room's flag, as the in-room controller read it
        std::string room;
        std::string label;
        bool creative;
    };
    // The name is longer than the label allows: only its first 100 of 130 characters are shown.
    const std::string longName(130, 'x');
    const Case cases[] = {
        {"plain", true, false, false, "Camp North", "  Camp North 服务器", false},
        {"creative offline", true, true, false, "Camp", "  Camp 服务器", true},
        {"markup and breaks", true, true, false, "<b>Camp</b>\nNorth",
         "  <\u200bb>Camp<\u200b/b>North 服务器", true},
        {"long", true, false, false, longName, "  " + std::string(100, 'x') + " 服务器", false},
        // Offline only the world's option counts, whatever the offline room carries.
        {"room flag offline", true, false, true, "Camp", "  Camp 服务器", false},
        // Online the world this device last selected is not the room's: only the flag counts.
        {"online", false, true, false, "Room", "   服务器", false},
        {"creative room", false, false, true, "Room", "   服务器", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets a new device, so the room, the save and the creative flag of one row do
        // not reach the next.
        test::DeviceFixture fx;
        test::makeHud(fx.device());  // the types and assets
        auto& client = fx.device().subsystem<plat::net::Client>();
        if (c.offline) {
            client.setOfflineMode(true);
            // A room is made only in offline mode, which has to be switched on first. The online
            // rows stay in no room, so their name "Room" is not used.
            ASSERT_TRUE(client.createRoom(c.room, plat::net::RoomOptions{}));
        }
        // Both options are set before the HUD under test is made, as its first steps read them.
        SaveData::current->serverData->creativeMode = c.creativeWorld;
        ServerManager::creative = c.creativeRoom;
        PlayerCanvas* hud = test::makeHud(fx.device());
        ASSERT_NE(hud, nullptr);
        fx.step();
        // Online here is in no room: the label has no name.
        EXPECT_EQ(hud->serverNameText->text, c.label);
        // Offline the result follows creativeWorld, online creativeRoom. The rows "room flag
        // offline" and "online" each set only the option that must be ignored, and both expect
        // false.
        EXPECT_EQ(hud->creativeModeScreens->activeSelf(), c.creative);
    }
}

}  // namespace
