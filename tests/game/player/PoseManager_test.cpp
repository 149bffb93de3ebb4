#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/player/AnimationManager.h"
#include "game/player/FirstPersonController.h"
#include "game/player/MobileInput.h"
#include "game/player/PoseManager.h"
#include "game/player/SpeedMultipliers.h"
#include "game/save/PlayerProfile.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_files.h"
#include "platform/net/client.h"
#include "platform/net/network_view.h"
#include "tests/game/player/player_animation_support.h"
#include "tests/support/harness.h"

// The body's types for the prefab test (a list function lives in the types' namespace).
static void registerBodyTypes(plat::Registry& r) {
    registerPlayerAnimationTypes(r);
    PLAT_REGISTER(r, FirstPersonController);
    PLAT_REGISTER(r, SpeedMultipliers);
}

namespace {

constexpr float kCrouch = -1.5f;

// The body as its prefab lays it out: view, animator, facade and poses on the root; the
// movement child with its speed modifiers. The movement itself does not run here.
struct PoseTest : ::testing::Test {
    test::DeviceFixture fx;
    test::PlayerAnimationAssets assets{fx.device()};
    plat::media::Animator* animator = nullptr;
    FirstPersonController* fpc = nullptr;
    SpeedMultipliers* speed = nullptr;
    PoseManager* poses = nullptr;
    std::vector<PlayerPose> raised;

    // `owned`: this device's own body (single-player counts as owning it).
    PoseManager* makeBody(bool owned = true) {
        fx.device().subsystem<plat::net::Client>().setOfflineMode(owned);
        plat::Engine& e = fx.engine();
        e.beginConstruction();
        plat::GameObject* body = e.createObject("Player");
        body->addComponent<plat::net::NetworkView>(7u);
        animator = body->addComponent<plat::media::Animator>();
        auto* anim = body->addComponent<AnimationManager>();
        anim->playerAnimator = animator;
        anim->defaultAnimations = assets.body();
        plat::GameObject* movement = e.createObject("FirstPersonController", body);
        fpc = movement->addComponent<FirstPersonController>();
        fpc->setEnabled(false);
        speed = movement->addComponent<SpeedMultipliers>();
        poses = body->addComponent<PoseManager>();
        poses->crouchSpeedLoss = kCrouch;
        poses->speedControl = speed;
        poses->animator = anim;
        poses->fpsControl = fpc;
        e.endConstruction();
        poses->OnPoseChange.subscribe([this](PlayerPose p) { raised.push_back(p); });
        fx.step();  // start
        return poses;
    }
    std::vector<std::string> modifierNames() const {
        std::vector<std::string> out;
        for (const auto& m : speed->modifiers)
            out.push_back(m.name);
        return out;
    }
};

TEST_F(PoseTest, SetPoseSequences) {
    makeBody();
    struct Step {
        int pose;  // what SetPose is given
        PlayerPose after;
        bool raises;      // the change event ran, with `after`
        float moveSpeed;  // the movement's walking speed (base 4)
    };
    const std::vector<Step> steps = {
        {0, PlayerPose::stand, false, 4.0f},   // the current stance again
        {1, PlayerPose::crouch, true, 2.5f},   // one crouch modifier
        {1, PlayerPose::crouch, false, 2.5f},  // again: still one
        {0, PlayerPose::stand, true, 4.0f},    // taken back exactly
        {1, PlayerPose::crouch, true, 2.5f},   // crouch, stand, crouch: never two
        {5, PlayerPose::crouch, false, 2.5f},  // not a stance: ignored
        {-1, PlayerPose::crouch, false, 2.5f}, {0, PlayerPose::stand, true, 4.0f},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + ": SetPose(" + std::to_string(s.pose) + ")");
        fpc->lookLimitUp = 30.0f;  // as if something narrowed the pitch
        fpc->lookLimitDown = -30.0f;
        PlayerPose before = poses->currentPose;
        raised.clear();
        poses->SetPose(static_cast<PlayerPose>(s.pose));
        EXPECT_EQ(poses->currentPose, s.after);
        EXPECT_EQ(raised, s.raises ? std::vector<PlayerPose>{s.after} : std::vector<PlayerPose>{});
        EXPECT_FLOAT_EQ(fpc->MoveSpeed, s.moveSpeed);
        EXPECT_FLOAT_EQ(fpc->SprintSpeed, s.moveSpeed + 2.0f);
        std::vector<std::string> expected;
        if (s.after == PlayerPose::crouch) expected = {"pose1"};
        EXPECT_EQ(modifierNames(), expected);
        EXPECT_EQ(animator->getInteger("Pose"), static_cast<int>(s.after));
        // Leaving a crouch frees the pitch; nothing else touches it.
        bool leftCrouch = s.raises && before == PlayerPose::crouch;
        EXPECT_FLOAT_EQ(fpc->lookLimitUp, leftCrouch ? 90.0f : 30.0f);
        EXPECT_FLOAT_EQ(fpc->lookLimitDown, leftCrouch ? -90.0f : -30.0f);
    }
    EXPECT_TRUE(fx.device().log().contains("unknown pose 5 ignored"));
}

TEST_F(PoseTest, DeathStandsACrouchingPlayerUp) {
    makeBody();
    poses->SetPose(PlayerPose::crouch);
    fx.step();
    EXPECT_EQ(animator->currentState(animator->layerIndex("LowerBody")), "CrouchIdle");
    poses->HandleDeath();
    EXPECT_EQ(poses->currentPose, PlayerPose::stand);
    EXPECT_TRUE(speed->modifiers.empty());
    EXPECT_EQ(animator->getInteger("Pose"), 0);
    fx.step();
    EXPECT_EQ(animator->currentState(animator->layerIndex("LowerBody")), "Standing");
    poses->HandleDeath();  // standing already: nothing more
    EXPECT_EQ(raised, (std::vector<PlayerPose>{PlayerPose::crouch, PlayerPose::stand}));
}

// The pose button, jump and sprint, frame by frame on the owner.
TEST_F(PoseTest, StanceInputSequences) {
    makeBody();
    struct Frame {
        bool jump, sprint, pose;  // set before the frame (jump and sprint stay as given)
        PlayerPose after;
    };
    const std::vector<Frame> frames = {
        {false, false, true, PlayerPose::crouch},   // press: crouch
        {false, false, false, PlayerPose::crouch},  // stays
        {false, false, true, PlayerPose::stand},    // press again: stand
        {false, false, true, PlayerPose::crouch},
        {false, true, false, PlayerPose::stand},  // sprinting stands up in the same frame
        {false, true, true, PlayerPose::crouch},  // sprint held: a press crouches this frame...
        {false, true, false, PlayerPose::stand},  // ...and the next stands again
        {false, false, true, PlayerPose::crouch},
        {true, false, false, PlayerPose::stand},  // a jump stands up
        {true, false, true, PlayerPose::crouch},  // jump and press: stand, then toggle
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        MobileInput::jumpInput = f.jump;
        MobileInput::sprintInput = f.sprint;
        if (f.pose) MobileInput::SetButton(MobileInput::poseInput.get(), true);
        fx.step();
        EXPECT_EQ(poses->currentPose, f.after);
        EXPECT_FALSE(MobileInput::poseInput.get());       // the press is used up
        EXPECT_EQ(MobileInput::jumpInput.get(), f.jump);  // not ours to clear
        EXPECT_EQ(MobileInput::sprintInput.get(), f.sprint);
        EXPECT_EQ(speed->modifiers.size(), f.after == PlayerPose::crouch ? 1u : 0u);
    }
}

TEST_F(PoseTest, ARemoteCopyIgnoresTheInput) {
    makeBody(false);  // not in a room: someone else's body
    EXPECT_FALSE(poses->isOwner());
    MobileInput::SetButton(MobileInput::poseInput.get(), true);
    fx.steps(3);
    EXPECT_EQ(poses->currentPose, PlayerPose::stand);
    EXPECT_TRUE(MobileInput::poseInput.get());  // left for the local body
    EXPECT_TRUE(speed->modifiers.empty());
}

TEST_F(PoseTest, TheStanceGoesIntoTheProfileAndComesBack) {
    makeBody();
    poses->SetPose(PlayerPose::crouch);
    poses->SavePose();
    EXPECT_EQ(PlayerProfile::current->pose, 1);
    poses->SetPose(PlayerPose::stand);
    poses->SavePose();
    EXPECT_EQ(PlayerProfile::current->pose, 0);

    // A profile stored while crouched restores a crouching player.
    PlayerProfile::current->pose = 1;
    poses->LoadPose();
    EXPECT_EQ(poses->currentPose, PlayerPose::crouch);
    EXPECT_EQ(modifierNames(), std::vector<std::string>{"pose1"});
    EXPECT_EQ(animator->getInteger("Pose"), 1);

    // A stance the game does not know (a damaged or foreign profile) changes nothing.
    PlayerProfile::current->pose = 9;
    poses->LoadPose();
    EXPECT_EQ(poses->currentPose, PlayerPose::crouch);
    EXPECT_TRUE(fx.device().log().contains("unknown pose 9 ignored"));
}

TEST_F(PoseTest, MissingReferencesAreLoggedAndTheirStepSkipped) {
    makeBody();
    poses->speedControl = nullptr;
    poses->fpsControl = nullptr;
    poses->SetPose(PlayerPose::crouch);
    poses->SetPose(PlayerPose::stand);
    EXPECT_EQ(poses->currentPose, PlayerPose::stand);
    EXPECT_EQ(raised.size(), 2u);  // the rest of each change still happens
    EXPECT_EQ(animator->getInteger("Pose"), 0);
    EXPECT_TRUE(fx.device().log().contains("speedControl: variable not assigned!"));
    EXPECT_TRUE(fx.device().log().contains("fpsControl: variable not assigned!"));
}

// The body's authored fields for animation and poses, as a prefab file gives them, over the
// game's own controllers.
const char* const kBodyPrefab = R"({
  "tag": "Player",
  "components": [
    {"type": "NetworkView"},
    {"type": "Animator"},
    {"type": "AnimationManager", "fields": {
      "playerAnimator": "Player",
      "HandsAnimBools": ["Emoting", "Standing", "Aiming", "Reloading", "Idle", "Punching", "Use"],
      "LegAnimBools": ["Standing", "Walking", "Sprinting"],
      "defaultAnimations": "PlayerBody",
      "cameraAnimator": "Player/FirstPersonController/Camera",
      "punchAnimDamagePoint": 0.25, "punchAnimDuration": 0.6,
      "rootBone": "Player/Model/Hips"}},
    {"type": "PoseManager", "fields": {
      "crouchSpeedLoss": -1.5,
      "speedControl": "Player/FirstPersonController",
      "animator": "Player",
      "fpsControl": "Player/FirstPersonController"}}
  ],
  "children": [
    {"name": "Model", "children": [
      {"name": "Hips", "transform": {"position": [0, 1, 0]}, "children": [
        {"name": "Spine", "transform": {"position": [0, 0.3, 0]}}]}]},
    {"name": "FirstPersonController", "components": [
      {"type": "FirstPersonController", "enabled": false},
      {"type": "SpeedMultipliers"}],
     "children": [
      {"name": "Camera", "transform": {"position": [0, 1.6, 0]}, "components": [
        {"type": "Animator", "fields": {
          "controller": {"folder": "AnimatorControllers", "id": "FirstPersonCamera"}}}]}]}
  ]
})";

TEST(AuthoredBody, ThePrefabWiresTheFacadeAndThePoses) {
    // A scratch asset tree: the game's controllers and layer table, and the body above.
    test::TempDir dir;
    const std::filesystem::path game = plat::defaultAssetsRoot();
    for (const char* folder : {"AnimatorControllers", "AnimatorOverrides", "settings"}) {
        std::filesystem::copy(game / folder, dir.path() / folder,
                              std::filesystem::copy_options::recursive);
    }
    std::filesystem::create_directories(dir.path() / "prefabs");
    std::ofstream(dir.path() / "prefabs" / "Player.json") << kBodyPrefab;

    test::DeviceFixture fx;
    fx.device().subsystem<plat::net::Client>().setOfflineMode(true);
    plat::useAuthoredData(fx.device(), plat::Registry::build(registerBodyTypes), dir.path());
    plat::GameObject* body = fx.engine().instantiate("Player");
    ASSERT_NE(body, nullptr);
    fx.step();
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Error), 0u);

    auto* anim = body->getComponent<AnimationManager>();
    auto* poses = body->getComponent<PoseManager>();
    ASSERT_TRUE(anim && poses);
    ASSERT_TRUE(anim->playerAnimator && anim->cameraAnimator && anim->defaultAnimations);
    EXPECT_EQ(anim->playerAnimator->controller()->name(), "PlayerBody");
    EXPECT_EQ(anim->cameraAnimator->controller()->name(), "FirstPersonCamera");
    EXPECT_EQ(anim->HandsAnimBools.size(), 7u);
    EXPECT_FLOAT_EQ(anim->punchAnimDuration, 0.6f);
    ASSERT_EQ(anim->rootBone.childBones.size(), 1u);  // Hips and its Spine, captured
    EXPECT_TRUE(poses->isOwner());
    ASSERT_TRUE(poses->speedControl && poses->animator && poses->fpsControl);

    // The wiring works end to end: the pose button crouches the body and slows it.
    MobileInput::SetButton(MobileInput::poseInput.get(), true);
    fx.step();
    EXPECT_EQ(poses->currentPose, PlayerPose::crouch);
    EXPECT_FLOAT_EQ(poses->fpsControl->MoveSpeed, 2.5f);
    fx.step();
    auto& animator = *anim->playerAnimator;
    EXPECT_EQ(animator.currentState(animator.layerIndex("LowerBody")), "CrouchIdle");
    anim->playCameraEffect("TakeDamage");
    EXPECT_EQ(anim->cameraAnimator->currentState(), "TakeDamage");
}

}  // namespace
