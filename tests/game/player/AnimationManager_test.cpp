/*
 * Drives an AnimationManager against a real Animator and the authored controllers, and reads the
 * results back from the animator rather than from the manager. The fixture builds one small body
 * per test and runs its first frame, so the tests begin with the default controller running and
 * the hands idle. The tests then cover the two bool groups, controller swaps, camera effects, a
 * missing animator and the skeleton reset. Parameter writes can be read back at once, while states
 * reached through transitions need a step first. The tests outside the fixture check the authored
 * data itself and values written before the manager's start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/player/AnimationManager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "tests/game/player/player_animation_support.h"
#include "tests/support/harness.h"

using plat::media::Animator;
using plat::media::AnimatorRecord;

namespace {

// The upper-body group: switching to one of these clears the rest. The spelling must match the
// controller's bool parameters, since the manager passes the names on as they are.
const std::vector<std::string> kHands = {"Emoting", "Standing", "Aiming", "Reloading",
                                         "Idle",    "Punching", "Use"};
// The lower-body group. "Standing" is in both lists, so a switch in either group can clear it for
// the other.
const std::vector<std::string> kLegs = {"Standing", "Walking", "Sprinting"};

// A body as the prefab builds it: the animator and the facade on the root, a small skeleton
// under a model, and a camera rig with its own animator.
struct AnimationManagerTest : ::testing::Test {
    // Declared before the assets, which are built from its device: members are constructed in this
    // order and destroyed in reverse.
    test::DeviceFixture fx;
    test::PlayerAnimationAssets assets{fx.device()};
    plat::GameObject* body = nullptr;
    plat::GameObject* hips = nullptr;
    plat::GameObject* camera = nullptr;
    // The body's animator and the camera rig's are separate, so a camera effect leaves the body's
    // layers alone.
    Animator* animator = nullptr;
    Animator* cameraAnimator = nullptr;
    AnimationManager* anim = nullptr;

    void SetUp() override {
        plat::Engine& e = fx.engine();
        // Components added between the two construction calls can have their fields filled in
        // before they wake. The root bone and the default controller must be set inside this
        // bracket; the last test shows what is logged when the bone is left out.
        e.beginConstruction();
        body = e.createObject("Body");
        animator = body->addComponent<Animator>();
        plat::GameObject* model = e.createObject("Model", body);
        hips = e.createObject("Hips", model);
        // Each bone gets a local position of its own, so a reset that mixed two bones up would
        // show. The reset test also relies on the creation order here: Hips, Spine, Head, LegL,
        // LegR.
        hips->transform().setLocalPosition({0, 1, 0});
        plat::GameObject* spine = e.createObject("Spine", hips);
        spine->transform().setLocalPosition({0, 0.3f, 0});
        e.createObject("Head", spine)->transform().setLocalPosition({0, 0.5f, 0.05f});
        e.createObject("LegL", hips)->transform().setLocalPosition({-0.1f, -0.1f, 0});
        e.createObject("LegR", hips)->transform().setLocalPosition({0.1f, -0.1f, 0});
        camera = e.createObject("CameraRig", body);
        cameraAnimator = camera->addComponent<Animator>();
        cameraAnimator->setController(assets.camera());
        anim = body->addComponent<AnimationManager>();
        anim->playerAnimator = animator;
        anim->HandsAnimBools = kHands;
        anim->LegAnimBools = kLegs;
        anim->defaultAnimations = assets.body();
        anim->cameraAnimator = cameraAnimator;
        anim->setRootBone(hips);
        e.endConstruction();
        fx.step();  // start: the defaults and "IdleHands"
    }

    // Reads each name from the animator into a map, so a test can check a whole group and not just
    // the bool it switched.
    std::map<std::string, bool> bools(const std::vector<std::string>& names) {
        std::map<std::string, bool> out;
        for (const auto& n : names)
            out[n] = animator->getBool(n);
        return out;
    }
};

TEST_F(AnimationManagerTest, StartRunsTheDefaultsAndIdleHands) {
    EXPECT_EQ(animator->controller(), anim->defaultAnimations);
    int upper = animator->layerIndex("UpperBody");
    // A missing layer would give an index that cannot be used below, so the test stops here
    // instead of reading a state with it.
    ASSERT_GE(upper, 0);
    EXPECT_EQ(animator->currentState(upper), "IdleHands");
}

// Each group switch leaves exactly the named bool true among the group's names and leaves
// the other group alone, except "Standing", which both groups hold.
TEST_F(AnimationManagerTest, GroupSwitchesAreExclusiveWithinTheirGroup) {
    // One switch and the complete set of bools that should be true after it, across both groups.
    struct Case {
        std::string parameter, group;
        std::vector<std::string> trueAfter;  // every other name of both groups reads false
    };
    // Each case starts from lower "Walking" and upper "Aiming".
    const std::vector<Case> cases = {
        {"Sprinting", "LowerBody", {"Sprinting", "Aiming"}},
        {"Standing", "LowerBody", {"Standing", "Aiming"}},
        {"Reloading", "UpperBody", {"Reloading", "Walking"}},
        {"Punching", "Arms", {"Punching", "Walking"}},  // any other text means the upper body
        {"Use", "", {"Use", "Walking"}},
        {"Standing", "UpperBody", {"Standing", "Walking"}},
    };
    // "Standing" is already among the hand names, so only the other two leg names are added: nine
    // distinct names, none checked twice.
    std::vector<std::string> all = kHands;
    all.insert(all.end(), {"Walking", "Sprinting"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter + " in " + c.group);
        // These two calls also undo the case before. After "Sprinting" in the lower group, for
        // example, "Walking" clears it again, and "Aiming" clears whichever hand name was left
        // true.
        anim->setAnimation("Walking", "LowerBody");
        anim->setAnimation("Aiming", "UpperBody");
        anim->setAnimation(c.parameter, c.group);
        for (const auto& [name, value] : bools(all)) {
            // For "Standing" in "LowerBody", "Walking" goes false as a leg name, while "Aiming"
            // stays true because the leg list does not hold it.
            bool expected =
                std::find(c.trueAfter.begin(), c.trueAfter.end(), name) != c.trueAfter.end();
            EXPECT_EQ(value, expected) << name;
        }
    }
}

TEST_F(AnimationManagerTest, StandingIsClearedBySwitchingTheOtherGroup) {
    anim->setAnimation("Standing", "LowerBody");
    anim->setAnimation("Aiming", "UpperBody");
    EXPECT_FALSE(animator->getBool("Standing"));  // kept as designed: both groups hold it

    // The same in the other direction: the upper switch sets "Standing", then the lower switch to
    // "Walking" clears it as one of the leg names.
    anim->setAnimation("Standing", "UpperBody");  // un-aim
    anim->setAnimation("Walking", "LowerBody");
    EXPECT_FALSE(animator->getBool("Standing"));
    EXPECT_TRUE(animator->getBool("Walking"));
}

TEST_F(AnimationManagerTest, AParameterOutsideTheGroupIsStillSetTrue) {
    anim->setAnimation("Walking", "LowerBody");
    // "HasItem" is in neither list. The upper names are cleared, the parameter is set all the
    // same, and "Walking" survives because it is not an upper name.
    anim->setAnimation("HasItem", "UpperBody");
    EXPECT_TRUE(animator->getBool("HasItem"));
    EXPECT_TRUE(animator->getBool("Walking"));
}

TEST_F(AnimationManagerTest, IdleHandsClearsTheUpperGroupAndPlaysIdleHands) {
    anim->setAnimation("Walking", "LowerBody");
    anim->setAnimation("Punching", "UpperBody");
    // The punch state needs both the bool and an index, and the step lets the transition run.
    // Without it the hands would still be idle and the check after the reset would prove nothing.
    anim->setInt("PunchIndex", 2);
    fx.step();
    int upper = animator->layerIndex("UpperBody");
    EXPECT_NE(animator->currentState(upper), "IdleHands");

    anim->setIdleHands();
    for (const auto& [name, value] : bools(kHands))
        EXPECT_FALSE(value) << name;
    EXPECT_TRUE(animator->getBool("Walking"));
    // No step runs after the call, so the manager must have played the state directly and not
    // waited for a transition.
    EXPECT_EQ(animator->currentState(upper), "IdleHands");
}

// Equipping while crouched and walking, then putting the item away: ints, floats and bools
// survive both swaps; a pending trigger does not.
TEST_F(AnimationManagerTest, ControllerSwapsKeepValuesButNotTriggers) {
    anim->setInt("Pose", 1);
    anim->setAnimation("Walking", "LowerBody");
    anim->setFloat("ReloadSpeed", 1.5f);
    animator->setBool("Swimming", true);
    // Left pending on purpose: a step before the swap could let a transition use the trigger up.
    animator->setTrigger("Equip");

    auto rifle = assets.overrideSet("RifleHands");
    ASSERT_TRUE(rifle);
    anim->setControllerOverride(rifle);
    EXPECT_EQ(animator->controller(), rifle);
    EXPECT_EQ(animator->getInteger("Pose"), 1);
    EXPECT_TRUE(animator->getBool("Walking"));
    // The controller's own default for "Standing" is true, so a swap that fell back to the
    // defaults instead of restoring values would fail here.
    EXPECT_FALSE(animator->getBool("Standing"));
    EXPECT_TRUE(animator->getBool("Swimming"));
    EXPECT_FLOAT_EQ(animator->getFloat("ReloadSpeed"), 1.5f);
    EXPECT_FALSE(animator->getBool("Equip"));  // a trigger reads as a bool
    // Since a trigger can be read through the bool getter, the saved list must leave it out by its
    // type; restoring it as a bool could fire the equip again.
    for (const auto& [name, value] : anim->savedBools())
        EXPECT_NE(name, "Equip");

    // Raised again so that the way back to the defaults is tested with a pending trigger too.
    animator->setTrigger("Equip");
    anim->setDefaultAnimations();
    EXPECT_EQ(animator->controller(), anim->defaultAnimations);
    EXPECT_EQ(animator->getInteger("Pose"), 1);
    EXPECT_TRUE(animator->getBool("Walking"));
    EXPECT_FLOAT_EQ(animator->getFloat("ReloadSpeed"), 1.5f);
    EXPECT_FALSE(animator->getBool("Equip"));
    EXPECT_EQ(animator->currentState(animator->layerIndex("UpperBody")), "IdleHands");
}

TEST_F(AnimationManagerTest, NoOverrideMeansTheDefaultAnimations) {
    anim->setControllerOverride(assets.overrideSet("PistolHands"));
    anim->setInt("Pose", 1);
    anim->setControllerOverride(nullptr);
    EXPECT_EQ(animator->controller(), anim->defaultAnimations);
    EXPECT_EQ(animator->getInteger("Pose"), 1);

    // Without defaults either, the running controller stays.
    auto pistol = assets.overrideSet("PistolHands");
    // A real override is put on first, so that staying on the running controller can be told apart
    // from falling back to the defaults.
    anim->setControllerOverride(pistol);
    anim->defaultAnimations = nullptr;
    anim->setControllerOverride(nullptr);
    EXPECT_EQ(animator->controller(), pistol);
    anim->setDefaultAnimations();  // nothing without defaults
    EXPECT_EQ(animator->controller(), pistol);
}

TEST_F(AnimationManagerTest, ParametersAndPlaysReachTheAnimator) {
    animator->clearJournal();
    std::string param = "UseSpeed";
    anim->setFloat(param, 0.5f);
    anim->setInt("EmoteIndex", 3);
    anim->playAnimation("BreakAction");
    EXPECT_FLOAT_EQ(animator->getFloat("UseSpeed"), 0.5f);
    EXPECT_EQ(animator->getInteger("EmoteIndex"), 3);
    EXPECT_EQ(animator->currentState(animator->layerIndex("UpperBody")), "BreakAction");

    // Counted before the call, so warnings from the setup do not matter and exactly one new one is
    // expected.
    size_t warnings = fx.device().log().count(plat::LogKind::Warning);
    anim->setInt("NoSuchParameter", 1);  // the animator's own warning, nothing else
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Warning), warnings + 1);
}

TEST_F(AnimationManagerTest, CameraEffectsPlayOnlyOnAnActiveCamera) {
    anim->playCameraEffect("TakeDamage");
    EXPECT_EQ(cameraAnimator->currentState(), "TakeDamage");
    fx.steps(60);  // the effect plays out
    EXPECT_EQ(cameraAnimator->currentState(), "Idle");

    camera->setActive(false);  // third person
    // The first effect has already entered states. Emptying the journal means that any entry found
    // below comes from the call on the inactive camera.
    cameraAnimator->clearJournal();
    anim->playCameraEffect("HitEffect");
    EXPECT_TRUE(cameraAnimator->statesEntered().empty());

    size_t logged = fx.device().log().recent().size();
    // Unlike a missing body animator, a missing camera animator is an accepted state and must not
    // add a log line of any kind.
    anim->cameraAnimator = nullptr;
    anim->playCameraEffect("HitEffect");
    EXPECT_EQ(fx.device().log().recent().size(), logged);  // silently nothing
}

TEST_F(AnimationManagerTest, WithoutAnAnimatorEveryCallIsLoggedAndSkipped) {
    anim->playerAnimator = nullptr;
    size_t errors = fx.device().log().count(plat::LogKind::Error);
    anim->setAnimation("Walking", "LowerBody");
    anim->setIdleHands();
    anim->setInt("Pose", 1);
    // A real set is passed so that the call does not take the route to the defaults. Each of the
    // four calls must log exactly one error, which makes the total four.
    anim->setControllerOverride(assets.overrideSet("RifleHands"));
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Error), errors + 4);
    EXPECT_TRUE(fx.device().log().contains("Animator not set or incorrect!"));
}

TEST_F(AnimationManagerTest, ResetBonePositionsRestoresEverySkeletonBone) {
    std::vector<plat::GameObject*> bones;
    std::vector<std::pair<glm::vec3, glm::quat>> captured;
    // A std::function, because the lambda calls itself by name. It visits a parent before its
    // children, giving Hips 0, Spine 1, Head 2, LegL 3, LegR 4, with the captured poses at the
    // same indices.
    std::function<void(plat::GameObject*)> collect = [&](plat::GameObject* o) {
        bones.push_back(o);
        captured.emplace_back(o->transform().localPosition(), o->transform().localRotation());
        for (auto* c : o->children())
            collect(c);
    };
    collect(hips);
    ASSERT_EQ(bones.size(), 5u);

    // A ragdoll-like tumble of every bone.
    for (size_t i = 0; i < bones.size(); ++i) {
        // Bone 3, for example, moves to (3, 6, -1) and turns to (30, 45, 90) degrees, away from
        // its captured pose in both respects.
        bones[i]->transform().setLocalPosition({float(i), 2.0f * i, -1.0f});
        bones[i]->transform().setLocalEulerAngles({10.0f * i, 45.0f, 90.0f});
    }
    anim->ResetBonePositions();
    for (size_t i = 0; i < bones.size(); ++i) {
        SCOPED_TRACE(bones[i]->name());
        glm::vec3 p = bones[i]->transform().localPosition();
        EXPECT_NEAR(glm::distance(p, captured[i].first), 0.0f, 1e-6f);
        glm::quat q = bones[i]->transform().localRotation();
        // A quaternion and its negative are the same rotation, so the absolute value of the dot
        // product is compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(q, captured[i].second)), 1.0f, 1e-6f);
    }

    // A bone removed since (a dropped limb) is skipped with its children; the rest restore.
    bones[1]->transform().setLocalPosition({5, 5, 5});
    // Spine comes before the removed Head in the captured order and LegR after it, so restoring
    // both shows that the reset carries on past the gap.
    bones[4]->transform().setLocalPosition({5, 5, 5});
    // The step lets the removal finish before the reset. From here on bones[2] must not be used,
    // as its object is gone.
    fx.engine().destroy(bones[2]);  // Head
    fx.step();
    anim->ResetBonePositions();
    EXPECT_EQ(bones[1]->transform().localPosition(), captured[1].first);
    EXPECT_EQ(bones[4]->transform().localPosition(), captured[4].first);
}

// Every name the body's code sets on the animator, with its kind; the walking, emote, gun,
// punch and movement code all write into this one controller.
TEST(AuthoredAnimation, TheControllersHoldEveryNameTheirCallersUse) {
    test::DeviceFixture fx;
    test::PlayerAnimationAssets assets{fx.device()};
    auto body = assets.body();
    ASSERT_TRUE(body);
    using T = plat::media::AnimatorParameterType;
    const std::vector<std::pair<std::string, T>> names = {
        {"Standing", T::Bool},     {"Walking", T::Bool},   {"Sprinting", T::Bool},
        {"Emoting", T::Bool},      {"Aiming", T::Bool},    {"Reloading", T::Bool},
        {"Idle", T::Bool},         {"Punching", T::Bool},  {"Use", T::Bool},
        {"Grounded", T::Bool},     {"Swimming", T::Bool},  {"HasItem", T::Bool},
        {"EmoteIndex", T::Int},    {"Pose", T::Int},       {"PunchIndex", T::Int},
        {"ReloadSpeed", T::Float}, {"UseSpeed", T::Float}, {"AimProgress", T::Float},
        {"Equip", T::Trigger}};
    for (const auto& [name, type] : names) {
        int i = body->parameterIndex(name);
        // An index below zero means the name is missing, and would be out of range for the
        // parameter list on the next line.
        ASSERT_GE(i, 0) << name;
        EXPECT_EQ(body->parameters[i].type, type) << name;
    }
    // The body starts standing and grounded; speed factors start at 1.
    EXPECT_TRUE(body->parameters[body->parameterIndex("Standing")].defaultBool);
    EXPECT_TRUE(body->parameters[body->parameterIndex("Grounded")].defaultBool);
    EXPECT_FLOAT_EQ(body->parameters[body->parameterIndex("ReloadSpeed")].defaultFloat, 1.0f);

    int upper = body->layerIndex("UpperBody");
    ASSERT_GE(upper, 0);
    ASSERT_GE(body->layerIndex("LowerBody"), 0);
    for (const char* state : {"IdleHands", "BreakAction", "Emote1", "Emote8"}) {
        EXPECT_TRUE(body->layers[upper].findState(state)) << state;
    }
    auto camera = assets.camera();
    ASSERT_TRUE(camera);
    for (const char* state : {"HitEffect", "TakeDamage"}) {
        EXPECT_TRUE(camera->layers[0].findState(state)) << state;
    }

    // Each override set sits on the body's controller and only replaces clips it plays.
    auto sets =
        assets.catalogue().load<plat::media::AnimatorOverrideController>("AnimatorOverrides");
    EXPECT_GE(sets.size(), 4u);
    for (const auto& set : sets) {
        SCOPED_TRACE(set->name());
        // Compares the pointers: a set built on another copy of the controller would fail even
        // with equal contents.
        EXPECT_EQ(set->base(), body);
        for (const auto& [original, clip] : set->overrides()) {
            // Set when a state in some layer plays a clip of the replaced name. An entry that
            // matches no state would have no effect, which usually means a misspelt clip name.
            bool used = false;
            for (const auto& layer : body->layers) {
                for (const auto& state : layer.states)
                    used |= state.clip.name == original;
            }
            EXPECT_TRUE(used) << original;
        }
    }
    // Counted from the device's creation, so loading the controllers and override sets must not
    // log a problem either.
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Error), 0u);
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Warning), 0u);
}

// What the body shows for the states the rest of its code sets, frame by frame.
TEST_F(AnimationManagerTest, TheBodyFollowsItsWalkingPoseAndHands) {
    int lower = animator->layerIndex("LowerBody");
    int upper = animator->layerIndex("UpperBody");
    // One action and the states expected a single frame later. The steps share one body, so each
    // starts from what the one before left and their order matters.
    struct Step {
        std::string what;
        std::function<void()> act;
        std::string legs, hands;
    };
    // After "aim" all three leg bools are false, yet the legs go on to "CrouchIdle" and then
    // "Standing": with no leg bool set, the pose alone picks the resting state. After "land" the
    // sprint returns by itself, because "Sprinting" stayed true in the air.
    const std::vector<Step> steps = {
        {"walk", [&] { anim->setAnimation("Walking", "LowerBody"); }, "Walking", "IdleHands"},
        {"crouch", [&] { anim->setInt("Pose", 1); }, "CrouchWalking", "IdleHands"},
        {"stop", [&] { anim->setAnimation("Standing", "LowerBody"); }, "CrouchIdle", "IdleHands"},
        {"aim (clears Standing)", [&] { anim->setAnimation("Aiming", "UpperBody"); }, "CrouchIdle",
         "Aim"},
        {"stand up", [&] { anim->setInt("Pose", 0); }, "Standing", "Aim"},
        {"un-aim", [&] { anim->setAnimation("Standing", "UpperBody"); }, "Standing", "IdleHands"},
        {"sprint", [&] { anim->setAnimation("Sprinting", "LowerBody"); }, "Sprinting", "IdleHands"},
        {"jump", [&] { animator->setBool("Grounded", false); }, "Falling", "IdleHands"},
        {"land", [&] { animator->setBool("Grounded", true); }, "Sprinting", "IdleHands"},
        {"swim", [&] { animator->setBool("Swimming", true); }, "Swimming", "IdleHands"},
        {"float", [&] { anim->setAnimation("Standing", "LowerBody"); }, "SwimIdle", "IdleHands"},
        {"out", [&] { animator->setBool("Swimming", false); }, "Standing", "IdleHands"},
        {"punch",
         [&] {
             // The bool opens the punch and the index picks which one: 1 gives "Punch1". Both are
             // set before the step, so the transition sees them together.
             anim->setAnimation("Punching", "UpperBody");
             anim->setInt("PunchIndex", 1);
         },
         "Standing", "Punch1"},
        {"punch over", [&] { anim->setIdleHands(); }, "Standing", "IdleHands"},
        {"emote",
         [&] {
             anim->setAnimation("Emoting", "UpperBody");
             anim->setInt("EmoteIndex", 3);
         },
         "Standing", "Emote3"},
        {"emote ends", [&] { animator->setBool("Emoting", false); }, "Standing", "IdleHands"},
        {"equip",
         [&] {
             // The swap must come first, as it drops pending triggers; a trigger raised before it
             // would be lost and the equip would not play.
             anim->setControllerOverride(assets.overrideSet("RifleHands"));
             animator->setTrigger("Equip");
         },
         "Standing", "Equip"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        fx.step();
        EXPECT_EQ(animator->currentState(lower), s.legs);
        EXPECT_EQ(animator->currentState(upper), s.hands);
    }
    // The state keeps the base controller's name, "Equip", while the clip comes from the override,
    // so only the clip shows that the rifle's set is in use.
    EXPECT_EQ(animator->currentClip(upper)->name, "RifleEquip");
    // Enough frames for the equip to play out and the hands to return to idle, now with the
    // rifle's own idle clip.
    fx.steps(60);
    EXPECT_EQ(animator->currentState(upper), "IdleHands");
    EXPECT_EQ(animator->currentClip(upper)->name, "RifleIdle");
}

TEST(AnimationManagerCreation, ParametersWrittenBeforeStartSurvive) {
    // The movement writes "Grounded" and "Swimming" in its own start, which may run first.
    test::DeviceFixture fx;
    test::PlayerAnimationAssets assets{fx.device()};
    plat::Engine& e = fx.engine();
    e.beginConstruction();
    plat::GameObject* body = e.createObject("Body");
    auto* animator = body->addComponent<Animator>();
    auto* anim = body->addComponent<AnimationManager>();
    anim->playerAnimator = animator;
    anim->defaultAnimations = assets.body();
    e.endConstruction();
    // Already logged before the first step, so the missing bone is noticed as construction ends
    // and not in start.
    EXPECT_TRUE(fx.device().log().contains("rootBone: variable not assigned!"));

    animator->setBool("Swimming", true);
    // The controller's default for "Grounded" is true, so false can only be read below if start
    // kept the earlier value when it put the controller on.
    animator->setBool("Grounded", false);
    fx.step();
    EXPECT_EQ(animator->controller(), assets.body());
    EXPECT_TRUE(animator->getBool("Swimming"));
    EXPECT_FALSE(animator->getBool("Grounded"));
    anim->ResetBonePositions();  // nothing captured: nothing to do
}

}  // namespace
