// The status effects on the local player's body (single-player, where every call runs
// locally): each effect's start, drain, speed change, end and message, the timers, what
// consuming and infection start or cure, the save and restore through the profile, and
// death clearing everything.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/items/Item.h"
#include "game/items/ItemsManager.h"
#include "game/player/EffectManager.h"
#include "game/save/PlayerProfile.h"
#include "tests/game/player/PlayerController_scene.h"
#include "tests/support/harness.h"

namespace {

// The authored base speeds of the body's movement.
constexpr float kMove = 3.5f;
constexpr float kSprint = 5.5f;

// Fixture with one spawned body in an offline session. The tests switch effects through
// EffectManager and read the results in three places: the body's vitals, the movement's speeds and
// the HUD's panels and notices. Timers and drains advance only when a test steps the device, so
// each test decides exactly how much time passes.
class EffectsTest : public ::testing::Test {
  protected:
    EffectsTest() {
        body_test::prepare(fx.device());
        client().setOfflineMode(true);
        EXPECT_TRUE(fx.engine().loadScene("BodyMap"));
        player = body_test::spawnBody(client(), {0, 0.05f, 0});
        // The first frame has to run before the losses are zeroed and the components fetched, so
        // the tests begin from a started body.
        fx.step();  // start
        // Only the effects move the vitals in these tests.
        player->hungerLoss = 0.0f;
        player->thirstLoss = 0.0f;
        effects = player->getComponent<EffectManager>();
        movement = player->getComponentInChildren<FirstPersonController>();
    }
    plat::net::Client& client() { return fx.device().subsystem<plat::net::Client>(); }
    PlayerCanvas& hud() { return *PlayerCanvas::instance.get(); }
    // The text stays after a notice has been shown, so it tells which message came last but not
    // whether a new one appeared; noticesShown covers that.
    std::string lastNotice() { return PlayerNotifications::instance.get()->notificationText->text; }
    // Counts the "Show" plays in the notification animator's journal. It is a running total, so
    // tests take it before and after and compare the difference.
    size_t noticesShown() {
        size_t n = 0;
        for (auto& r : PlayerNotifications::instance.get()->notificationAnim->journal().entries()) {
            if (r.kind == plat::media::AnimatorRecord::Kind::Play && r.name == "Show") ++n;
        }
        return n;
    }
    // True only when both the small and the detailed panel of the kind are active. A kind without
    // a record gives false, the same as one that is switched off.
    bool panelShown(EffectType kind) {
        for (auto& e : hud().allEffects) {
            if (e.type == kind) return e.panel->activeSelf() && e.detailedPanel->activeSelf();
        }
        return false;
    }
    // Whole seconds in quarter-second frames, which add up exactly.
    void seconds(int s) { fx.steps(s * 4, 0.25f); }

    test::DeviceFixture fx;
    // Plain pointers to the spawned body and its components, which live in the scene that fx runs;
    // the fixture does not delete them.
    PlayerController* player = nullptr;
    EffectManager* effects = nullptr;
    FirstPersonController* movement = nullptr;
};

TEST_F(EffectsTest, TheBodyCarriesTheEffectsWithTheirTexts) {
    ASSERT_NE(player, nullptr);
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->nauseaMessage, "You've got nausea!");
    EXPECT_EQ(effects->virusMessage, "You got infected!");
    EXPECT_FLOAT_EQ(movement->MoveSpeed, kMove);
    EXPECT_FLOAT_EQ(movement->SprintSpeed, kSprint);
}

TEST_F(EffectsTest, FeverStartsAtInfection20SlowsAtOnceAndEndsAt50WithTheVirus) {
    ASSERT_NE(effects, nullptr);
    // A frame at 21 leaves the fever off, while one at 20 starts it. The second frame is only 0.01
    // s long, so infection has hardly any time to move away from 20.
    player->SetInfection(21.0f);
    fx.step();
    EXPECT_FALSE(effects->hasFever);
    effects->SetEffect(EffectType::virus, true);
    player->SetInfection(20.0f);
    fx.step(0.01f);
    EXPECT_TRUE(effects->hasFever);
    EXPECT_TRUE(panelShown(EffectType::fever));
    EXPECT_FLOAT_EQ(movement->MoveSpeed, 2.0f);  // 1.5, clamped
    // The fever takes 2.0 from both speeds. Walking would drop to 3.5 - 2.0 = 1.5 and is held at
    // 2.0; sprinting lands on 3.5, above the clamp.
    EXPECT_FLOAT_EQ(movement->SprintSpeed, kSprint - 2.0f);

    // Fever pushes infection up by 0.5 a second (the virus takes nothing from it).
    effects->tickTimer = 0.0f;
    seconds(10);
    EXPECT_NEAR(player->infection, 25.0f, 1e-3f);
    // 59 ticks so far: 20 + 59 x 0.5 = 49.5, one tick short of the end. The next tick reaches 50
    // and ends fever and virus on that same frame.
    seconds(49);
    EXPECT_TRUE(effects->hasFever);
    EXPECT_NEAR(player->infection, 49.5f, 1e-3f);
    seconds(1);
    EXPECT_NEAR(player->infection, 50.0f, 1e-3f);
    EXPECT_FALSE(effects->hasFever);
    EXPECT_FALSE(effects->hasVirus);
    EXPECT_FALSE(panelShown(EffectType::fever));
    EXPECT_FALSE(panelShown(EffectType::virus));
    EXPECT_FLOAT_EQ(movement->MoveSpeed, kMove);
    EXPECT_FLOAT_EQ(movement->SprintSpeed, kSprint);
    EXPECT_TRUE(effects->timers.empty());
}

TEST_F(EffectsTest, EachDrainTakesItsShareOncePerSecond) {
    ASSERT_NE(effects, nullptr);
    struct Case {
        std::vector<EffectType> on;
        // Amounts for one second. Effects that run together add up: virus and nausea take 0.2 +
        // 0.3 = 0.5 hunger, so four seconds bring 80 down to 78.
        float hungerLost, thirstLost, infectionGained;
    };
    const Case cases[] = {
        {{EffectType::nausea}, 0.3f, 0.0f, 0.0f},
        {{EffectType::virus}, 0.2f, 0.2f, 0.0f},
        {{EffectType::virus, EffectType::nausea}, 0.5f, 0.2f, 0.0f},
        {{EffectType::fever}, 0.0f, 0.1f, 0.5f},
        {{EffectType::speed_boost}, 0.0f, 0.0f, 0.0f},
        {{EffectType::broken_bone}, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Effects from the previous row would go on draining and blur this row's sums, so each row
        // starts with none and with a fresh tick timer.
        effects->ClearAllEffects();
        player->SetHunger(80.0f);
        player->SetThirst(80.0f);
        // 30 lies between the fever's start at 20 and its end at 50. Four seconds of fever reach
        // only 32, so the level ends nothing during a row.
        player->SetInfection(30.0f);
        effects->tickTimer = 0.0f;
        for (EffectType kind : c.on)
            effects->SetEffect(kind, true);
        seconds(4);
        // Names the failing row by its first kind's number and how many kinds are on, such as
        // "5+2" for virus with nausea.
        std::string what =
            std::to_string(static_cast<int>(c.on[0])) + "+" + std::to_string(c.on.size());
        EXPECT_NEAR(player->hunger, 80.0f - 4 * c.hungerLost, 1e-3f) << what;
        EXPECT_NEAR(player->thirst, 80.0f - 4 * c.thirstLost, 1e-3f) << what;
        EXPECT_NEAR(player->infection, 30.0f + 4 * c.infectionGained, 1e-3f) << what;
    }
}

TEST_F(EffectsTest, ALongFrameAppliesOneStepAndCarriesTheRemainder) {
    ASSERT_NE(effects, nullptr);
    player->SetHunger(50.0f);
    effects->SetEffect(EffectType::nausea, true);
    effects->tickTimer = 0.0f;
    // One tick takes 0.3 and leaves 0.5 s on the timer. The next half second completes a full
    // second, so the second tick comes then and not a whole second later.
    fx.step(1.5f);
    EXPECT_NEAR(player->hunger, 49.7f, 1e-4f);
    EXPECT_NEAR(effects->tickTimer, 0.5f, 1e-5f);
    fx.step(0.5f);
    EXPECT_NEAR(player->hunger, 49.4f, 1e-4f);
    // With no draining effect the tick timer stands still.
    effects->SetEffect(EffectType::nausea, false);
    // If the timer still ran, the 0.7 s frame below would change this value.
    float before = effects->tickTimer;
    fx.step(0.7f);
    EXPECT_FLOAT_EQ(effects->tickTimer, before);
}

TEST_F(EffectsTest, TimedEffectsEndOnTheirOwnTimeAndARestartRunsTheFullDuration) {
    ASSERT_NE(effects, nullptr);
    // The authored records: speed boost 60 s, broken bone 180 s.
    effects->SetEffect(EffectType::speed_boost, true);
    EXPECT_FLOAT_EQ(movement->MoveSpeed, kMove + 1.5f);
    EXPECT_FLOAT_EQ(movement->SprintSpeed, kSprint + 1.5f);
    seconds(30);
    effects->SetEffect(EffectType::broken_bone, true);
    // Both modifiers count at once: 3.5 + 1.5 - 2.0 = 3.0. The broken bone also forbids sprinting,
    // whatever the sprint speed is.
    EXPECT_FLOAT_EQ(movement->MoveSpeed, kMove - 0.5f);
    EXPECT_FALSE(movement->canSprint);
    ASSERT_EQ(effects->timers.size(), 2u);
    // 59 s into the boost, one second before its end.
    seconds(29);
    EXPECT_TRUE(panelShown(EffectType::speed_boost));
    seconds(1);
    // The earlier one expired, the other runs on.
    EXPECT_FALSE(panelShown(EffectType::speed_boost));
    EXPECT_FLOAT_EQ(movement->MoveSpeed, 2.0f);  // 1.5, clamped
    ASSERT_EQ(effects->timers.size(), 1u);
    EXPECT_EQ(effects->timers[0].effect.type, EffectType::broken_bone);
    // Breaking it again restarts its full 180 s.
    seconds(100);
    // 130 of the bone's 180 s are gone by now. Without a restart it would end in 50 s, so its
    // panel still showing after 179 s proves the full duration began again, on the one existing
    // timer.
    effects->BreakBone();
    ASSERT_EQ(effects->timers.size(), 1u);
    seconds(179);
    EXPECT_TRUE(panelShown(EffectType::broken_bone));
    EXPECT_FALSE(movement->canSprint);
    seconds(1);
    EXPECT_FALSE(panelShown(EffectType::broken_bone));
    EXPECT_TRUE(movement->canSprint);
    // The speed returns to 3.5 although it was held at 2.0 before, so the clamp must not become
    // the value that later changes build on.
    EXPECT_FLOAT_EQ(movement->MoveSpeed, kMove);
    EXPECT_FLOAT_EQ(movement->SprintSpeed, kSprint);
    EXPECT_TRUE(effects->timers.empty());
    // Two timers running out on the same frame both end on it.
    effects->BreakBone();
    seconds(120);
    // The bone has 180 - 120 = 60 s left, exactly the boost's length, so both timers have to leave
    // the list in one frame.
    effects->SetEffect(EffectType::speed_boost, true);
    seconds(60);
    EXPECT_FALSE(panelShown(EffectType::broken_bone));
    EXPECT_FALSE(panelShown(EffectType::speed_boost));
    EXPECT_TRUE(effects->timers.empty());
}

TEST_F(EffectsTest, NauseaAndVirusNotifyEveryTimeTheyAreSwitchedOn) {
    ASSERT_NE(effects, nullptr);
    size_t before = noticesShown();
    effects->SetEffect(EffectType::nausea, true);
    EXPECT_EQ(lastNotice(), "You've got nausea!");
    effects->SetEffect(EffectType::virus, true);
    EXPECT_EQ(lastNotice(), "You got infected!");
    // The virus is already on, yet this shows a notice too, which makes three in all.
    effects->SetEffect(EffectType::virus, true);
    EXPECT_EQ(noticesShown(), before + 3);
    // Switching off and the silent kinds show nothing.
    effects->SetEffect(EffectType::virus, false);
    effects->SetEffect(EffectType::fever, true);
    effects->SetEffect(EffectType::speed_boost, true);
    effects->SetEffect(EffectType::broken_bone, true);
    EXPECT_EQ(noticesShown(), before + 3);
    // The fever's modifier stays single when switched on twice.
    effects->SetEffect(EffectType::fever, true);
    // One switch-off must undo both switch-ons. A second modifier left behind would give 3.5 - 2.0
    // = 1.5, clamped to 2.0, instead of the base speed.
    effects->SetEffect(EffectType::fever, false);
    effects->SetEffect(EffectType::broken_bone, false);
    effects->SetEffect(EffectType::speed_boost, false);
    EXPECT_FLOAT_EQ(movement->MoveSpeed, kMove);
}

TEST_F(EffectsTest, AKindWithoutARecordSwitchesNothing) {
    ASSERT_NE(effects, nullptr);
    // With its record gone from the HUD's list, the fever must change neither its flag nor the
    // speed. The value 12 below likewise has no record.
    std::erase_if(hud().allEffects,
                  [](const PlayerCanvas::effect& e) { return e.type == EffectType::fever; });
    effects->SetEffect(EffectType::fever, true);
    effects->SetEffect(static_cast<EffectType>(12), true);
    EXPECT_FALSE(effects->hasFever);
    EXPECT_FALSE(panelShown(EffectType::hunger));  // no fallback to the first record
    EXPECT_FLOAT_EQ(movement->MoveSpeed, kMove);
}

// Builds food with a given nausea chance in percent: 0 never causes it, 100 does at once.
std::shared_ptr<ConsumableItem> food(int nauseaChance) {
    auto item = std::make_shared<ConsumableItem>();
    item->food = 20;
    item->nauseaChance = nauseaChance;
    return item;
}

TEST_F(EffectsTest, ConsumingRollsNauseaForFoodCuresWithMedicineAndStartsItsEffect) {
    ASSERT_NE(effects, nullptr);
    auto* items = player->getComponent<ItemsManager>();
    ASSERT_NE(items, nullptr);
    // Through the held items' consumed event, as finishing an item raises it.
    for (int i = 0; i < 20; ++i)
        items->OnConsumed.invoke(food(0).get());
    EXPECT_FALSE(effects->hasNausea);
    // The temporary shared_ptr lives until the end of this statement, so the raw pointer is valid
    // for the whole invoke but must not be kept by a listener.
    items->OnConsumed.invoke(food(100).get());
    EXPECT_TRUE(effects->hasNausea);

    // No food is set here, so the item cures instead of rolling for nausea.
    MedicineItem pills;
    pills.cures = true;
    pills.effectCured = EffectType::nausea;
    items->OnConsumed.invoke(&pills);
    EXPECT_FALSE(effects->hasNausea);

    // A medicine with food rolls for nausea instead of curing.
    effects->SetEffect(EffectType::fever, true);
    MedicineItem stew;
    stew.food = 10;
    stew.cures = true;
    stew.effectCured = EffectType::fever;
    items->OnConsumed.invoke(&stew);
    EXPECT_TRUE(effects->hasFever);
    // The same cure as the stew but without food, and now the fever ends and gives back the
    // walking speed.
    MedicineItem painkillers;
    painkillers.cures = true;
    painkillers.effectCured = EffectType::fever;
    items->OnConsumed.invoke(&painkillers);
    EXPECT_FALSE(effects->hasFever);
    EXPECT_FLOAT_EQ(movement->MoveSpeed, kMove);

    // A consumable that carries an effect starts it when consumed; no roll or cure is set up here.
    ConsumableItem soda;
    soda.hasEffect = true;
    soda.effect = EffectType::speed_boost;
    items->OnConsumed.invoke(&soda);
    EXPECT_TRUE(panelShown(EffectType::speed_boost));
    EXPECT_FLOAT_EQ(movement->MoveSpeed, kMove + 1.5f);
}

TEST_F(EffectsTest, InfectionHitsStartTheVirusByItsChance) {
    ASSERT_NE(effects, nullptr);
    effects->virusChance = 0.0f;
    for (int i = 0; i < 20; ++i)
        player->GetInfected(1);
    EXPECT_FALSE(effects->hasVirus);
    effects->virusChance = 100.0f;
    // No frame runs between the hit and the check, so the virus has to start inside GetInfected
    // itself.
    player->GetInfected(1);
    EXPECT_TRUE(effects->hasVirus);
    EXPECT_EQ(lastNotice(), "You got infected!");
}

TEST_F(EffectsTest, AFallFromTheBoneBreakHeightBreaksABone) {
    ASSERT_NE(movement, nullptr);
    // Raises the movement's event directly instead of simulating a fall, so this covers the link
    // from the event to the effect and not the height rule.
    movement->OnBrokenBone();
    EXPECT_TRUE(panelShown(EffectType::broken_bone));
    EXPECT_FALSE(movement->canSprint);
}

TEST_F(EffectsTest, SavingKeepsNauseaFeverAndVirusAndRestoringShowsThem) {
    ASSERT_NE(effects, nullptr);
    effects->SetEffect(EffectType::virus, true);
    effects->SetEffect(EffectType::speed_boost, true);
    effects->SetEffect(EffectType::broken_bone, true);
    effects->SetEffect(EffectType::nausea, true);
    effects->SaveData();
    ASSERT_NE(PlayerProfile::current->effects, nullptr);
    // The kinds are stored in number order, not in the order they were switched on: virus came
    // first, yet nausea's 3 stands before its 5. The timed boost and broken bone are left out.
    EXPECT_EQ(*PlayerProfile::current->effects, (plat::IntArray{3, 5}));
    effects->SetEffect(EffectType::fever, true);
    EXPECT_EQ(effects->SerializeData(), (plat::IntArray{3, 4, 5}));

    // Restoring on a fresh state: the vital kinds (a new profile holds [0]) and unknown kinds
    // are skipped, the rest switched on in order with their notices.
    effects->ClearAllEffects();
    size_t before = noticesShown();
    effects->DeserializeData(
        std::make_shared<plat::IntArray>(plat::IntArray{0, 1, 2, 9, -1, 3, 5}));
    EXPECT_TRUE(panelShown(EffectType::nausea));
    EXPECT_TRUE(panelShown(EffectType::virus));
    EXPECT_FALSE(panelShown(EffectType::hunger));
    EXPECT_FALSE(panelShown(EffectType::thirst));
    EXPECT_FALSE(panelShown(EffectType::infection));
    // Only 3 and 5 of the seven entries switch something on, so two notices appear, and the virus,
    // restored last, leaves its text.
    EXPECT_EQ(noticesShown(), before + 2);
    EXPECT_EQ(lastNotice(), "You got infected!");
    EXPECT_TRUE(fx.device().log().contains("saved effect kind 9 ignored"));
    effects->DeserializeData(nullptr);  // a profile without the array changes nothing
    EXPECT_EQ(effects->SerializeData(), (plat::IntArray{3, 5}));
}

TEST_F(EffectsTest, DeathSwitchesEveryEffectOffAndTheSpeedsReturn) {
    ASSERT_NE(effects, nullptr);
    for (EffectType kind : {EffectType::nausea, EffectType::fever, EffectType::virus,
                            EffectType::broken_bone, EffectType::speed_boost})
        effects->SetEffect(kind, true);
    // No frame is stepped after this, so clearing must happen within the health change. With all
    // five on, walking would be 3.5 + 1.5 - 2.0 - 2.0 = 1.0 before the clamp, and it must come
    // back to exactly 3.5.
    player->setHealth(0);
    EXPECT_FALSE(effects->hasNausea);
    EXPECT_FALSE(effects->hasFever);
    EXPECT_FALSE(effects->hasVirus);
    EXPECT_TRUE(effects->timers.empty());
    for (const auto& e : hud().allEffects)
        EXPECT_FALSE(e.panel->activeSelf()) << static_cast<int>(e.type);
    EXPECT_FLOAT_EQ(movement->MoveSpeed, kMove);
    EXPECT_FLOAT_EQ(movement->SprintSpeed, kSprint);
    EXPECT_TRUE(movement->canSprint);
}

}  // namespace
