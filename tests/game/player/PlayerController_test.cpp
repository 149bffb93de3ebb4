// The player body on one device (single-player, where every call runs locally): damage and
// armour, the vitals' clamps, icons and notices, the survival ticks and starvation, the death
// sequence in its fixed order, footsteps, saving, and the creation checks.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/player/MobileInput.h"
#include "game/save/PlayerProfile.h"
#include "game/ui/GameSettings.h"
#include "platform/core/log.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/camera.h"
#include "tests/game/player/PlayerController_scene.h"
#include "tests/support/harness.h"

// The handler names are the strings the calls are sent under, so a renamed call has to be renamed
// here too or the recorder stops noting it. Each method's parameters mirror the arguments of its
// call, followed by the RpcInfo from which the sender is taken.
PLAT_COMPONENT(BodyCallRecorder) {
    plat::net::rpcHandlers(type)
        .on("takeDamageRpc", &BodyCallRecorder::damage)
        .on("GetInfectedRpc", &BodyCallRecorder::infect)
        .on("DieRpc", &BodyCallRecorder::die)
        .on("SpawnRpc", &BodyCallRecorder::spawn)
        .on("setWalkingState", &BodyCallRecorder::walk);
}

namespace {

using body_test::kSpawn;

// Builds a new device for each test. The constructor's order matters: prepare registers "BodyMap"
// and the hook that adds the recorder, so it has to run before loadScene, and offline mode is on
// before a body is spawned.
class PlayerBodyTest : public ::testing::Test {
  protected:
    // TEST_F constructs the fixture without arguments, so the parts need a default here, and a map
    // with something left out needs a derived fixture that passes its own MapParts.
    explicit PlayerBodyTest(body_test::MapParts parts = {}) {
        body_test::prepare(fx.device(), parts);
        client().setOfflineMode(true);
        EXPECT_TRUE(fx.engine().loadScene("BodyMap"));
    }
    plat::net::Client& client() { return fx.device().subsystem<plat::net::Client>(); }
    // The ground's top lies at height 0 (centre -0.5, thickness 1), so the body starts 0.05 above
    // it. The step runs its start code, which means one frame has already passed when a test gets
    // the pointer. Tests check it for null before use.
    PlayerController* spawn() {
        PlayerController* p = body_test::spawnBody(client(), {0, 0.05f, 0});
        fx.step();  // start
        return p;
    }
    PlayerCanvas& hud() { return *PlayerCanvas::instance.get(); }
    PlayerNotifications& notes() { return *PlayerNotifications::instance.get(); }
    // Counts plays of "Show" in the notice animator's journal. The count is cumulative, so tests
    // compare it with an earlier reading.
    size_t noticesShown() {
        size_t n = 0;
        for (auto& r : notes().notificationAnim->journal().entries()) {
            if (r.kind == plat::media::AnimatorRecord::Kind::Play && r.name == "Show") ++n;
        }
        return n;
    }
    // Reports the first HUD entry of this kind. A kind with no entry also gives false, so a hidden
    // icon is proven only together with a check that it can be shown.
    bool iconShown(EffectType kind) {
        for (auto& e : hud().allEffects) {
            if (e.type == kind) return e.panel->activeSelf();
        }
        return false;
    }
    // Converts seconds to frames at 60 per second. Rounding rather than truncating keeps a product
    // just under a whole number, which floats can produce, from losing a frame: 4.9 s is 294
    // frames.
    void run(float seconds) {
        int frames = static_cast<int>(std::lround(seconds * 60.0f));
        fx.steps(frames);
    }

    test::DeviceFixture fx;
};

TEST_F(PlayerBodyTest, ArmourReducesDamageInSinglePrecisionAndCancelsItFrom200On) {
    PlayerController* p = spawn();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->alive);
    struct Case {
        int armor;
        int amount;
        bool ignoreArmor;
        int loss;
    };
    const Case cases[] = {
        {0, 25, false, 25},    {100, 40, false, 20}, {60, 25, false, 17},  // 17.5 truncated
        {200, 90, false, 0},   {260, 90, false, 0},  {100, 40, true, 40},
        {160, 255, false, 51}, {-50, 40, false, 50},
    };
    // The loss is (100 - armor / 2) x amount x 0.01, truncated and not below 0. Armour 60 turns 25
    // into 70 x 25 x 0.01 = 17.5, so 17, and armour -50 raises 40 to 50. For 160 and 255 the float
    // product rounds to exactly 51; the same float 0.01 multiplied at double precision gives
    // 50.999999, which would truncate to 50.
    for (const Case& c : cases) {
        p->setHealth(100);
        p->SetArmor(c.armor);
        p->takeDamageRpc(static_cast<uint8_t>(c.amount), c.ignoreArmor);
        EXPECT_EQ(p->health, 100 - c.loss) << c.armor << " / " << c.amount;
    }
    // Through takeDamage this copy takes at most 254: (100 - 80) x 254 x 0.01 = 50.8.
    p->setHealth(100);
    // Armour 160 makes the cap visible: an uncapped 255 would cost 51 and leave 49, while 254
    // costs 50 and leaves 50.
    p->SetArmor(160);
    p->takeDamage(255, false);
    EXPECT_EQ(p->health, 50);
    EXPECT_EQ(hud().armorPercentage->text, "160");
    // The hit flashes the overlay and shakes the camera.
    EXPECT_FLOAT_EQ(hud().bloodOverlay->color.a, 1.0f);
    auto* cameraAnim =
        p->gameObject().findChild("FirstPersonCamera")->getComponent<plat::media::Animator>();
    EXPECT_EQ(cameraAnim->currentState(), "TakeDamage");
}

TEST_F(PlayerBodyTest, ADeadOrUnspawnedBodyIgnoresDamage) {
    PlayerController* p = spawn();
    ASSERT_NE(p, nullptr);
    // Set directly, because bringing health to 0 would run the whole death sequence and reset the
    // vitals that are checked below.
    p->alive = false;
    p->takeDamage(50, true);
    p->GetInfected(30);
    EXPECT_EQ(p->health, 100);
    EXPECT_FLOAT_EQ(p->infection, 100.0f);
    EXPECT_FLOAT_EQ(hud().bloodOverlay->color.a, 0.0f);
}

TEST_F(PlayerBodyTest, VitalsClampShowTheirIconAtZeroAndDriveTheBloodTarget) {
    PlayerController* p = spawn();
    ASSERT_NE(p, nullptr);
    // Each row ties a setter to the field it writes, the icon it toggles and the label it fills,
    // so one loop puts all three vitals through the same checks.
    struct Vital {
        void (PlayerController::*set)(float);
        float PlayerController::*value;
        EffectType kind;
        plat::Ref<plat::ui::Text> PlayerCanvas::*text;
    };
    const Vital vitals[] = {
        {&PlayerController::SetHunger, &PlayerController::hunger, EffectType::hunger,
         &PlayerCanvas::hungerPercentage},
        {&PlayerController::SetThirst, &PlayerController::thirst, EffectType::thirst,
         &PlayerCanvas::thirstPercentage},
        {&PlayerController::SetInfection, &PlayerController::infection, EffectType::infection,
         &PlayerCanvas::infectionPercentage},
    };
    // Going to 0 first and then to 100 shows the icon both appearing and disappearing. 42.9 then
    // checks that the label truncates while the field keeps its fraction, and it leaves a known
    // value for the NaN call, which a clamp made of comparisons could let through, since comparing
    // with NaN is false.
    for (const Vital& v : vitals) {
        (p->*v.set)(-5.0f);
        EXPECT_FLOAT_EQ(p->*v.value, 0.0f);
        EXPECT_TRUE(iconShown(v.kind));
        EXPECT_EQ((hud().*v.text)->text, "0");
        (p->*v.set)(150.0f);
        EXPECT_FLOAT_EQ(p->*v.value, 100.0f);
        EXPECT_FALSE(iconShown(v.kind));
        (p->*v.set)(42.9f);
        EXPECT_FLOAT_EQ(p->*v.value, 42.9f);
        EXPECT_EQ((hud().*v.text)->text, "42");
        (p->*v.set)(NAN);  // refused
        EXPECT_FLOAT_EQ(p->*v.value, 42.9f);
    }
    p->setHealth(150);
    EXPECT_EQ(p->health, 100);
    EXPECT_EQ(hud().healthPercentage->text, "100");
    struct Blood {
        int health;
        float target;
    };
    // 31 and 30 sit on either side of the threshold: the target is still 0 at 31, 0.05 at 30, and
    // has reached 1 by 10.
    for (const Blood& b : {Blood{80, 0.0f}, Blood{31, 0.0f}, Blood{30, 0.05f}, Blood{10, 1.0f}}) {
        p->setHealth(b.health);
        EXPECT_NEAR(hud().targetBloodAlpha, b.target, 1e-6f) << b.health;
    }
}

TEST_F(PlayerBodyTest, TheStarvingAndDehydratedNoticesShowOncePerCrossingOf15) {
    PlayerController* p = spawn();
    ASSERT_NE(p, nullptr);
    size_t before = noticesShown();
    // The notice belongs to the step from above 15 to 15 or below, so 16 to 15 shows it and 14 and
    // 13 do not.
    p->SetHunger(16);
    p->SetHunger(15);
    EXPECT_EQ(notes().notificationText->text, "You are starving!");
    p->SetHunger(14);
    p->SetHunger(13);
    EXPECT_EQ(noticesShown(), before + 1);
    // Thirst is armed separately from hunger, and a jump from far above straight to 10 counts as a
    // crossing as well.
    p->SetThirst(10);
    EXPECT_EQ(notes().notificationText->text, "You are dehydrated!");
    p->SetThirst(9);
    EXPECT_EQ(noticesShown(), before + 2);
    p->SetHunger(20);  // rising above 15 arms it again
    p->SetHunger(12);
    EXPECT_EQ(noticesShown(), before + 3);
    EXPECT_EQ(notes().notificationText->text, "You are starving!");
}

TEST_F(PlayerBodyTest, HungerAndThirstTickOnceASecondFromTheirPerMinuteRates) {
    PlayerController* p = spawn();
    ASSERT_NE(p, nullptr);
    // Authored per minute (1.6 and 2): per second from creation on.
    EXPECT_FLOAT_EQ(p->hungerLoss, 1.6f / 60.0f);
    EXPECT_FLOAT_EQ(p->thirstLoss, 2.0f / 60.0f);
    float hunger = p->hunger, thirst = p->thirst;
    run(10.0f);
    // Ten seconds cost about 10 x 0.0267 = 0.267 hunger. The window may catch one tick more or
    // fewer depending on where it starts, so 9 to 11 ticks pass and 8 or 12 fail.
    EXPECT_NEAR(hunger - p->hunger, 10 * p->hungerLoss, 1.5f * p->hungerLoss);
    EXPECT_NEAR(thirst - p->thirst, 10 * p->thirstLoss, 1.5f * p->thirstLoss);
    EXPECT_FLOAT_EQ(p->infection, 100.0f);  // no decay of its own
    EXPECT_EQ(p->health, 100);
}

TEST_F(PlayerBodyTest, AnEmptyVitalCostsTenHealthEachIntervalAndItsClockKeepsItsPlace) {
    PlayerController* p = spawn();
    ASSERT_NE(p, nullptr);
    p->healthLossInterval = 5.0f;
    // If armour counted, 150 would cut a loss of 10 to 2.5, so the 90 expected below shows that it
    // is bypassed.
    p->SetArmor(150);  // ignored by starvation
    p->SetThirst(0);
    // The checks stand 0.1 s before and after the 5 s mark, which leaves room for a few frames of
    // drift.
    run(4.9f);
    EXPECT_EQ(p->health, 100);
    run(0.2f);
    EXPECT_EQ(p->health, 90);
    // The clock goes from 5.1 s to 15.1 s and passes 10 and 15, which costs two more losses of 10.
    run(10.0f);
    EXPECT_EQ(p->health, 70);
    run(2.0f);  // the clock now stands at 2.1 s
    p->SetThirst(50);
    // With no vital empty the clock must stand still: had it kept running from 2.1 s, a loss would
    // have come after 2.9 s of this stretch.
    run(6.0f);
    EXPECT_EQ(p->health, 70);
    p->SetHunger(0);  // any empty vital; the clock resumes from 2.1 s
    // From 2.1 s this reaches 4.8 s, still short of 5. The next 0.3 s reaches 5.1 s and costs 10;
    // a clock restarted at 0 would stand at only 3.0 s and cost nothing.
    run(2.7f);
    EXPECT_EQ(p->health, 70);
    run(0.3f);
    EXPECT_EQ(p->health, 60);
}

TEST_F(PlayerBodyTest, DeathRunsItsStepsInOrderAndLeavesTheBodyReadyAtASpawnPoint) {
    PlayerController* p = spawn();
    ASSERT_NE(p, nullptr);
    // Position, pose, head bone and hunger are all moved off their resting values first, so that
    // each reset made by the death sequence can be seen.
    p->SetPosition({5, 0.05f, -3});
    auto* poses = p->getComponent<PoseManager>();
    poses->SetPose(PlayerPose::crouch);
    plat::GameObject* head = p->gameObject().findChild("Model/Armature/Hips/Spine/Chest/Neck/Head");
    glm::vec3 headRest = head->transform().localPosition();
    head->transform().setLocalPosition({1, 1, 1});
    p->SetHunger(40);

    // A snapshot taken inside OnDeath. By the time setHealth returns, the reset has overwritten
    // the health and the position, so the dying state can be observed only from a handler.
    struct Seen {
        int health;
        bool alive;
        glm::vec3 camera;
        bool deathCamShown, startShown;
        PlayerPose pose;
        glm::vec3 head;
        glm::vec3 body;
    };
    std::vector<Seen> seen;
    plat::GameObject* recorder = fx.engine().createObject("DeathRecorder");
    p->OnDeath.subscribe(recorder, [&] {
        seen.push_back({p->health, p->alive, hud().deathCam->transform().position(),
                        hud().deathCam->activeSelf(), hud().startScreen->activeSelf(),
                        poses->currentPose, head->transform().localPosition(),
                        p->transform().position()});
    });
    // Hidden beforehand, so a start screen visible at the event could only have been opened by the
    // death sequence.
    hud().hideStartScreen();
    // The negative value is clamped to 0 and the whole sequence runs inside this call, which is
    // why the results are checked without stepping a frame.
    p->setHealth(-5);

    ASSERT_EQ(seen.size(), 1u);
    // The handlers of the fixed order (death screen, stand up, bone reset) ran before ours,
    // after the death camera was placed, while the body still held its dying state.
    EXPECT_EQ(seen[0].health, 0);
    EXPECT_FALSE(seen[0].alive);
    // Measured from the body's position at the event, (5, 0.05, -3), which puts the camera at (9,
    // 6.05, -3). The body's position after the call is already the spawn point.
    EXPECT_LT(glm::distance(seen[0].camera, seen[0].body + glm::vec3(4, 6, 0)), 1e-4f);
    EXPECT_TRUE(seen[0].deathCamShown);
    EXPECT_FALSE(seen[0].startShown);  // single-player: the revive screen instead
    EXPECT_TRUE(hud().reviveScreen->activeSelf());
    EXPECT_EQ(seen[0].pose, PlayerPose::stand);
    EXPECT_LT(glm::distance(seen[0].head, headRest), 1e-5f);

    // Then the reset: full vitals, not alive, at the spawn point.
    EXPECT_EQ(p->health, 100);
    EXPECT_FLOAT_EQ(p->hunger, 100.0f);
    EXPECT_FLOAT_EQ(p->thirst, 100.0f);
    EXPECT_FLOAT_EQ(p->infection, 100.0f);
    // Full health does not imply alive: the reset refills health but leaves the flag false until
    // setHealth is called again.
    EXPECT_FALSE(p->alive);
    EXPECT_LT(glm::distance(p->transform().position(), kSpawn), 1e-4f);
    p->takeDamage(30, true);  // dead: ignored
    EXPECT_EQ(p->health, 100);

    // What the data-save event writes now: full vitals and the spawn point.
    p->savePlayerData();
    const PlayerProfile& saved = *PlayerProfile::current;
    EXPECT_EQ(saved.health, 100);
    EXPECT_EQ(saved.hunger, 100);
    EXPECT_EQ(saved.thirst, 100);
    EXPECT_EQ(saved.infection, 100);
    EXPECT_LT(glm::distance(saved.position, kSpawn), 1e-4f);

    // A respawn through the setters makes it alive again.
    p->setHealth(100);
    EXPECT_TRUE(p->alive);
}

TEST_F(PlayerBodyTest, SavingWritesTruncatedVitalsAndThePose) {
    PlayerController* p = spawn();
    ASSERT_NE(p, nullptr);
    p->setHealth(64);
    p->SetHunger(55.9f);
    // Truncation lets a vital that is not yet empty be saved as 0, and 99.99 as 99.
    p->SetThirst(0.4f);
    p->SetInfection(99.99f);
    p->SetPosition({1.5f, 2.0f, -7.25f});
    p->transform().setEulerAngles({0, 135, 0});
    p->SetPosition({NAN, 0, 0});  // refused
    p->savePlayerData();
    const PlayerProfile& saved = *PlayerProfile::current;
    EXPECT_EQ(saved.health, 64);
    EXPECT_EQ(saved.hunger, 55);
    EXPECT_EQ(saved.thirst, 0);
    EXPECT_EQ(saved.infection, 99);
    EXPECT_EQ(saved.position, glm::vec3(1.5f, 2.0f, -7.25f));
    EXPECT_NEAR(saved.rotation.y, 135.0f, 1e-3f);
}

TEST_F(PlayerBodyTest, InfectionRaisesItsEventThenLowersTheVital) {
    PlayerController* p = spawn();
    ASSERT_NE(p, nullptr);
    std::vector<float> atEvent;
    plat::GameObject* listener = fx.engine().createObject("Listener");
    p->OnInfection.subscribe(listener, [&] { atEvent.push_back(p->infection); });
    // The listener sees 100 and then 70, the values before each loss. The second call asks for
    // more than is left, so the vital stops at 0 instead of going to -130.
    p->GetInfected(30);
    p->GetInfected(200);
    EXPECT_EQ(atEvent, (std::vector<float>{100.0f, 70.0f}));
    EXPECT_FLOAT_EQ(p->infection, 0.0f);
    EXPECT_TRUE(iconShown(EffectType::infection));
}

TEST_F(PlayerBodyTest, TheWalkingStateDrivesLegsAndFootstepsAndWaterSilencesThem) {
    PlayerController* p = spawn();
    ASSERT_NE(p, nullptr);
    auto* movement = p->fpsControllerComponent.get();
    auto* animator = p->getComponent<plat::media::Animator>();
    plat::media::AudioSource& feet = *p->feetAudio;
    auto clip = [&] { return feet.clip() ? feet.clip()->name : std::string("none"); };

    MobileInput::SetMoveAxis({0, 1});
    fx.steps(2);
    EXPECT_TRUE(animator->getBool("Walking"));
    EXPECT_FALSE(animator->getBool("Standing"));
    EXPECT_TRUE(feet.isPlaying());
    EXPECT_EQ(clip(), "FootstepsWalk");
    MobileInput::sprintInput = true;
    fx.steps(2);
    EXPECT_TRUE(animator->getBool("Sprinting"));
    EXPECT_FALSE(animator->getBool("Walking"));
    EXPECT_EQ(clip(), "FootstepsRun");
    EXPECT_EQ(p->syncedWalkingState, WalkingState::running);

    // Into the water: the footsteps stop; out again: the same clip plays on.
    FirstPersonController::swimming = true;
    movement->OnBodyUnderwater(true);
    EXPECT_FALSE(feet.isPlaying());
    FirstPersonController::swimming = false;
    movement->OnBodyUnderwater(false);
    EXPECT_TRUE(feet.isPlaying());
    EXPECT_EQ(clip(), "FootstepsRun");

    // Standing still clears the clip as well as stopping the sound, unlike the water above, which
    // leaves the running clip in place to resume.
    MobileInput::SetMoveAxis({0, 0});
    fx.steps(2);
    EXPECT_TRUE(animator->getBool("Standing"));
    EXPECT_FALSE(feet.isPlaying());
    EXPECT_EQ(clip(), "none");

    // A state from outside the three is ignored with a log line.
    p->setWalkingState(7);
    EXPECT_EQ(p->appliedWalkingState, WalkingState::standing);
    EXPECT_TRUE(fx.device().log().contains("walking state 7 ignored"));
}

TEST_F(PlayerBodyTest, TheOwnersCopyKeepsItsCamerasAndLosesItsNameLabel) {
    PlayerController* p = spawn();
    ASSERT_NE(p, nullptr);
    fx.step();
    plat::GameObject& body = p->gameObject();
    EXPECT_EQ(body.findChild("NameLabel"), nullptr);
    ASSERT_NE(body.findChild("FirstPersonCamera"), nullptr);
    EXPECT_NE(body.findChild("ThirdPersonPivot/ThirdPersonCamera"), nullptr);
    EXPECT_NE(body.findChild("Movement"), nullptr);
    EXPECT_EQ(p->fpsCamera.get(), body.findChild("FirstPersonCamera"));
    EXPECT_EQ(body.layer(), 11);  // "Player"
    auto* camera = body.findChild("FirstPersonCamera")->getComponent<plat::media::Camera>();
    EXPECT_FLOAT_EQ(camera->farClipPlane, static_cast<float>(GameSettings::drawDistance.get()));
    EXPECT_EQ(PlayerInstancesManager::instance.get()->GetIdByGo(&body), 1);
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Error), 0u);
    for (auto& e : fx.device().log().recent()) {
        EXPECT_NE(e.kind, plat::LogKind::Warning) << e.message;
    }

    // From here on the body reference must not be read through; only its address is used, as the
    // key for the lookup, which gives -1 once the body is unregistered.
    fx.engine().destroy(&body);
    fx.step();
    EXPECT_EQ(PlayerInstancesManager::instance.get()->GetIdByGo(&body), -1);
}

// Leaving out the HUD also leaves out the inventory, and hud() has no canvas to return here, so
// tests on this fixture cannot use it.
class PlayerBodyWithoutHud : public PlayerBodyTest {
  protected:
    PlayerBodyWithoutHud() : PlayerBodyTest(body_test::MapParts{false, true}) {}
};

TEST_F(PlayerBodyWithoutHud, AMissingReferenceStopsTheStartAndTheBodyStaysUnregistered) {
    PlayerController* p = spawn();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->componentsAssigned);
    EXPECT_TRUE(fx.device().log().contains("Variable/s not assigned in playerController!"));
    EXPECT_TRUE(fx.device().log().contains("bad initialization"));
    fx.step();
    EXPECT_EQ(PlayerInstancesManager::instance.get()->GetIdByGo(&p->gameObject()), -1);
    // Cleared first, so that the true below can come only from setHealth.
    p->alive = false;
    p->setHealth(100);  // the spawn's setters still work without a HUD
    EXPECT_TRUE(p->alive);
}

class PlayerBodyWithoutRegistry : public PlayerBodyTest {
  protected:
    PlayerBodyWithoutRegistry() : PlayerBodyTest(body_test::MapParts{true, false}) {}
};

TEST_F(PlayerBodyWithoutRegistry, ABodyThatCannotRegisterLeavesTheRoom) {
    // The room is joined and confirmed before the body exists, so being out of it at the end means
    // that the failed registration caused the leaving.
    client().createRoom("world", {});  // offline: joined at once
    fx.step();
    ASSERT_TRUE(client().inRoom());
    PlayerController* p = spawn();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(fx.device().log().contains("Couldn't add player to the instance manager"));
    fx.steps(2);
    EXPECT_FALSE(client().inRoom());
}

}  // namespace
