// The player body across three devices (a host and two clients on the in-process service):
// remote copies stripped and registered, damage and infection obeyed only from the senders
// allowed, forged calls refused, and a late joiner replaying the buffered spawns and deaths.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/LayerMasks.h"
#include "game/hosting/ServerManager.h"
#include "game/player/MobileInput.h"
#include "game/ui/GameSettings.h"
#include "platform/core/log.h"
#include "platform/media/animator.h"
#include "platform/media/audio_listener.h"
#include "platform/media/camera.h"
#include "tests/game/player/PlayerController_scene.h"
#include "tests/game/world/particle_test_support.h"
#include "tests/support/net_harness.h"

namespace {

using Calls = std::vector<std::string>;

// Runs player bodies on up to three devices and compares the owner with its copies. Device 0
// hosts, and devices 1 and 2 join in that order, which makes them actors 1, 2 and 3 in the logged
// calls. A test enters the room, spawns a body on its owner, finds the copies with copyOn, acts
// inside a DeviceScope for the device that should be the sender, and steps the network so the
// calls arrive before it checks the result. The scope matters because static state such as
// MobileInput is kept per device.
class PlayerBodyNetTest : public ::testing::Test {
  protected:
    PlayerBodyNetTest() {
        for (size_t i = 0; i < net.size(); ++i)
            body_test::prepare(net.device(i));
    }
    // Hosts on device 0 and joins the others in index order up to the given count, returning false
    // at the first failure. With a count of 2, device 2 stays outside and can join late.
    bool inRoom(size_t devices) {
        if (!net.host("room", "BodyMap", test::NetDevices::roomOf(4))) return false;
        for (size_t i = 1; i < devices; ++i) {
            if (!join(i)) return false;
        }
        net.steps(2);
        return true;
    }
    bool join(size_t i) { return net.join(i, "room", "BodyMap"); }
    // Device i's body, spawned with full vitals and started everywhere.
    PlayerController* spawnOn(size_t i) {
        // The scope and the client must both be device i's, as that is what makes it the body's
        // owner.
        plat::DeviceScope scope(net.device(i));
        PlayerController* p = body_test::spawnBody(net.client(i));
        net.steps(3);
        return p;
    }
    // Device i's copy of a body.
    PlayerController* copyOn(size_t i, const PlayerController* body) {
        return net.copyOn<PlayerController>(i, body);
    }
    // Refused calls leave a line in the receiver's log, so a test can tell a refusal from a call
    // that never arrived.
    bool logged(size_t i, const std::string& text) { return net.device(i).log().contains(text); }

    test::NetDevices net{3};
};

TEST_F(PlayerBodyNetTest, RemoteCopiesKeepOnlyThePuppetAndShowTheOwnersName) {
    // Set before joining. The label expected below has a zero-width space (bytes e2 80 8b) after
    // each '<', which breaks the tags, and its literal is split so that the 'b' is not read as
    // another hex digit of the escape.
    net.client(1).setNickname("<b>Rex</b>\n");
    ASSERT_TRUE(inRoom(3));
    PlayerController* owner = spawnOn(1);
    ASSERT_NE(owner, nullptr);
    int ownerActor = net.client(1).localActor();
    for (size_t i : {0u, 2u}) {
        PlayerController* copy = copyOn(i, owner);
        ASSERT_NE(copy, nullptr) << i;
        plat::GameObject& body = copy->gameObject();
        EXPECT_TRUE(copy->alive);
        EXPECT_EQ(body.findChild("FirstPersonCamera"), nullptr) << i;
        EXPECT_EQ(body.findChild("ThirdPersonPivot/ThirdPersonCamera"), nullptr) << i;
        EXPECT_EQ(body.findChild("Movement"), nullptr) << i;
        EXPECT_EQ(body.getComponentInChildren<plat::media::AudioListener>(true), nullptr);
        EXPECT_NE(body.getComponent<PoseManager>(), nullptr);    // stays, inert
        EXPECT_EQ(body.getComponent<EffectManager>(), nullptr);  // the owner's alone
        EXPECT_EQ(body.layer(), 0);                              // "Default"
        ASSERT_NE(body.findChild("NameLabel"), nullptr);
        // Markup cannot take effect and the line break is gone.
        EXPECT_EQ(copy->usernameText->text,
                  "<\xe2\x80\x8b"
                  "b>Rex<\xe2\x80\x8b/b>");
        // The instances manager is looked up per device, so the scope decides whose table is
        // asked; the owner's actor number must lead to this device's own copy.
        plat::DeviceScope scope(net.device(i));
        EXPECT_EQ(PlayerInstancesManager::instance.get()->GetGoById(ownerActor), &body);
    }
    // The owner is the mirror image: no name label, but the movement, the effects and a layer of
    // its own (11, where the copies have 0).
    plat::GameObject& own = owner->gameObject();
    EXPECT_EQ(own.findChild("NameLabel"), nullptr);
    EXPECT_NE(own.findChild("Movement"), nullptr);
    EXPECT_NE(own.getComponent<EffectManager>(), nullptr);
    EXPECT_EQ(own.layer(), 11);
}

TEST_F(PlayerBodyNetTest, CopiesOfAHurtSwimmerStaySilentAndShowNoWaterParticles) {
    ASSERT_TRUE(inRoom(3));
    PlayerController* owner = spawnOn(1);
    ASSERT_NE(owner, nullptr);
    {
        plat::DeviceScope scope(net.device(1));
        // 15 is under the low-health threshold of 30, so the loop has a reason to play on the
        // owner's device.
        owner->setHealth(15);
        FirstPersonController::swimming = true;
        owner->fpsControllerComponent->OnBodyUnderwater(true);
        owner->fpsControllerComponent->OnHeadUnderwater(true);
    }
    net.steps(3);
    // The owner's sound and particles are checked first; without them running, silence on the
    // copies would show nothing.
    EXPECT_TRUE(owner->lowHealthSound->loopSource->isPlaying());
    auto* ownParticles = owner->gameObject().getComponentInChildren<PlayerParticles>();
    ASSERT_NE(ownParticles, nullptr);
    EXPECT_TRUE(ownParticles->underwaterEffects->activeSelf());
    for (size_t i : {0u, 2u}) {
        PlayerController* copy = copyOn(i, owner);
        ASSERT_NE(copy, nullptr) << i;
        plat::GameObject& body = copy->gameObject();
        // Nothing of the owner's cameras, movement or swim sounds is left.
        EXPECT_EQ(body.getComponentInChildren<TPSCameraScript>(true), nullptr) << i;
        EXPECT_EQ(body.getComponentInChildren<SwimSoundsController>(true), nullptr) << i;
        EXPECT_EQ(body.getComponent<OxygenHandler>(), nullptr) << i;
        EXPECT_EQ(body.getComponentInChildren<plat::media::Camera>(true), nullptr) << i;
        // The source must still exist on the copy, so that its silence comes from the effect being
        // off and not from a missing component.
        ASSERT_TRUE(copy->lowHealthSound && copy->lowHealthSound->loopSource) << i;
        EXPECT_FALSE(copy->lowHealthSound->loopSource->isPlaying()) << i;
        EXPECT_FALSE(copy->lowHealthSound->effectOn) << i;
        auto* particles = body.getComponentInChildren<PlayerParticles>();
        ASSERT_NE(particles, nullptr) << i;  // stays, inert
        EXPECT_FALSE(particles->waterCircles->activeSelf()) << i;
        EXPECT_FALSE(particles->underwaterEffects->activeSelf()) << i;
        // The copy's switch stays in first person and its model shows.
        EXPECT_TRUE(body.findChild("Model/Armature")->activeSelf()) << i;
    }
}

TEST_F(PlayerBodyNetTest, TheMastersDamageAndInfectionReachTheOwnerAndNoCopyChangesVitals) {
    ASSERT_TRUE(inRoom(3));
    PlayerController* owner = spawnOn(1);
    ASSERT_NE(owner, nullptr);
    PlayerController* onHost = copyOn(0, owner);
    PlayerController* onOther = copyOn(2, owner);
    ASSERT_TRUE(onHost && onOther);
    // Vitals a copy could change, away from both clamps.
    for (PlayerController* copy : {onHost, onOther}) {
        // Written straight to the fields, so the owner hears nothing of it. At 50 a wrongly
        // applied hit of 30 or infection of 15 would show, where a value at a limit could hide a
        // change.
        copy->health = 50;
        copy->infection = 50.0f;
    }
    int hostHealth = onHost->health;
    float hostInfection = onHost->infection;

    int infections = 0;
    plat::GameObject* listener = nullptr;
    {
        plat::DeviceScope scope(net.device(1));
        listener = net.device(1).engine().createObject("Listener");
    }
    // Subscribed on the owner's body only, to count how often an accepted infection call raises
    // the event.
    owner->OnInfection.subscribe(listener, [&] { ++infections; });

    {
        plat::DeviceScope scope(net.device(0));
        // Called on the host's copy, these travel as remote calls and only the owner applies them:
        // health goes from 100 to 70 and infection from 100 down to 85.
        onHost->takeDamage(30, false);  // a zombie's hit, on the host
        onHost->GetInfected(15);
    }
    net.steps(3);
    EXPECT_EQ(owner->health, 70);
    EXPECT_FLOAT_EQ(owner->infection, 85.0f);
    EXPECT_EQ(infections, 1);
    EXPECT_EQ(onHost->health, hostHealth);  // the copies keep what they had
    EXPECT_FLOAT_EQ(onHost->infection, hostInfection);
    EXPECT_EQ(onOther->health, hostHealth);
    EXPECT_FLOAT_EQ(onOther->infection, hostInfection);
    int host = net.client(0).localActor();
    // The third device did receive both calls, in order and from the host, so its unchanged vitals
    // mean that it ignored them.
    EXPECT_EQ(body_test::callsOf(&onOther->gameObject()),
              (Calls{"takeDamageRpc 30 f from " + std::to_string(host),
                     "GetInfectedRpc 15 from " + std::to_string(host)}));
}

TEST_F(PlayerBodyNetTest, ForgedCallsFromAnotherClientAreRefusedByTheOwner) {
    ASSERT_TRUE(inRoom(3));
    PlayerController* owner = spawnOn(1);
    ASSERT_NE(owner, nullptr);
    PlayerController* forger = copyOn(2, owner);
    ASSERT_NE(forger, nullptr);
    {
        plat::DeviceScope scope(net.device(2));
        // The first two go through the ordinary methods and the next two are raw calls on the
        // view. All of them leave from device 2, which neither owns the body nor hosts the room.
        forger->takeDamage(40, true);  // a player's hit with pvp off
        forger->GetInfected(50);
        forger->pv->rpc("DieRpc", plat::net::RpcTarget::Others, {});
        forger->pv->rpc("setWalkingState", plat::net::RpcTarget::Others, {plat::Value(2)});
    }
    net.steps(3);
    // Each forged call is checked twice, by the state it would have changed and by the refusal in
    // the log. The vitals are judged on the owner's device, the death and the walking state on the
    // host's copy.
    EXPECT_EQ(owner->health, 100);
    EXPECT_FLOAT_EQ(owner->infection, 100.0f);
    EXPECT_TRUE(logged(1, "remote call 'takeDamageRpc' from actor 3 refused"));
    EXPECT_TRUE(logged(1, "remote call 'GetInfectedRpc' from actor 3 refused"));
    PlayerController* onHost = copyOn(0, owner);
    EXPECT_TRUE(onHost->gameObject().activeSelf());
    EXPECT_TRUE(onHost->alive);
    EXPECT_EQ(onHost->appliedWalkingState, WalkingState::standing);
    EXPECT_TRUE(logged(0, "remote call 'DieRpc' from actor 3 refused"));
    EXPECT_TRUE(logged(0, "remote call 'setWalkingState' from actor 3 refused"));
}

TEST_F(PlayerBodyNetTest, WithPvpOnAnotherPlayersHitReachesTheOwner) {
    ASSERT_TRUE(inRoom(3));
    PlayerController* owner = spawnOn(1);
    ASSERT_NE(owner, nullptr);
    PlayerController* hitter = copyOn(2, owner);
    ASSERT_NE(hitter, nullptr);
    {
        plat::DeviceScope scope(net.device(1));
        // Set on device 1 alone; the hitter's device is left as it was, which shows that its
        // setting plays no part.
        ServerManager::pvp = true;  // the owner's reading of the room decides
    }
    {
        plat::DeviceScope scope(net.device(2));
        // The same hit is refused in the forged-call test, where pvp is off. Here it lands and
        // health falls from 100 to 60.
        hitter->takeDamage(40, true);
    }
    net.steps(3);
    EXPECT_EQ(owner->health, 60);
}

TEST_F(PlayerBodyNetTest, AForgedSpawnLeavesADeadBodyHidden) {
    ASSERT_TRUE(inRoom(3));
    PlayerController* owner = spawnOn(1);
    ASSERT_NE(owner, nullptr);
    {
        plat::DeviceScope scope(net.device(1));
        // The real death comes from the owner and hides the host's copy, which is the state the
        // forged spawn then tries to undo.
        owner->setHealth(0);
    }
    net.steps(3);
    PlayerController* onHost = copyOn(0, owner);
    ASSERT_FALSE(onHost->gameObject().activeSelf());
    {
        plat::DeviceScope scope(net.device(2));
        // A spawn counts only from the body's owner. Were this one obeyed, any client could bring
        // a dead body back into view on the others.
        copyOn(2, owner)->pv->rpc("SpawnRpc", plat::net::RpcTarget::OthersBuffered, {});
    }
    net.steps(3);
    EXPECT_FALSE(onHost->gameObject().activeSelf());
    EXPECT_FALSE(onHost->alive);
    EXPECT_TRUE(logged(0, "remote call 'SpawnRpc' from actor 3 refused"));
}

TEST_F(PlayerBodyNetTest, ALateJoinerGetsNoEarlierWalkingStates) {
    ASSERT_TRUE(inRoom(2));
    PlayerController* owner = spawnOn(1);
    ASSERT_NE(owner, nullptr);
    {
        plat::DeviceScope scope(net.device(1));
        MobileInput::SetMoveAxis({0, 1});
        MobileInput::sprintInput = true;
    }
    net.steps(3);
    // Shows that the running state was sent and applied before device 2 joins; otherwise the empty
    // call list at the end would prove nothing.
    EXPECT_EQ(copyOn(0, owner)->appliedWalkingState, WalkingState::running);
    ASSERT_TRUE(join(2));
    net.steps(3);
    PlayerController* late = copyOn(2, owner);
    ASSERT_NE(late, nullptr);
    // Walking states are not buffered for later arrivals. The late copy starts out standing
    // although the owner was running before it joined, and no call is replayed to it.
    EXPECT_EQ(late->appliedWalkingState, WalkingState::standing);
    EXPECT_TRUE(body_test::callsOf(&late->gameObject()).empty());
}

TEST_F(PlayerBodyNetTest, TheHostsOwnBodyTakesAtMost254WhileTheCallCarriesTheFullAmount) {
    ASSERT_TRUE(inRoom(3));
    PlayerController* hostBody = spawnOn(0);
    ASSERT_NE(hostBody, nullptr);
    {
        plat::DeviceScope scope(net.device(0));
        // Armour of 160 lets 20 of every 100 points through. At 254 that is 50.8, taken as 50
        // whole points, which leaves 50; an uncapped 255 would give 51 and leave 49, so the check
        // can tell the two apart.
        hostBody->SetArmor(160);
        hostBody->takeDamage(255, false);  // (100 - 80) x 254 x 0.01 = 50.8
    }
    net.steps(3);
    EXPECT_EQ(hostBody->health, 50);
    // The cap belongs to the body that takes the hit. The copies are sent the amount as it was
    // passed in, 255.
    EXPECT_EQ(body_test::callsOf(&copyOn(1, hostBody)->gameObject()),
              (Calls{"takeDamageRpc 255 f from 1"}));
}

TEST_F(PlayerBodyNetTest, WalkingStateChangesTravelToTheCopies) {
    ASSERT_TRUE(inRoom(3));
    PlayerController* owner = spawnOn(1);
    ASSERT_NE(owner, nullptr);
    {
        plat::DeviceScope scope(net.device(1));
        // Forward on the stick together with sprint makes the running state; no walking state is
        // set by hand, so the owner has to derive it and send it.
        MobileInput::SetMoveAxis({0, 1});
        MobileInput::sprintInput = true;
    }
    net.steps(3);
    // The owner records what it last sent in syncedWalkingState, while a copy records what it
    // received in appliedWalkingState. The animator flag and the footstep clip show that the copy
    // acted on it too.
    EXPECT_EQ(owner->syncedWalkingState, WalkingState::running);
    for (size_t i : {0u, 2u}) {
        PlayerController* copy = copyOn(i, owner);
        EXPECT_EQ(copy->appliedWalkingState, WalkingState::running) << i;
        EXPECT_TRUE(copy->getComponent<plat::media::Animator>()->getBool("Sprinting"));
        ASSERT_TRUE(copy->feetAudio->clip());
        EXPECT_EQ(copy->feetAudio->clip()->name, "FootstepsRun");
    }
}

TEST_F(PlayerBodyNetTest, HitsBleedOnEveryCopyAndADeathFallsAsARagdollWhereTheSettingSaysSo) {
    ASSERT_TRUE(inRoom(3));
    std::vector<ParticleManager*> pools;
    for (size_t i = 0; i < 3; ++i) {
        plat::DeviceScope scope(net.device(i));
        // Pools, wall and mask are made on each device, because blood and ragdolls are spawned
        // locally by every device from its own pools.
        pools.push_back(particle_test::makePools(net.device(i).engine(), 4));
        // A wall just ahead of where the body stands, for the blood to reach.
        plat::GameObject* wall = net.device(i).engine().createObject("Wall");
        wall->setLayer(body_test::kGroundLayer);
        wall->setStatic(true);
        // The box is 1 deep and centred at z 1.5, so its near face stands at z 1, a metre ahead of
        // a body at the origin.
        wall->transform().setPosition({0, 1.5f, 1.5f});
        wall->addComponent<plat::phys::BoxCollider>()->setSize({6, 4, 1});
        LayerMasks::staticStuffMask = plat::LayerMask{1u << body_test::kGroundLayer};
    }
    {
        plat::DeviceScope scope(net.device(2));
        // Device 2 alone turns the death effect off. It still shows the blood of the hit below,
        // since the setting concerns deaths only.
        GameSettings::playerDeathType = DeathEffectType::none;
    }
    PlayerController* owner = spawnOn(1);
    ASSERT_NE(owner, nullptr);
    {
        plat::DeviceScope scope(net.device(0));
        // Passed as a player's hit with pvp not turned on in this test; it is obeyed because the
        // master sent it.
        copyOn(0, owner)->takeDamage(10, true);  // the master's hit
    }
    net.steps(3);
    // After a hit that does not kill there is blood on each device, the owner's included, and no
    // ragdoll yet.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(particle_test::activeIn(pools[i]->bloodSplattersPool).empty()) << i;
        EXPECT_TRUE(particle_test::activeIn(pools[i]->humanRagdollPool).empty()) << i;
    }

    {
        plat::DeviceScope scope(net.device(1));
        owner->setHealth(0);
    }
    net.steps(3);
    for (size_t i : {0u, 1u}) {
        auto fallen = particle_test::activeIn(pools[i]->humanRagdollPool);
        // One death must take exactly one ragdoll from the pool, on the owner's device as well as
        // on the host's.
        ASSERT_EQ(fallen.size(), 1u) << i;
        auto* ragdoll = fallen[0]->getComponent<ZombieRagdoll>();
        EXPECT_TRUE(ragdoll->active) << i;
        // Where the body died, not at the spawn point it was moved to.
        EXPECT_LT(glm::length(fallen[0]->transform().position()), 0.5f) << i;
    }
    // With the effect set to none no ragdoll falls, yet the body is hidden there just as on the
    // host.
    EXPECT_TRUE(particle_test::activeIn(pools[2]->humanRagdollPool).empty());
    EXPECT_FALSE(copyOn(2, owner)->gameObject().activeSelf());
    EXPECT_FALSE(copyOn(0, owner)->gameObject().activeSelf());
}

// No pools are made here, so there is no ragdoll to take. Both the owner and the host log that and
// carry on: the copy is hidden and the body is marked dead on both sides.
TEST_F(PlayerBodyNetTest, WithoutRagdollsADeathStillHidesTheCopies) {
    ASSERT_TRUE(inRoom(2));
    PlayerController* owner = spawnOn(1);
    {
        plat::DeviceScope scope(net.device(1));
        owner->setHealth(0);
    }
    net.steps(3);
    EXPECT_FALSE(copyOn(0, owner)->gameObject().activeSelf());
    EXPECT_FALSE(copyOn(0, owner)->alive);
    EXPECT_TRUE(logged(0, "no ragdoll for the dead body"));
    EXPECT_TRUE(logged(1, "no ragdoll for the dead body"));
    EXPECT_FALSE(owner->alive);
}

TEST_F(PlayerBodyNetTest, ALateJoinerReplaysSpawnsAndDeathsInOrderAndSeesTheBodyHidden) {
    ASSERT_TRUE(inRoom(2));
    PlayerController* owner = spawnOn(1);
    ASSERT_NE(owner, nullptr);
    {
        plat::DeviceScope scope(net.device(1));
        owner->setHealth(0);  // death: "DieRpc" to the others, buffered
        // Sent by hand in place of a full respawn. It goes to the others only, so the owner's
        // health is put back separately on the next line.
        owner->pv->rpc("SpawnRpc", plat::net::RpcTarget::OthersBuffered, {});  // the respawn
        owner->setHealth(100);
        // Takes the full 100 points, so the owner dies again and sends a second DieRpc.
        owner->takeDamage(100, true);  // a second death
    }
    net.steps(3);
    PlayerController* onHost = copyOn(0, owner);
    EXPECT_FALSE(onHost->gameObject().activeSelf());
    EXPECT_FALSE(onHost->alive);

    // Joins only after the whole sequence has been sent, so what it knows of the body comes from
    // the buffer.
    ASSERT_TRUE(join(2));
    net.steps(3);
    PlayerController* late = copyOn(2, owner);
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(late->gameObject().activeSelf());
    EXPECT_FALSE(late->alive);
    // Order decides the outcome: the replay runs death, spawn, death and ends hidden. With the
    // spawn replayed last, a dead body would be standing on the late device.
    EXPECT_EQ(body_test::callsOf(&late->gameObject()),
              (Calls{"DieRpc from 2", "SpawnRpc from 2", "DieRpc from 2"}));  // damage is not kept

    // The owner's next spawn shows the body everywhere.
    {
        plat::DeviceScope scope(net.device(1));
        // The latest call wins on both kinds of copy, the one that saw each event live and the one
        // that replayed them.
        owner->pv->rpc("SpawnRpc", plat::net::RpcTarget::OthersBuffered, {});
    }
    net.steps(3);
    EXPECT_TRUE(late->gameObject().activeSelf());
    EXPECT_TRUE(late->alive);
    EXPECT_TRUE(onHost->alive);
}

}  // namespace
