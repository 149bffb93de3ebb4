// The held gun on one device (single-player): fire modes timed by the fire rate at 30 and 60
// frames per second, the empty click, pellets and their stun, reloading from magazines, the
// put-away that stops a reload or a break action, and aiming with its field of view,
// sensitivity and scope.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/common/LayerMasks.h"
#include "game/items/GunsManager.h"
#include "game/items/InventoryManager.h"
#include "game/items/ItemsManager.h"
#include "game/items/Recoil.h"
#include "game/items/itemsDatabase.h"
#include "game/player/AnimationManager.h"
#include "game/player/FirstPersonController.h"
#include "game/player/MobileControlsHandler.h"
#include "game/player/MobileInput.h"
#include "game/player/PerspectiveManager.h"
#include "game/player/PlayerController.h"
#include "game/registry.h"
#include "game/save/PlayerProfile.h"
#include "game/ui/PlayerCanvas.h"
#include "game/ui/SensitivityHandler.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/camera.h"
#include "platform/media/mesh_filter.h"
#include "platform/net/client.h"
#include "platform/physics/collider.h"
#include "platform/physics/query.h"
#include "platform/physics/world.h"
#include "platform/ui/image.h"
#include "tests/game/items/guns_scene.h"
#include "tests/game/items/held_items_scene.h"
#include "tests/game/items/loot_scene.h"
#include "tests/support/harness.h"

namespace {

using guns_test::gun;
using held_test::addBox;
using held_test::HitRecorder;

// Shared fixture: every test starts with a fresh device, an offline client, the held-items map,
// the action buttons and one spawned player body. Tests drive it by setting MobileInput flags and
// stepping frames, then read the gun, the HUD and the inventory directly. The helpers build on one
// another: hold() equips, arm() waits out the first interval, and shots() keeps the trigger
// pressed and notes when rounds leave the gun.
class Guns : public ::testing::Test {
  protected:
    // The order matters. Data, scene and gun model are registered before the map loads, the
    // inventory is taken from the loaded map, and the buttons exist before the body spawns. The
    // final step lets the body's components start, so a test can equip a gun straight away.
    Guns() {
        plat::useAuthoredData(fx.device(), buildGameRegistry(), plat::defaultAssetsRoot());
        fx.engine().registerScene("HeldMap", held_test::buildMap);
        guns_test::registerGunModel(fx.engine());
        client().setOfflineMode(true);
        EXPECT_TRUE(fx.engine().loadScene("HeldMap"));
        guns_test::giveGunsTheModel();
        LayerMasks::shootLayerMask = plat::LayerMask{plat::phys::kDefaultRaycastLayers};
        buildControls();
        SensitivityHandler::defaultSensitivity = 2.0f;
        SensitivityHandler::sensitivity = 2.0f;
        inv = InventoryManager::instance->get();
        plat::GameObject* body =
            client().instantiate("Player", {0, 0.05f, 0}, glm::quat(1, 0, 0, 0));
        items = body->getComponent<ItemsManager>();
        guns = body->getComponent<GunsManager>();
        guns->emptyMagShootAudio = std::make_shared<plat::media::AudioClip>("click", 0.1f);
        // The view holds still between shots; the kick has tests of its own.
        guns->recoil->recoil = glm::vec3(0.0f);
        step();  // start
    }
    // Input lives in static members of MobileInput, so it is cleared here. A destructor's body
    // runs before its members are destroyed, so the device still exists at this point.
    ~Guns() override { MobileInput::ClearAll(); }
    // The map's action buttons that change with the held gun.
    void buildControls() {
        plat::Engine& e = fx.engine();
        plat::GameObject* controls = e.createObject("Controls");
        controls->addComponent<MobileControlsHandler>();
        plat::GameObject* fire = e.createObject("Fire", controls);
        e.createObject("HitIcon", fire)->addComponent<plat::ui::Image>();
        e.createObject("ShootIcon", fire)->addComponent<plat::ui::Image>();
        for (const char* name : {"Reload", "SecondaryFire", "Aim"})
            e.createObject(name, controls);
    }
    // Whether the controls show the gun layout (true), the hands layout (false), or neither.
    std::optional<bool> gunLayout() {
        plat::GameObject* controls = fx.engine().find("Controls");
        bool hit = controls->findChild("Fire/HitIcon")->getComponent<plat::ui::Image>()->enabled();
        bool shoot =
            controls->findChild("Fire/ShootIcon")->getComponent<plat::ui::Image>()->enabled();
        // The three gun buttons are counted, so a layout that switched only partly (two of three
        // shown, or both icons on) matches neither branch and comes back as nullopt. Comparing
        // that with true or false then fails the test.
        int shown = 0;
        for (const char* name : {"Reload", "SecondaryFire", "Aim"})
            shown += controls->findChild(name)->activeSelf() ? 1 : 0;
        if (shoot && !hit && shown == 3) return true;
        if (hit && !shoot && shown == 0) return false;
        return std::nullopt;
    }
    plat::net::Client& client() { return fx.device().subsystem<plat::net::Client>(); }
    void step() { fx.step(dt); }
    // Steps whole frames until the time is covered, rounding a partial frame up. The small
    // tolerance keeps accumulated float error from adding a frame: 0.1 s at 1/60 s is six steps,
    // even if the sixth sum lands just under 0.1.
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += dt)
            step();
    }
    // Builds a fresh instance of the catalogue item, sets its rounds and puts it in the inventory
    // without equipping it. An id whose instance is of another kind fails the cast, records a
    // failure and returns null.
    template <class Instance>
    std::shared_ptr<Instance> give(const std::string& id, int ammo) {
        auto item = std::dynamic_pointer_cast<Instance>(
            itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id)));
        EXPECT_NE(item, nullptr) << id;
        if (!item) return item;
        item->ammo = ammo;
        EXPECT_TRUE(inv->addItem(item)) << id;
        return item;
    }
    // Each call adds a new gun to the inventory, even for an id that is already carried. The gun
    // is not yet ready to fire afterwards, so tests that shoot call arm() next.
    std::shared_ptr<GunInstance> hold(const std::string& id, int ammo) {
        auto item = give<GunInstance>(id, ammo);
        inv->equipItem(item);
        return item;
    }
    // Frames until the gun is armed (its first fire interval after the equip).
    void arm() {
        // The cap of 600 steps (10 s at 60 frames per second, 20 s at 30) turns a gun that never
        // arms into a failure instead of an endless loop. The ASSERT only leaves this helper; the
        // calling test goes on.
        for (int i = 0; i < 600 && !guns->canShoot; ++i)
            step();
        ASSERT_TRUE(guns->canShoot);
    }
    // The times of the shots fired while the button is held for `seconds`; `pressEachFrame`
    // presses anew every frame, as a player tapping as fast as the frames allow.
    std::vector<float> shots(float seconds, bool pressEachFrame) {
        std::vector<float> times;
        int rounds = guns->currentGun->ammo;
        float t = 0.0f;
        // One press, set before the first frame. Without pressEachFrame it is not renewed, so a
        // gun that needs a new press for every shot fires once.
        MobileInput::primaryActionInput = true;
        for (; t < seconds; t += dt) {
            if (pressEachFrame) MobileInput::primaryActionInput = true;
            step();
            if (guns->currentGun->ammo < rounds) times.push_back(t);
            // The count is refreshed each frame, so the next comparison sees only what that frame
            // changed.
            rounds = guns->currentGun->ammo;
        }
        MobileInput::primaryActionInput = false;
        return times;
    }
    // The sounds journalled by the gun's item audio source, shots and empty clicks alike. Tests
    // clear the journal first when earlier sounds would blur the count.
    std::vector<std::string> shotSounds() { return guns->itemAudioSource->played(); }
    PlayerCanvas& hud() { return *PlayerCanvas::instance->get(); }

    test::DeviceFixture fx;
    // The frame length used by step(), run() and shots(). A test may change it to play at another
    // frame rate.
    float dt = 1.0f / 60.0f;
    InventoryManager* inv = nullptr;
    ItemsManager* items = nullptr;
    GunsManager* guns = nullptr;
};

TEST_F(Guns, EquippingAGunArmsItAndTheHudShowsItsRounds) {
    ASSERT_NE(guns, nullptr);
    auto pistol = hold("pistol", 7);
    EXPECT_EQ(guns->currentGun, pistol);
    // The fire rate counts rounds per minute: 300 gives 60 / 300 = 0.2 s between shots.
    EXPECT_FLOAT_EQ(guns->fireInterval, 60.0f / 300.0f);
    EXPECT_NE(guns->aimPoint, nullptr);
    ASSERT_NE(guns->muzzleFlash, nullptr);
    EXPECT_EQ(guns->muzzleFlash->name(), "Muzzle");
    EXPECT_TRUE(guns->recoil->enabled());
    EXPECT_TRUE(hud().gunsHUD->activeSelf());
    EXPECT_EQ(hud().ammoText->text, "7");

    // Putting the gun away has to undo what equipping did: no current gun, no recoil, no gun HUD.
    items->dequipCurrentItem();
    EXPECT_EQ(guns->currentGun, nullptr);
    EXPECT_FALSE(guns->recoil->enabled());
    EXPECT_FALSE(hud().gunsHUD->activeSelf());
}

// Each mode at 30 and 60 frames per second: never faster than its interval, and the next
// shot in the first frames after the interval ran out.
TEST_F(Guns, FireModesKeepTheirRateAtThirtyAndSixtyFramesPerSecond) {
    struct Case {
        const char* id;
        FireMode mode;
        bool pressEachFrame;
        float fps;
    };
    // The automatic rifle gets one long press. The other two modes need a new press for each shot,
    // so their trigger is tapped every frame to make the gun's own timing the only limit.
    const Case cases[] = {
        {"rifle", FireMode::auto_, false, 60},   {"rifle", FireMode::auto_, false, 30},
        {"pistol", FireMode::semi, true, 60},    {"pistol", FireMode::semi, true, 30},
        {"shotgun", FireMode::single, true, 60}, {"shotgun", FireMode::single, true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(int(c.fps)));
        dt = 1.0f / c.fps;
        GunItem& def = gun(c.id);
        // The definition is changed before the gun is held, because the interval is worked out on
        // equipping. 600 rounds a minute make it 0.1 s.
        def.fireRate = 600;
        def.singleShotBreakDuration = 0.3f;
        ASSERT_EQ(def.fireMode, c.mode);
        // 1000 rounds are far more than the 20 or so that two seconds allow, so the gun never runs
        // dry during the measurement.
        hold(c.id, 1000);
        arm();
        std::vector<float> times = shots(2.0f, c.pressEachFrame);
        // A single-shot gun adds its break action to the interval, 0.1 + 0.3 = 0.4 s; the other
        // modes wait only the 0.1 s.
        float gap = c.mode == FireMode::single ? 0.1f + 0.3f : 0.1f;
        // Four is the slowest acceptable count: at 30 frames per second a gap may be 0.4 s plus
        // three frames, 0.5 s, which puts shots at 0, 0.5, 1.0 and 1.5 s.
        ASSERT_GE(times.size(), 4u);
        for (size_t i = 1; i < times.size(); ++i) {
            float g = times[i] - times[i - 1];
            EXPECT_GE(g, gap - 1e-4f) << "shot " << i;
            // A shot can only fall on a frame, so it may come late, by up to three frames: 0.05 s
            // at 60 frames per second and 0.1 s at 30. It may not come early beyond rounding.
            EXPECT_LE(g, gap + 3 * dt + 1e-4f) << "shot " << i;
        }
        items->dequipCurrentItem();
        run(0.5f);
    }
}

// Each call to shots() is one press held for a second, many times the pistol's interval. Two
// presses therefore cost two rounds, 10 down to 8.
TEST_F(Guns, ASemiAutomaticGunFiresOncePerPress) {
    hold("pistol", 10);
    arm();
    EXPECT_EQ(shots(1.0f, false).size(), 1u);
    EXPECT_EQ(shots(1.0f, false).size(), 1u);
    EXPECT_EQ(guns->currentGun->ammo, 8);
}

TEST_F(Guns, AnEmptyGunClicksOncePerIntervalAndABurstStopsAtTheLastRound) {
    auto pistol = hold("pistol", 0);
    arm();
    auto* target = addBox(fx.engine(), "Zombie", "NPC", {0, 1.6f, 4})->addComponent<HitRecorder>();
    // Drops anything played while equipping and arming, so that the journal holds only what the
    // trigger causes.
    guns->itemAudioSource->clearJournal();
    std::vector<float> none = shots(1.0f, true);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(pistol->ammo, 0);
    EXPECT_TRUE(target->hits.empty());
    std::vector<std::string> sounds = shotSounds();
    // One at once, then one every 0.2 s.
    EXPECT_GE(sounds.size(), 5u);
    // At 0.2 s apart, clicks fall at about 0, 0.2, 0.4, 0.6 and 0.8 s, with a sixth possible at
    // the very end of the second.
    EXPECT_LE(sounds.size(), 6u);
    for (const std::string& s : sounds)
        EXPECT_EQ(s, "click");

    // A burst of three rounds: three shots, then the click.
    items->dequipCurrentItem();
    auto rifle = hold("rifle", 3);
    arm();
    guns->itemAudioSource->clearJournal();
    EXPECT_EQ(shots(1.0f, false).size(), 3u);
    EXPECT_EQ(rifle->ammo, 0);
    // The empty pistol left no hits on this target, so all three come from the rifle, one per
    // round.
    EXPECT_EQ(target->hits.size(), 3u);
    sounds = shotSounds();
    // The size is asserted before index 3 is read: entries 0 to 2 are the shots and the fourth is
    // the first click.
    ASSERT_GE(sounds.size(), 4u);
    EXPECT_EQ(sounds[3], "click");
    EXPECT_EQ(hud().ammoText->text, "0");
}

// Whichever of the hands and the gun runs first in a frame, a burst that meets an empty gun
// ends without a shot.
TEST_F(Guns, ABurstMeetingAnEmptyGunEndsWithoutAShot) {
    auto rifle = hold("rifle", 0);
    arm();
    // The burst is forced on and update() is called directly, not through a frame, so the gun
    // meets zero rounds before any other component could end the burst.
    guns->autoFiring = true;
    MobileInput::primaryActionInput = true;
    guns->update();
    EXPECT_EQ(rifle->ammo, 0);
    EXPECT_FALSE(guns->autoFiring);
    // The journal was not cleared beforehand, so this also shows that equipping and arming an
    // empty gun play nothing on this source.
    EXPECT_TRUE(shotSounds().empty());
}

TEST_F(Guns, PelletsFanOutAndStunWhileSingleRaysNeverDo) {
    auto* wall = addBox(fx.engine(), "Zombie", "NPC", {0, 1.6f, 3})->addComponent<HitRecorder>();
    // A wall 40 units wide and high, 3 units ahead, catches the whole fan, so the number of hits
    // equals the number of pellets.
    wall->gameObject().getComponent<plat::phys::BoxCollider>()->setSize({40, 40, 1});
    hold("shotgun", 5);
    arm();
    shots(0.1f, true);
    ASSERT_EQ(wall->hits.size(), 8u);
    // Each hit is recorded as a damage amount and a stun flag. The gun's damage applies to every
    // pellet in full and is not divided among the eight.
    for (auto& [amount, stun] : wall->hits) {
        EXPECT_EQ(amount, gun("shotgun").damage);
        EXPECT_TRUE(stun);
    }

    // A narrow target 10 units ahead: the first pellet flies within 0.02 of the centre, the
    // last ones spread far wider.
    fx.engine().destroy(&wall->gameObject());
    auto* post = addBox(fx.engine(), "Zombie", "NPC", {0, 1.6f, 10})->addComponent<HitRecorder>();
    post->gameObject().getComponent<plat::phys::BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
    step();
    // The gun was loaded with five rounds and the wall took one, which leaves exactly these four
    // shots.
    for (int shot = 0; shot < 4; ++shot) {
        size_t before = post->hits.size();
        // The pause covers the fire interval and the break action, so the next press finds the gun
        // ready.
        run(1.5f);
        shots(0.1f, true);
        EXPECT_GE(post->hits.size() - before, 1u);
        // At least one pellet must strike the small post, and at least one of the eight must miss
        // it; all eight hitting would mean no spread.
        EXPECT_LT(post->hits.size() - before, 8u);
    }

    // No pellets, no rays.
    items->dequipCurrentItem();
    // Changed in the shared definition, so the shotgun held next fires with no pellets.
    gun("shotgun").shellsCount = 0;
    size_t before = post->hits.size();
    hold("shotgun", 5);
    arm();
    shots(0.1f, true);
    EXPECT_EQ(post->hits.size(), before);

    // A pistol's single ray does not stun.
    items->dequipCurrentItem();
    hold("pistol", 5);
    arm();
    shots(0.1f, true);
    // The count taken before the shotgun without pellets still serves here, since that gun added
    // no hits.
    ASSERT_EQ(post->hits.size(), before + 1);
    EXPECT_FALSE(post->hits.back().second);
}

// Each case loads the inventory, presses reload once and checks the rounds just before and just
// after the reload ends.
TEST_F(Guns, ReloadingTakesRoundsFromMatchingMagazinesInInventoryOrder) {
    // One reload: the rounds before and after, for the gun and for each magazine. magsAfter
    // follows the order of mags, and reloads says whether the press starts a reload at all.
    struct Case {
        const char* name;
        int gunRounds;
        std::vector<std::pair<const char*, int>> mags;  // inventory order
        int gunAfter;
        std::vector<int> magsAfter;
        bool reloads;
    };
    // The rifle holds 30. In the first case 3 rounds leave a need of 27: the first magazine gives
    // all its 20, the second gives 7 of its 15 and keeps 8. A gun already above 30 still goes
    // through the reload, but takes nothing and loses nothing.
    const Case cases[] = {
        {"two magazines fill it", 3, {{"rifle_mag", 20}, {"rifle_mag", 15}}, 30, {0, 8}, true},
        {"a magazine below the need", 25, {{"rifle_mag", 3}}, 28, {0}, true},
        {"a magazine at the need", 10, {{"rifle_mag", 20}}, 30, {0}, true},
        {"a magazine above the need", 10, {{"rifle_mag", 25}}, 30, {5}, true},
        {"an empty magazine is passed", 10, {{"rifle_mag", 0}, {"rifle_mag", 5}}, 15, {0, 0}, true},
        {"a gun above its capacity", 35, {{"rifle_mag", 20}}, 35, {20}, true},
        {"a full gun ignores the button", 30, {{"rifle_mag", 20}}, 30, {20}, false},
        {"no magazine of its type", 10, {{"pistol_mag", 12}}, 10, {12}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<MagInstance>> mags;
        for (auto& [id, rounds] : c.mags)
            mags.push_back(give<MagInstance>(id, rounds));
        auto rifle = hold("rifle", c.gunRounds);
        MobileInput::reloadInput = true;
        step();
        // The press is used up even when no reload starts; otherwise it would linger and could
        // trigger one later.
        EXPECT_FALSE(MobileInput::reloadInput.get());
        EXPECT_EQ(guns->isReloading, c.reloads);
        // Stops about 0.1 s short of the end, and the next run of 0.2 s crosses it. The transfer
        // must therefore happen at the end of the reload, not at its start or little by little.
        run(gun("rifle").reloadDuration - 0.1f);
        EXPECT_EQ(rifle->ammo, c.gunRounds);  // nothing moves before the end
        run(0.2f);
        EXPECT_FALSE(guns->isReloading);
        EXPECT_EQ(rifle->ammo, c.gunAfter);
        for (size_t i = 0; i < mags.size(); ++i)
            EXPECT_EQ(mags[i]->ammo, c.magsAfter[i]) << "magazine " << i;
        EXPECT_EQ(hud().ammoText->text, std::to_string(c.gunAfter));
        for (auto& mag : mags)
            EXPECT_NE(inv->indexOf(mag.get()), -1);  // empty ones stay carried
        // Every case starts with empty hands and an empty inventory, since a leftover magazine
        // would feed the next rifle.
        items->dequipCurrentItem();
        while (!inv->inventoryItems.empty())
            inv->removeItem(inv->inventoryItems.front());
    }
}

TEST_F(Guns, PuttingAwayStopsAReloadOrABreakActionWithNoEffectLeft) {
    auto mag = give<MagInstance>("rifle_mag", 20);
    auto rifle = hold("rifle", 5);
    // Sound and animation are sped up or slowed down to fit the gun's own reload time: twice the
    // default duration would play at half speed.
    float speed = gun("rifle").reloadDurationDefault / gun("rifle").reloadDuration;
    MobileInput::reloadInput = true;
    step();
    ASSERT_TRUE(guns->isReloading);
    EXPECT_FLOAT_EQ(guns->reloadAudioSource->pitch(), speed);
    EXPECT_FLOAT_EQ(items->animator->playerAnimator->getFloat("ReloadSpeed"), speed);
    run(0.5f);
    hold("pistol", 3);  // another gun mid-reload
    EXPECT_FALSE(guns->isReloading);
    EXPECT_FALSE(guns->reloadAudioSource->isPlaying());
    // Waits past the moment the abandoned reload would have finished. If it were still running,
    // rounds would now move from the magazine into a gun.
    run(gun("rifle").reloadDuration + 0.5f);
    EXPECT_EQ(rifle->ammo, 5);
    EXPECT_EQ(mag->ammo, 20);
    EXPECT_EQ(guns->currentGun->ammo, 3);

    // The same with the plain put-away.
    inv->equipItem(rifle);
    MobileInput::reloadInput = true;
    step();
    ASSERT_TRUE(guns->isReloading);
    items->dequipCurrentItem();
    run(gun("rifle").reloadDuration + 0.5f);
    EXPECT_EQ(rifle->ammo, 5);
    EXPECT_EQ(mag->ammo, 20);
    EXPECT_FALSE(guns->isReloading);

    // A break action cut short leaves the gun free to fire at once when held again.
    gun("shotgun").singleShotBreakDuration = 1.0f;
    auto shotgun = hold("shotgun", 4);
    arm();
    // The press fires one round, and the break action starts once the fire interval has run out.
    // The extra 0.1 s reaches into it, and isReloading is set during this cycle as well as during
    // a magazine reload.
    shots(guns->fireInterval + 0.1f, false);
    ASSERT_TRUE(guns->isReloading);
    items->dequipCurrentItem();
    EXPECT_FALSE(guns->isReloading);
    inv->equipItem(shotgun);
    EXPECT_FALSE(guns->isReloading);
    EXPECT_FALSE(guns->needsBreakAction);
}

TEST_F(Guns, AimingNarrowsTheViewAndLowersTheSensitivityUntilUnaimed) {
    auto* camera = guns->fpsCameraCam.get();
    ASSERT_NE(camera, nullptr);
    hold("pistol", 5);
    arm();
    // Aiming has a cooldown of its own, which is waited out before each press so that the press is
    // not held back.
    run(guns->aimCooldown + 0.1f);
    MobileInput::aimInput = true;
    step();
    EXPECT_TRUE(guns->isAiming);
    EXPECT_FALSE(MobileInput::aimInput.get());
    // Sensitivity shrinks with the field of view: from 70 to 55 degrees the factor is 55 / 70, so
    // 2.0 becomes about 1.57. It changes in the frame of the press, while the view itself takes
    // the transition to narrow.
    EXPECT_FLOAT_EQ(SensitivityHandler::sensitivity.get(), 2.0f * 55.0f / 70.0f);
    EXPECT_FALSE(hud().crossHair->gameObject().activeSelf());
    run(1.0f);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 55.0f);
    // The aim point sits on the aim target once the transition is done.
    glm::vec3 gap =
        guns->aimTarget->transform().position() - guns->aimPoint->transform().position();
    EXPECT_LT(glm::length(gap), 1e-3f);
    EXPECT_FLOAT_EQ(items->animator->playerAnimator->getFloat("AimProgress"), 1.0f);

    // An aim press between shots waits until the gun is armed again.
    guns->fireInterval = 1.0f;
    // A single frame of trigger fires one round, which disarms the gun for the second set just
    // above; half a second later it is still disarmed.
    shots(dt, false);
    ASSERT_FALSE(guns->canShoot);
    run(0.5f);
    MobileInput::aimInput = true;
    step();
    EXPECT_TRUE(guns->isAiming);
    // The press stays pending instead of being dropped, so the player need not press again once
    // the gun is armed.
    EXPECT_TRUE(MobileInput::aimInput.get());
    arm();
    // One more frame after arming gives the gun the chance to act on the waiting press.
    step();
    EXPECT_FALSE(guns->isAiming);
    EXPECT_FALSE(MobileInput::aimInput.get());
    EXPECT_FLOAT_EQ(SensitivityHandler::sensitivity.get(), 2.0f);
    EXPECT_TRUE(hud().crossHair->gameObject().activeSelf());
    run(1.0f);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), float(guns->defaultFov));
    EXPECT_LT(glm::length(guns->gunHolder->transform().localPosition()), 1e-5f);

    // A perspective switch drops the aim.
    run(guns->aimCooldown + 0.1f);
    MobileInput::aimInput = true;
    step();
    ASSERT_TRUE(guns->isAiming);
    // No frame is stepped before the checks, so the switch itself must end the aim and restore the
    // sensitivity.
    guns->perspective->switchPerspective();
    EXPECT_FALSE(guns->isAiming);
    EXPECT_FLOAT_EQ(SensitivityHandler::sensitivity.get(), 2.0f);
}

TEST_F(Guns, AGunWithoutAnAimPointEndsUnaimedAtOnce) {
    hold("pistol", 5);
    arm();
    // Removed after the equip, so the gun goes into the aim press with its aim point already gone.
    fx.engine().destroy(guns->aimPoint.get());
    run(guns->aimCooldown + 0.1f);
    MobileInput::aimInput = true;
    step();
    // One frame is enough to leave nothing of the aim behind: the press is used up, and
    // sensitivity and crosshair are as they were before it.
    EXPECT_FALSE(guns->isAiming);
    EXPECT_FALSE(MobileInput::aimInput.get());
    EXPECT_FLOAT_EQ(SensitivityHandler::sensitivity.get(), 2.0f);
    EXPECT_TRUE(hud().crossHair->gameObject().activeSelf());
}

TEST_F(Guns, TheBreakActionDropsTheAimAndABadFireRateKeepsTheLastInterval) {
    guns->aimTransitionDuration = 0.0f;  // aiming snaps at once
    gun("shotgun").singleShotBreakDuration = 0.5f;
    hold("shotgun", 4);
    arm();
    run(guns->aimCooldown + 0.1f);
    MobileInput::aimInput = true;
    step();
    step();
    ASSERT_TRUE(guns->isAiming);
    glm::vec3 gap =
        guns->aimTarget->transform().position() - guns->aimPoint->transform().position();
    EXPECT_LT(glm::length(gap), 1e-3f);
    shots(dt, false);
    // Two frames past the fire interval the half-second break action has begun and is far from
    // over, so its state can be observed.
    run(guns->fireInterval + 2 * dt);
    EXPECT_TRUE(guns->isReloading);  // cycling
    EXPECT_FALSE(guns->isAiming);
    EXPECT_FLOAT_EQ(SensitivityHandler::sensitivity.get(), 2.0f);
    EXPECT_EQ(items->animator->playerAnimator->currentState(1), "BreakAction");

    items->dequipCurrentItem();
    // The shotgun's interval is kept for comparison. A rate of 0 would mean dividing 60 by 0, so
    // the pistol must log the error and go on with the interval already set.
    float interval = guns->fireInterval;
    gun("pistol").fireRate = 0;
    hold("pistol", 4);
    EXPECT_FLOAT_EQ(guns->fireInterval, interval);
    EXPECT_TRUE(fx.device().log().contains("Gun pistol: fireRate must be above 0"));
}

TEST_F(Guns, AnAimedSniperRifleShowsTheScopeUntilItIsPutAway) {
    hold("hunting_rifle", 5);
    // The scope picture is chosen on equipping, before any aim.
    EXPECT_EQ(hud().scopeImage->sprite, "scope_sniper");
    arm();
    run(guns->aimCooldown + 0.1f);
    MobileInput::aimInput = true;
    run(1.0f);
    ASSERT_TRUE(guns->isAiming);
    EXPECT_TRUE(hud().sniperScope->activeSelf());
    // While the scope fills the view the held item is hidden. Putting the gun away has to show its
    // parent again, or whatever sits under it would stay invisible.
    EXPECT_FALSE(items->itemParent->activeSelf());

    items->dequipCurrentItem();
    EXPECT_FALSE(guns->isAiming);
    EXPECT_FALSE(hud().sniperScope->activeSelf());
    EXPECT_TRUE(items->itemParent->activeSelf());
    EXPECT_FLOAT_EQ(SensitivityHandler::sensitivity.get(), 2.0f);
}

TEST_F(Guns, AShotFlashesTheMuzzleKicksTheHolderAndTheView) {
    auto* kick = guns->recoil.get();
    // The fixture sets the kick to zero; this test turns it back on.
    kick->recoil = glm::vec3(2, 1, 0);
    hold("pistol", 5);
    arm();
    shots(dt, false);
    EXPECT_TRUE(guns->muzzleFlash->activeSelf());
    EXPECT_EQ(guns->gunParentAnim->currentState(), "WeaponParentShoot");
    EXPECT_GT(glm::length(kick->returnOffset), 0.0f);
    EXPECT_EQ(shotSounds().size(), 1u);
    // A tenth of a second later the flash must have switched itself off, with no further input.
    run(0.1f);
    EXPECT_FALSE(guns->muzzleFlash->activeSelf());
    // The pitch goes to the look's pitch and the camera alike.
    FirstPersonController* look = kick->fpsControl.get();
    ASSERT_NE(look, nullptr);
    EXPECT_GT(look->rotationX, 0.0f);
    // Euler angles may read from 0 to 360, while the look's pitch is signed. An angle above 180 is
    // brought back first: 355 becomes -5.
    float cameraPitch = guns->fpsCamera->transform().localEulerAngles().x;
    EXPECT_NEAR(cameraPitch > 180.0f ? cameraPitch - 360.0f : cameraPitch, look->rotationX, 1e-3f);
}

TEST_F(Guns, AimingInThirdPersonGoesBackToFirstPerson) {
    hold("pistol", 5);
    arm();
    run(guns->aimCooldown + 0.1f);
    guns->perspective->switchPerspective();
    ASSERT_EQ(PerspectiveManager::perspective.get(), 3);
    // The same single frame must both return to first person and start the aim, so one press is
    // enough.
    MobileInput::aimInput = true;
    step();
    EXPECT_EQ(PerspectiveManager::perspective.get(), 1);
    EXPECT_TRUE(guns->isAiming);
}

TEST_F(Guns, TheActionButtonsFollowTheHeldGunAndDeathClearsTheInput) {
    // With empty hands the controls show the hands layout. The comparison also fails for nullopt,
    // a layout switched only in part.
    EXPECT_EQ(gunLayout(), false);
    auto pistol = hold("pistol", 5);
    EXPECT_EQ(gunLayout(), true);
    ItemInstancePtr beans =
        itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("canned_beans"));
    ASSERT_TRUE(inv->addItem(beans));
    // Equipped straight over the pistol and then swapped back, so the layout must follow a direct
    // change of item as well as a put-away.
    inv->equipItem(beans);
    EXPECT_EQ(gunLayout(), false);
    inv->equipItem(pistol);
    EXPECT_EQ(gunLayout(), true);
    items->dequipCurrentItem();
    EXPECT_EQ(gunLayout(), false);

    MobileInput::sprintInput = true;
    MobileInput::reloadInput = true;
    MobileInput::aimInput = true;
    MobileInput::moveAxis = glm::vec2(0, 1);
    // No frame passes between setting the input and this fatal damage, so whatever is cleared
    // below was cleared by the death and not used up by an update.
    items->ownerPlayer->takeDamage(255, true);
    EXPECT_FALSE(MobileInput::sprintInput.get());
    EXPECT_FALSE(MobileInput::reloadInput.get());
    EXPECT_EQ(MobileInput::moveAxis.get(), glm::vec2(0));
    EXPECT_TRUE(MobileInput::aimInput.get());  // a pending aim press outlives death
}

// Every gun of the catalogue is shown with a model that has an aim point and a muzzle flash,
// hidden until a shot.
TEST(GunModels, EachCarriesAnAimPointAndAHiddenMuzzle) {
    test::DeviceFixture fx;
    plat::useAuthoredData(fx.device(), buildGameRegistry(), plat::defaultAssetsRoot());
    fx.engine().registerScene("HeldMap", held_test::buildMap);
    ASSERT_TRUE(fx.engine().loadScene("HeldMap"));
    plat::DeviceScope scope(fx.device());
    int guns = 0;
    for (const ItemPtr& item : itemsDatabase::allItems.get()) {
        // Items that are not guns give null here and are skipped.
        auto gun = std::dynamic_pointer_cast<const GunItem>(item);
        if (!gun) continue;
        SCOPED_TRACE(gun->id);
        ++guns;
        plat::GameObject* model = fx.engine().instantiate(gun->go);
        ASSERT_NE(model, nullptr);
        // The argument true includes inactive children, so an aim point on a disabled part of the
        // model still counts.
        EXPECT_NE(model->getComponentInChildren<AimPoint>(true), nullptr);
        plat::GameObject* muzzle = model->findChild("Muzzle");
        ASSERT_NE(muzzle, nullptr);
        EXPECT_FALSE(muzzle->activeSelf());
    }
    // Guards against passing on an empty or shrunken catalogue, where the loop would check little
    // or nothing.
    EXPECT_GE(guns, 4);
}

// Every item lying in the world, as a drop leaves it, can be looked at: its pick-up trigger
// sits on a visible part of its model, wherever the model keeps its mesh (a gun's muzzle and
// aim point are children of its model too).
TEST(WorldItems, EveryItemLyingInTheWorldCanBeLookedAt) {
    test::DeviceFixture fx;
    loot_test::ZoneSpec holding;
    holding.name = "Holding";
    holding.holding = true;
    holding.maxItems = 64;
    loot_test::prepare(fx.device(), {holding});
    ASSERT_TRUE(loot_test::openOfflineYard(fx));
    plat::DeviceScope scope(fx.device());
    int guns = 0, items = 0;
    // Items are laid out 4 units apart along x, the first at -86, so that each ray from above
    // meets only the item under test.
    float x = -90.0f;
    for (const ItemPtr& item : itemsDatabase::allItems.get()) {
        SCOPED_TRACE(item->id);
        ++items;
        guns += std::dynamic_pointer_cast<const GunItem>(item) ? 1 : 0;
        x += 4.0f;
        ItemZonesManager::instance.get()->addItemToHolding(
            itemsDatabase::ConstructItemInstance(item), {x, 0.5f, 4.0f});
        fx.step();
        // Looked at from above, as a player looks down at the ground before its feet.
        plat::phys::RaycastHit hit;
        // The ray starts 1 unit above the drop point and reaches 3 units down. It uses the mask
        // that shots use, so a pick-up trigger outside that mask would not be found.
        ASSERT_TRUE(plat::phys::World::current().raycast({x, 1.5f, 4.0f}, {0, -1, 0}, hit, 3.0f,
                                                         LayerMasks::shootLayerMask.get().bits));
        // The trigger is fitted to the item's own mesh, not to a face or a marker.
        EXPECT_NE(hit.gameObject()->getComponent<plat::media::MeshFilter>(), nullptr);
        plat::GameObject* root = hit.gameObject()->root();
        EXPECT_TRUE(root->compareTag("Item"));
        auto* seen = root->getComponent<itemScript>();
        ASSERT_NE(seen, nullptr);
        // Compares pointers: the object in the world must refer to this very catalogue entry, not
        // merely one that looks alike.
        EXPECT_EQ(seen->item->item, item);
    }
    EXPECT_GE(guns, 4);
    EXPECT_GE(items, 30);
}

// A body that spawns holding the gun its profile saved shows the gun HUD and layout.
TEST(GunsAtSpawn, TheSavedGunIsArmedWithItsHud) {
    test::DeviceFixture fx;
    plat::useAuthoredData(fx.device(), buildGameRegistry(), plat::defaultAssetsRoot());
    fx.engine().registerScene("HeldMap", held_test::buildMap);
    fx.device().subsystem<plat::net::Client>().setOfflineMode(true);
    ASSERT_TRUE(fx.engine().loadScene("HeldMap"));
    plat::DeviceScope scope(fx.device());
    auto rifle = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("rifle"));
    auto wood = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("wood"));
    auto records = std::make_shared<plat::ValueArray>();
    // Wood goes in first so that the rifle lands at index 1, the slot the profile names below. A
    // spawn that simply took the first item would be caught.
    records->push_back(wood->serializeData());
    records->push_back(rifle->serializeData());
    InventoryManager* inv = InventoryManager::instance->get();
    inv->deserializeData(records);
    // Set before the body is created, because the spawn reads the saved slot to decide what to
    // hold.
    PlayerProfile::current->equippedItem = 1;
    plat::GameObject* body = fx.device().subsystem<plat::net::Client>().instantiate(
        "Player", {0, 0.05f, 0}, glm::quat(1, 0, 0, 0));
    auto* guns = body->getComponent<GunsManager>();
    // A few frames let the body start and equip the saved gun; the test itself never calls
    // equipItem.
    for (int i = 0; i < 3; ++i)
        fx.step(1.0f / 60.0f);
    ASSERT_NE(guns->currentGun, nullptr);
    EXPECT_EQ(guns->currentGun->item->id, "rifle");
    PlayerCanvas& hud = *PlayerCanvas::instance->get();
    EXPECT_TRUE(hud.gunsHUD->activeSelf());
    EXPECT_FALSE(hud.defaultCrosshair->activeSelf());
    EXPECT_EQ(hud.ammoText->text, std::to_string(guns->currentGun->ammo));
}

}  // namespace
