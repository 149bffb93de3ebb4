// The movement controller in small physics scenes: walking and sprinting speeds with the
// speed modifiers, easing, jumping, falls and their damage, water and looking.

#include <algorithm>
#include <filesystem>

#include "game/ui/PlayerCanvas.h"
#include "platform/core/registry.h"
#include "platform/core/scene_files.h"
#include "platform/physics/physics_types.h"
#include "tests/game/player/FirstPersonController_scene.h"
#include "tests/game/world/world_test_support.h"

inline void registerMovementTestTypes(plat::Registry& r) {
    plat::phys::registerPhysicsTypes(r);
    PLAT_REGISTER(r, FirstPersonController);
    PLAT_REGISTER(r, SpeedMultipliers);
    PLAT_REGISTER(r, BasicRigidBodyPush);
}

namespace movement_test {
namespace {

using WS = WalkingState;
using Strings = std::vector<std::string>;

// Euler angles read back in [0, 360): the distance between two angles.
float angleGap(float a, float b) {
    return std::abs(std::remainder(a - b, 360.0f));
}

struct FpcStart : MovementScene {};

TEST_F(FpcStart, StartsUprightOutOfTheWaterWithOneBodyEvent) {
    floorAt(0.0f);
    spawn({0, 0, 0});
    root->transform().setEulerAngles({20, 30, 0});
    model->transform().setLocalPosition({1, 2, 3});
    fpc->rotationX = 25.0f;
    step();
    EXPECT_FALSE(FirstPersonController::swimming.get());
    EXPECT_EQ(bodyEvents, (std::vector<bool>{false}));
    EXPECT_TRUE(headEvents.empty());
    EXPECT_LT(angleGap(root->transform().eulerAngles().x, 0.0f), 1e-3f);
    EXPECT_LT(angleGap(root->transform().eulerAngles().y, 30.0f), 1e-3f);
    EXPECT_EQ(model->transform().localPosition(), glm::vec3(0.0f));
    EXPECT_LT(angleGap(camera->transform().localEulerAngles().x, 25.0f), 1e-3f);
    EXPECT_FLOAT_EQ(fpc->jumpTimeoutDelta, 0.1f - kDt);
}

// ---- walking

struct FpcWalk : MovementScene {
    // Walks forward for one second and returns the distance covered.
    float walk(glm::vec2 axis, bool sprint) {
        MobileInput::moveAxis = axis;
        MobileInput::sprintInput = sprint;
        glm::vec3 from = pos();
        run(1.0f);
        glm::vec3 d = pos() - from;
        return glm::length(glm::vec2(d.x, d.z));
    }
};

TEST_F(FpcWalk, SpeedFollowsSprintTheSprintAbilityAndTheModifiers) {
    struct Case {
        const char* name;
        bool sprint;
        bool canSprint;
        std::vector<std::pair<std::string, float>> modifiers;
        float distance;
        WS state;
    };
    const Case cases[] = {
        {"walk", false, true, {}, 4.0f, WS::walking},
        {"sprint", true, true, {}, 6.0f, WS::running},
        {"broken bone, sprint held", true, false, {{"broken_bone", -2}}, 2.0f, WS::running},
        {"broken bone, walking", false, false, {{"broken_bone", -2}}, 2.0f, WS::walking},
        {"speed boost, walk", false, true, {{"speed_boost", 1.5f}}, 5.5f, WS::walking},
        {"speed boost, sprint", true, true, {{"speed_boost", 1.5f}}, 7.5f, WS::running},
        {"fever and broken bone",
         true,
         false,
         {{"fever", -2}, {"broken_bone", -2}},
         2.0f,
         WS::running},
    };
    floorAt(0.0f);
    spawn({0, 0, 0});
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, value] : c.modifiers)
            speed->AddMultiplier(name, value);
        speed->SetSprintAbility(c.canSprint);
        teleport({0, 0, 0});
        settle();
        walk({0, 1}, c.sprint);
        // One second at the full speed: the easing reaches it in the first frame.
        float d = walk({0, 1}, c.sprint);
        EXPECT_NEAR(d, c.distance, 0.02f);
        EXPECT_EQ(fpc->walkingState, c.state);
        EXPECT_NEAR(fpc->currentSpeed, c.distance, 1e-3f);
        for (const auto& [name, value] : c.modifiers)
            speed->RemoveMultiplier(name);
        speed->SetSprintAbility(true);
        MobileInput::moveAxis = glm::vec2(0.0f);
        step();
        EXPECT_EQ(fpc->walkingState, WS::standing);
    }
}

TEST_F(FpcWalk, MovesAlongTheBodysFacingAndStandsWithoutInput) {
    floorAt(0.0f);
    spawn({0, 0, 0});
    root->transform().setEulerAngles({0, 90, 0});  // facing +x
    settle();
    glm::vec3 from = pos();
    MobileInput::moveAxis = glm::normalize(glm::vec2(1, 1));  // forward and to the right
    run(1.0f);
    glm::vec3 d = pos() - from;
    EXPECT_NEAR(d.x, 4.0f / std::sqrt(2.0f), 0.05f);
    EXPECT_NEAR(d.z, -4.0f / std::sqrt(2.0f), 0.05f);  // the body's right is -z
    EXPECT_NEAR(d.y, 0.0f, cc->skinWidth() + 1e-3f);
    MobileInput::moveAxis = glm::vec2(0.0f);
    run(0.2f);
    EXPECT_EQ(fpc->walkingState, WS::standing);
    EXPECT_NEAR(glm::length(cc->velocity()), 0.0f, 1e-3f);
    EXPECT_EQ(fpc->currentSpeed, 0.0f);
}

TEST_F(FpcWalk, EasingWithoutFrameTimeRoundedToThreeDecimals) {
    floorAt(0.0f);
    spawn({0, 0, 0});
    fpc->SpeedChangeRate = 0.5f;
    settle();
    MobileInput::moveAxis = glm::vec2(0, 1);
    // Each frame halves the gap to 4 from the speed actually moved; within 0.1 it snaps.
    std::vector<float> speeds;
    for (int i = 0; i < 7; ++i) {
        step();
        speeds.push_back(fpc->currentSpeed);
    }
    const float expected[] = {2.0f, 3.0f, 3.5f, 3.75f, 3.875f, 3.938f, 4.0f};
    for (size_t i = 0; i < speeds.size(); ++i) {
        EXPECT_NEAR(speeds[i], expected[i], 1.5e-3f) << "frame " << i;
    }
    // The same sequence at another frame rate: the easing counts frames, not time.
    teleport({0, 0, 0});
    MobileInput::moveAxis = glm::vec2(0.0f);
    settle();
    MobileInput::moveAxis = glm::vec2(0, 1);
    fx.step(1.0f / 30.0f);
    EXPECT_NEAR(fpc->currentSpeed, 2.0f, 1.5e-3f);
}

TEST_F(FpcWalk, AWallStopsTheBodyAndTheSpeedEasesFromWhatItReallyMoved) {
    floorAt(0.0f);
    spawn({0, 0, 0});
    box("Wall", {0, 1, 3}, {10, 2, 1}, kPropLayer);  // face at z 2.5
    settle();
    MobileInput::moveAxis = glm::vec2(0, 1);
    run(1.5f);
    EXPECT_NEAR(pos().z, 2.5f - cc->radius(), cc->skinWidth() + 0.02f);
    EXPECT_EQ(fpc->walkingState, WS::walking);
    EXPECT_NEAR(fpc->currentSpeed, 4.0f, 1e-3f);  // eased from about 0 to 4 every frame
}

// ---- jumping

struct FpcJump : MovementScene {
    void SetUp() override {
        floorAt(0.0f);
        spawn({0, 0, 0});
        settle();
        ground = pos().y;
    }
    // Steps until the body is grounded again after leaving the ground; the highest y seen.
    float untilLanded() {
        float top = pos().y;
        bool left = false;
        for (int i = 0; i < 240; ++i) {
            step();
            top = std::max(top, pos().y);
            if (!fpc->Grounded) left = true;
            if (left && fpc->Grounded && fpc->fallStartHeight == FirstPersonController::kNoFall)
                break;
        }
        return top;
    }
    float ground = 0.0f;
};

TEST_F(FpcJump, AJumpStartsAtSixAndPeaksAboutJumpHeightOnce) {
    MobileInput::jumpInput = true;  // pressed and held: the flag is written once
    step();
    // sqrt(1.2 x 2 x 15) = 6, less this frame's gravity.
    EXPECT_NEAR(fpc->verticalVelocity, 6.0f - 15.0f * kDt, 1e-4f);
    EXPECT_EQ(fpc->jumpTimeoutDelta, 0.1f - kDt);
    float top = untilLanded();
    EXPECT_NEAR(top - ground, 1.2f, 0.08f);
    EXPECT_FALSE(MobileInput::jumpInput.get());  // cleared in the air
    // Held on: no second jump.
    float after = pos().y;
    float highest = after;
    for (int i = 0; i < 60; ++i) {
        step();
        highest = std::max(highest, pos().y);
    }
    EXPECT_LE(highest, after + 1e-3f);
    EXPECT_TRUE(fpc->Grounded);
}

TEST_F(FpcJump, TheJumpAndALandingFromAboveAFifthOfAUnitPlayTheirSounds) {
    GameplaySoundsManager* sounds = world_test::makeSounds(engine());
    auto* audio = root->addComponent<plat::media::AudioSource>();
    audio->playOnAwake = false;
    fpc->audioSrc = audio;
    MobileInput::jumpInput = true;
    step();
    EXPECT_EQ(world_test::records(*audio), (Strings{"stop", "oneshot jumpStart"}));
    untilLanded();
    EXPECT_EQ(world_test::records(*audio),
              (Strings{"stop", "oneshot jumpStart", "oneshot jumpEnd"}));

    // Landings measured from a recorded top: 0.2 is silent, just above it is heard.
    for (float h : {0.2f, 0.25f}) {
        audio->clearJournal();
        teleport({0, 0, 0});
        fpc->fallStartHeight = h;
        step();
        EXPECT_EQ(world_test::records(*audio).size(), h > 0.2f ? 1u : 0u) << h;
    }
    // Without the sound library nothing plays and nothing fails.
    engine().destroy(&sounds->gameObject());
    steps(10);  // and the jump timeout runs out
    audio->clearJournal();
    MobileInput::jumpInput = true;
    step();
    EXPECT_EQ(world_test::records(*audio), (Strings{"stop"}));
}

TEST_F(FpcJump, OnePressIsOneJumpAtThirtyFramesASecond) {
    // At 1/30 s the ground sphere still touches when the timeout has run out, while the
    // flag is still set: the rise from the jump must not start a second one.
    MobileInput::jumpInput = true;
    float top = ground;
    for (int i = 0; i < 60; ++i) {
        fx.step(1.0f / 30.0f);
        top = std::max(top, pos().y);
    }
    EXPECT_NEAR(top - ground, 1.2f, 0.15f);
    EXPECT_FALSE(MobileInput::jumpInput.get());
}

TEST_F(FpcJump, APressRightAfterLandingWaitsForTheTimeout) {
    MobileInput::jumpInput = true;
    step();
    untilLanded();
    ASSERT_TRUE(fpc->Grounded);
    MobileInput::jumpInput = true;
    float landed = pos().y;
    // The timeout was reset to 0.1 on the last airborne frame: about six frames to wait.
    int waited = 0;
    while (fpc->verticalVelocity <= 0.0f && waited < 30) {
        step();
        ++waited;
    }
    EXPECT_GE(waited, 5);
    EXPECT_LE(waited, 8);
    EXPECT_GT(fpc->verticalVelocity, 5.0f);
    EXPECT_NEAR(pos().y, landed, 0.15f);
}

TEST_F(FpcJump, AnOpenScreenHoldsAPressUntilItCloses) {
    PlayerCanvas::uiModeActive = true;
    MobileInput::jumpInput = true;
    steps(10);
    EXPECT_LE(fpc->verticalVelocity, 0.0f);
    EXPECT_TRUE(fpc->Grounded);
    EXPECT_TRUE(MobileInput::jumpInput.get());  // still pending
    PlayerCanvas::uiModeActive = false;
    step();
    EXPECT_GT(fpc->verticalVelocity, 5.0f);
}

TEST_F(FpcJump, NoJumpWhileAirborne) {
    // Off a ledge: the press in the air is dropped at once and no jump follows.
    box("Ledge", {0, 3.5f, 20}, {4, 1, 4});  // top at 4
    teleport({0, 4.05f, 20});
    settle();
    MobileInput::moveAxis = glm::vec2(0, 1);
    for (int i = 0; i < 60 && fpc->Grounded; ++i)
        step();
    ASSERT_FALSE(fpc->Grounded);
    MobileInput::moveAxis = glm::vec2(0.0f);
    MobileInput::jumpInput = true;
    float v = fpc->verticalVelocity;
    step();
    EXPECT_FALSE(MobileInput::jumpInput.get());
    EXPECT_LT(fpc->verticalVelocity, v);
}

// ---- falls

TEST(FpcFall, DamageIsThreePerUnitTruncatedAndCappedAtAByte) {
    struct Case {
        float start, landing;
        uint8_t damage;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 3},      // a one-unit drop
        {10.0f, 0.0f, 30},    // 10 units: 30
        {10.5f, 0.2f, 30},    // 10.3 x 3 = 30.9, truncated
        {3.0f, -7.0f, 30},    // across y = 0: 10 units, not | |3| - |-7| | = 4
        {-2.0f, -12.0f, 30},  // below 0 on both ends
        {85.0f, 0.0f, 255},   // 255 exactly
        {100.0f, 0.0f, 255},  // 300 is capped, never wrapped
        {5000.0f, -5000.0f, 255}, {0.0f, 0.5f, 0},  // landing higher than the recorded top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.landing);
        EXPECT_EQ(FirstPersonController::FallDamage(
                      FirstPersonController::FallHeight(c.start, c.landing)),
                  c.damage);
    }
    EXPECT_EQ(FirstPersonController::FallDamage(std::nanf("")), 0);
    EXPECT_EQ(FirstPersonController::FallDamage(INFINITY), 255);
}

struct FpcFallScene : MovementScene {
    // Drops the body from `from` onto a floor at `floorTop`; the fall's recorded top and
    // the height the body had when the landing frame applied it.
    struct Landing {
        float start = 0.0f;
        float landingY = 0.0f;
        int frames = 0;
    };
    Landing drop(float floorTop, float from) {
        floorAt(floorTop);
        spawn({0, from, 0});
        Landing l;
        float recorded = FirstPersonController::kNoFall;
        for (int i = 0; i < 600; ++i) {
            float y = pos().y;
            step();
            ++l.frames;
            if (fpc->fallStartHeight != FirstPersonController::kNoFall) {
                recorded = fpc->fallStartHeight;
            } else if (recorded != FirstPersonController::kNoFall) {
                l.start = recorded;
                l.landingY = y;
                return l;
            }
        }
        ADD_FAILURE() << "never landed";
        return l;
    }
};

TEST_F(FpcFallScene, ABelowThresholdDropBreaksNothing) {
    Landing l = drop(0.0f, 3.0f);
    EXPECT_NEAR(l.start, 3.0f, 0.01f);
    EXPECT_NEAR(l.landingY, 0.0f, 0.1f);
    EXPECT_EQ(brokenBones, 0);
    EXPECT_EQ(fpc->fallStartHeight, FirstPersonController::kNoFall);
    EXPECT_EQ(FirstPersonController::FallDamage(l.start - l.landingY), 8);
}

TEST_F(FpcFallScene, AFallAcrossZeroBreaksABoneFromItsRealHeight) {
    // From 4.5 down to a floor at -6: 10.5 units. Measured with absolute heights it would
    // read 1.5 and break nothing.
    Landing l = drop(-6.0f, 4.5f);
    EXPECT_NEAR(l.start, 4.5f, 0.01f);
    EXPECT_NEAR(l.landingY, -6.0f, 0.1f);
    EXPECT_EQ(brokenBones, 1);
    EXPECT_EQ(FirstPersonController::FallDamage(l.start - l.landingY), 31);
    run(1.0f);
    EXPECT_EQ(brokenBones, 1);
}

TEST_F(FpcFallScene, AVeryLongFallSpeedsUpWithoutLimit) {
    Landing l = drop(0.0f, 150.0f);
    EXPECT_EQ(brokenBones, 1);
    EXPECT_EQ(FirstPersonController::FallDamage(l.start - l.landingY), 255);
    // 150 units under gravity 15 take about 4.5 s: no terminal velocity held it back.
    EXPECT_LT(l.frames, static_cast<int>(4.6f / kDt));
}

TEST_F(FpcFallScene, AWalkOffALedgeRecordsTheFallAndTheLandingClearsIt) {
    floorAt(0.0f);
    box("Ledge", {0, 0.5f, 0}, {4, 1, 4});  // top at 1
    spawn({0, 1.0f, 0});
    settle();
    MobileInput::moveAxis = glm::vec2(0, 1);
    // The ground sphere reaches past the edge while the capsule already slides down it, so
    // the record starts a little below the ledge's top.
    float recorded = FirstPersonController::kNoFall;
    for (int i = 0; i < 120; ++i) {
        step();
        if (fpc->fallStartHeight != FirstPersonController::kNoFall) {
            recorded = fpc->fallStartHeight;
        } else if (recorded != FirstPersonController::kNoFall) {
            break;
        }
    }
    EXPECT_GT(recorded, 0.6f);
    EXPECT_LE(recorded, 1.0f + cc->skinWidth());
    EXPECT_EQ(fpc->fallStartHeight, FirstPersonController::kNoFall);
    run(0.5f);
    EXPECT_NEAR(pos().y, 0.0f, cc->skinWidth() + 1e-3f);
    EXPECT_EQ(brokenBones, 0);
    EXPECT_EQ(fpc->fallStartHeight, FirstPersonController::kNoFall);
}

// ---- water

struct FpcWater : MovementScene {
    void SetUp() override {
        floorAt(-20.0f);
        spawn({0, 5, 0});
        fpc->oceanHeight = 0.0f;
        step();
        bodyEvents.clear();
    }
    // One frame with the body placed at y (gravity then moves it on land).
    void at(float y) {
        teleport({0, y, 0});
        step();
    }
};

TEST_F(FpcWater, TheBodySwimsBelowTheBandAndLeavesAboveIt) {
    struct Case {
        float y;
        bool swimming;
    };
    const Case cases[] = {
        {-0.05f, false},  // inside the band: still on land
        {-0.1f, true},    // exactly surface - 0.1 starts swimming
        {0.0f, true},     // inside the band: still swimming
        {0.1f, true},     // exactly surface + 0.1 keeps swimming
        {0.11f, false},   // just above stops
        {-3.0f, true},
    };
    std::vector<bool> expectedEvents;
    bool was = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        at(c.y);
        EXPECT_EQ(FirstPersonController::swimming.get(), c.swimming);
        if (c.swimming != was) expectedEvents.push_back(c.swimming);
        was = c.swimming;
    }
    EXPECT_EQ(bodyEvents, expectedEvents);
}

TEST_F(FpcWater, SwimmingPosesTheModelAndLeavingPutsItBack) {
    fpc->rotationX = 30.0f;
    at(-1.0f);
    ASSERT_TRUE(FirstPersonController::swimming.get());
    EXPECT_EQ(model->transform().localPosition(), glm::vec3(0, 0.5f, 0));
    EXPECT_LT(angleGap(model->transform().localEulerAngles().x, 80.0f), 1e-3f);
    EXPECT_LT(angleGap(camera->transform().localEulerAngles().x, 0.0f), 1e-3f);
    // No gravity in the water: the body floats where it is.
    run(1.0f);
    EXPECT_NEAR(pos().y, -1.0f, 1e-4f);
    root->transform().setEulerAngles({30, 45, 0});
    at(1.0f);
    EXPECT_FALSE(FirstPersonController::swimming.get());
    EXPECT_EQ(model->transform().localPosition(), glm::vec3(0.0f));
    EXPECT_LT(angleGap(root->transform().eulerAngles().x, 0.0f), 1e-3f);
    EXPECT_LT(angleGap(root->transform().eulerAngles().y, 45.0f), 1e-3f);
    EXPECT_LT(angleGap(camera->transform().localEulerAngles().x, 30.0f), 1e-3f);
}

TEST_F(FpcWater, EachHeadCrossingRaisesOneEvent) {
    // The camera alone bobs around the surface (the body stays deep in the water).
    plat::GameObject* eye = engine().createObject("Eye");
    eye->transform().setPosition({0, 1, 0});
    fpc->playerCamera = eye;
    at(-5.0f);
    headEvents.clear();
    const float heights[] = {0.05f, -0.01f, -0.2f, 0.0f, 0.02f, 0.5f, 0.0f, -0.6f, 0.3f};
    for (float h : heights) {
        eye->transform().setPosition({0, h, 0});
        step();
    }
    // Under at <= 0 (no band for the head).
    EXPECT_EQ(headEvents, (std::vector<bool>{true, false, true, false}));
}

TEST_F(FpcWater, HeadOutOfTheWaterTheSwimmerCannotRise) {
    at(-0.5f);  // camera at 1.1: head above
    ASSERT_TRUE(FirstPersonController::swimming.get());
    ASSERT_TRUE(headEvents.empty());
    root->transform().setEulerAngles({-45, 0, 0});  // looking up
    MobileInput::moveAxis = glm::vec2(0, 1);
    glm::vec3 from = pos();
    run(1.0f);
    glm::vec3 d = pos() - from;
    EXPECT_NEAR(d.y, 0.0f, 1e-3f);
    // The upward part is removed and not made up: 2 x cos 45 per second.
    EXPECT_NEAR(d.z, 2.0f * std::sqrt(0.5f), 0.03f);
    EXPECT_EQ(fpc->walkingState, WS::walking);
    MobileInput::sprintInput = true;
    step();
    EXPECT_EQ(fpc->walkingState, WS::running);
}

TEST_F(FpcWater, UnderwaterTheSwimmerGoesWhereItLooks) {
    at(-5.0f);
    ASSERT_EQ(headEvents, (std::vector<bool>{true}));
    root->transform().setEulerAngles({-30, 0, 0});
    MobileInput::moveAxis = glm::vec2(0, 1);
    MobileInput::sprintInput = true;  // sprint swimming ignores the sprint ability
    speed->SetSprintAbility(false);
    glm::vec3 from = pos();
    run(1.0f);
    glm::vec3 d = pos() - from;
    EXPECT_NEAR(d.y, 3.0f * 0.5f, 0.05f);
    EXPECT_NEAR(d.z, 3.0f * std::sqrt(0.75f), 0.05f);
    EXPECT_EQ(fpc->walkingState, WS::running);
}

TEST_F(FpcWater, AFallRecordedBeforeTheWaterIsAppliedAfterLeavingIt) {
    // Airborne into the sea: the record survives the swim and lands on the shore.
    teleport({0, 12, 0});
    for (int i = 0; i < 300 && !FirstPersonController::swimming.get(); ++i)
        step();
    ASSERT_TRUE(FirstPersonController::swimming.get());
    EXPECT_NEAR(fpc->fallStartHeight, 12.0f, 0.3f);
    EXPECT_FALSE(fpc->Grounded);
    box("Shore", {0, 0.5f, 40}, {10, 1, 10});  // top at 1
    teleport({0, 1.02f, 40});
    step();
    EXPECT_FALSE(FirstPersonController::swimming.get());
    run(0.5f);
    EXPECT_EQ(brokenBones, 1);  // 12 - 1 = 11 units
    EXPECT_EQ(fpc->fallStartHeight, FirstPersonController::kNoFall);
}

// ---- looking

struct FpcLook : MovementScene {
    void SetUp() override {
        SensitivityHandler::sensitivity = 3.0f;
        floorAt(0.0f);
        spawn({0, 0, 0});
        settle();
    }
};

TEST_F(FpcLook, YawOnTheBodyPitchOnTheCameraClamped) {
    MobileInput::lookDelta = glm::vec2(100, 50);
    step();
    float factor = 3.0f * 0.2f * kDt;
    EXPECT_LT(angleGap(root->transform().eulerAngles().y, 100 * factor), 1e-3f);
    EXPECT_NEAR(fpc->rotationX, 50 * factor, 1e-4f);
    EXPECT_LT(angleGap(camera->transform().localEulerAngles().x, 50 * factor), 1e-3f);
    // The pitch stops at the limits.
    MobileInput::lookDelta = glm::vec2(0, 100000);
    step();
    EXPECT_FLOAT_EQ(fpc->rotationX, 90.0f);
    MobileInput::lookDelta = glm::vec2(0, -100000);
    step();
    EXPECT_FLOAT_EQ(fpc->rotationX, -90.0f);
    fpc->lookLimitUp = 30.0f;
    step();
    EXPECT_FLOAT_EQ(fpc->rotationX, -30.0f);
}

TEST_F(FpcLook, LookInputShorterThanATenthIsIgnored) {
    MobileInput::lookDelta = glm::vec2(0.07f, 0.07f);  // 0.099 long
    steps(10);
    EXPECT_EQ(root->transform().rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(fpc->rotationX, 0.0f);
    MobileInput::lookDelta = glm::vec2(0.1f, 0.0f);  // exactly a tenth
    step();
    EXPECT_GT(root->transform().forward().x, 0.0f);
}

TEST_F(FpcLook, AnOpenScreenStopsTheLookOnLandAndInTheWater) {
    for (bool water : {false, true}) {
        SCOPED_TRACE(water ? "swimming" : "on land");
        fpc->oceanHeight = water ? 10.0f : -1000.0f;
        step();
        ASSERT_EQ(FirstPersonController::swimming.get(), water);
        glm::quat body = root->transform().rotation();
        glm::quat cam = camera->transform().localRotation();
        float pitch = fpc->rotationX;
        PlayerCanvas::uiModeActive = true;
        MobileInput::lookDelta = glm::vec2(100, 50);
        steps(5);
        EXPECT_EQ(root->transform().rotation(), body);
        EXPECT_EQ(camera->transform().localRotation(), cam);
        EXPECT_EQ(fpc->rotationX, pitch);
        PlayerCanvas::uiModeActive = false;
        step();
        EXPECT_NE(fpc->rotationX, pitch);
        MobileInput::lookDelta = glm::vec2(0.0f);
    }
}

TEST_F(FpcLook, SwimmingTiltsTheWholeBody) {
    fpc->oceanHeight = 10.0f;
    step();
    ASSERT_TRUE(FirstPersonController::swimming.get());
    MobileInput::lookDelta = glm::vec2(100, 50);
    step();
    float factor = 3.0f * 0.2f * kDt;
    EXPECT_LT(angleGap(root->transform().localEulerAngles().x, 50 * factor), 1e-3f);
    EXPECT_LT(angleGap(root->transform().localEulerAngles().y, 100 * factor), 1e-3f);
    EXPECT_LT(angleGap(camera->transform().localEulerAngles().x, 0.0f), 1e-3f);
}

// ---- authored body and determinism

TEST(FpcAuthored, TheBodyPrefabSetsEveryFieldAndWalks) {
    test::DeviceFixture fx;
    plat::useAuthoredData(
        fx.device(), plat::Registry::build(registerMovementTestTypes),
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "fixtures" /
            "game" / "player");
    plat::GameObject* floor = fx.engine().createObject("Floor");
    floor->setLayer(kGroundLayer);
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<plat::phys::BoxCollider>()->setSize({100, 1, 100});
    plat::GameObject* body = fx.engine().instantiate("MovementBody");
    ASSERT_NE(body, nullptr);
    auto* fpc = body->getComponentInChildren<FirstPersonController>();
    auto* speed = body->getComponentInChildren<SpeedMultipliers>();
    auto* push = body->getComponent<BasicRigidBodyPush>();
    ASSERT_TRUE(fpc && speed && push);
    EXPECT_EQ(fpc->GroundLayers.bits, 1u << kGroundLayer);
    EXPECT_EQ(fpc->playerCamera.get(), body->findChild("Camera"));
    EXPECT_EQ(fpc->_mainCamera.get(), body->findChild("Camera"));
    EXPECT_EQ(fpc->playerModel.get(), body->findChild("Model"));
    EXPECT_EQ(fpc->swimModel_rotation, glm::vec3(75, 0, 0));
    EXPECT_EQ(fpc->lookLimitUp, 80.0f);
    EXPECT_EQ(fpc->playerTransform.get(), body);
    EXPECT_EQ(push->pushLayers.bits, 1u << kPropLayer);
    EXPECT_TRUE(push->canPush);
    // The speed modifiers took the authored speeds as their base.
    EXPECT_EQ(speed->moveSpeed, 3.5f);
    EXPECT_EQ(speed->sprintSpeed, 5.5f);
    for (int i = 0; i < 30; ++i)
        fx.step(kDt);
    MobileInput::moveAxis = glm::vec2(0, 1);
    float z = body->transform().position().z;
    for (int i = 0; i < 60; ++i)
        fx.step(kDt);
    EXPECT_NEAR(body->transform().position().z - z, 3.5f, 0.02f);
    EXPECT_EQ(fpc->walkingState, WalkingState::walking);
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Error), 0u);
}

// The same script on two devices gives the same body, to the bit.
struct Recorded {
    std::vector<glm::vec3> positions;
    std::vector<bool> grounded;
};
Recorded runScript(plat::Device& device) {
    plat::DeviceScope scope(device);
    plat::Engine& engine = device.engine();
    plat::GameObject* floor = engine.createObject("Floor");
    floor->setLayer(kGroundLayer);
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<plat::phys::BoxCollider>()->setSize({100, 1, 100});
    plat::GameObject* step = engine.createObject("Step");
    step->setLayer(kGroundLayer);
    step->transform().setPosition({0, 0.1f, 4});
    step->addComponent<plat::phys::BoxCollider>()->setSize({4, 0.2f, 2});
    plat::GameObject* root = engine.createObject("Player");
    root->setLayer(kPlayerLayer);
    root->addComponent<plat::phys::CharacterController>();
    plat::GameObject* movement = engine.createObject("Movement", root);
    auto* fpc = movement->addComponent<FirstPersonController>();
    fpc->GroundLayers.bits = 1u << kGroundLayer;
    fpc->oceanHeight = -1000.0f;
    SensitivityHandler::sensitivity = 2.0f;
    Recorded r;
    for (int frame = 0; frame < 240; ++frame) {
        MobileInput::moveAxis = frame < 200 ? glm::normalize(glm::vec2(0.3f, 1.0f)) : glm::vec2(0);
        MobileInput::sprintInput = frame > 60;
        MobileInput::lookDelta = glm::vec2(frame % 7, frame % 5 - 2.0f) * 10.0f;
        if (frame == 90 || frame == 150) MobileInput::jumpInput = true;
        device.step(kDt);
        r.positions.push_back(root->transform().position());
        r.grounded.push_back(fpc->Grounded);
    }
    return r;
}

TEST(FpcDeterminism, TwoDevicesMoveTheSame) {
    test::MultiDevice devices(2);
    Recorded a = runScript(devices[0]);
    Recorded b = runScript(devices[1]);
    ASSERT_EQ(a.positions.size(), b.positions.size());
    for (size_t i = 0; i < a.positions.size(); ++i) {
        ASSERT_EQ(a.positions[i], b.positions[i]) << "frame " << i;
    }
    EXPECT_EQ(a.grounded, b.grounded);
    EXPECT_GT(glm::length(a.positions.back()), 5.0f);  // it did go somewhere
    EXPECT_NE(std::find(a.grounded.begin(), a.grounded.end(), false), a.grounded.end());
}

}  // namespace
}  // namespace movement_test
