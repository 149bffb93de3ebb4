#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/media/animator.h"
#include "tests/support/harness.h"

using namespace plat::media;
using Kind = AnimatorRecord::Kind;

namespace {

// A body controller: walking by a bool, equipping by a trigger from any state, back to idle
// once the equip clip has played, and an upper-body layer.
std::shared_ptr<AnimatorController> bodyController() {
    auto c = std::make_shared<AnimatorController>("Body");
    c->parameters = {{"Speed", AnimatorParameterType::Float, 1.5f},
                     {"Pose", AnimatorParameterType::Int},
                     {"Walking", AnimatorParameterType::Bool},
                     {"Equip", AnimatorParameterType::Trigger},
                     {"Wave", AnimatorParameterType::Trigger}};
    AnimatorLayer base;
    base.name = "Base";
    base.states = {
        {"Idle", {"idle", 2.0f, true}}, {"Walk", {"walk", 1.0f, true}}, {"Equip", {"equip", 0.5f}}};
    base.transitions = {
        {"Idle", "Walk", {{AnimatorConditionMode::If, "Walking"}}},
        {"Walk", "Idle", {{AnimatorConditionMode::IfNot, "Walking"}}},
        {"", "Equip", {{AnimatorConditionMode::If, "Equip"}}},
        {"Equip", "Idle", {}, true, 1.0f},
    };
    AnimatorLayer upper;
    upper.name = "UpperBody";
    upper.defaultWeight = 0.5f;
    upper.states = {{"Empty", {"empty"}}, {"Punch", {"punch", 0.4f}}};
    c->layers = {base, upper};
    return c;
}

struct AnimatorTest : ::testing::Test {
    test::DeviceFixture fx;
    Animator* anim = nullptr;
    std::shared_ptr<AnimatorController> controller = bodyController();

    void SetUp() override {
        anim = fx.engine().createObject("Body")->addComponent<Animator>();
        anim->setController(controller);
        anim->clearJournal();
    }
    size_t warnings() { return fx.device().log().count(plat::LogKind::Warning); }
};

TEST_F(AnimatorTest, ParametersKeepTheirKindsAndUnknownNamesOnlyWarn) {
    ASSERT_EQ(anim->parameterCount(), 5);
    EXPECT_EQ(anim->parameters()[2].name, "Walking");
    EXPECT_EQ(anim->parameters()[3].type, AnimatorParameterType::Trigger);
    EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 1.5f);  // the controller's default

    anim->setFloat("Speed", 3.0f);
    anim->setInteger("Pose", 1);
    anim->setBool("Walking", true);
    EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 3.0f);
    EXPECT_EQ(anim->getInteger("Pose"), 1);
    EXPECT_TRUE(anim->getBool("Walking"));

    // Unknown names and the wrong kind: a warning each, no change, nothing journalled.
    size_t before = warnings();
    size_t journalled = anim->journal().size();
    anim->setFloat("Missing", 1.0f);
    anim->setBool("Pose", true);
    anim->setInteger("Speed", 7);
    EXPECT_EQ(anim->getInteger("Missing"), 0);
    EXPECT_EQ(warnings(), before + 4);
    EXPECT_EQ(anim->getInteger("Pose"), 1);
    EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 3.0f);
    EXPECT_EQ(anim->journal().size(), journalled);
    EXPECT_TRUE(fx.device().log().contains("parameter \"Missing\" does not exist"));

    // A new controller starts from its own defaults: callers keep values by saving them.
    anim->setController(controller);
    EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 1.5f);
    EXPECT_EQ(anim->getInteger("Pose"), 0);
    EXPECT_FALSE(anim->getBool("Walking"));
}

TEST_F(AnimatorTest, TransitionsFollowParametersAndConsumeTheirTriggers) {
    EXPECT_EQ(anim->currentState(0), "Idle");
    anim->setBool("Walking", true);
    fx.step();
    EXPECT_EQ(anim->currentState(0), "Walk");

    // The trigger holds until the transition that tests it fires, then it is spent.
    anim->setTrigger("Equip");
    EXPECT_TRUE(anim->getBool("Equip"));
    fx.step();
    EXPECT_EQ(anim->currentState(0), "Equip");
    EXPECT_FALSE(anim->getBool("Equip"));
    fx.step();
    EXPECT_EQ(anim->currentState(0), "Equip");  // no new trigger: no re-entry
    fx.steps(32);                               // 0.5 s clip, exit time 1
    // Back to idle by exit time, then on to walking (the bool still holds).
    EXPECT_EQ(anim->currentState(0), "Walk");
    EXPECT_EQ(anim->statesEntered(0), (std::vector<std::string>{"Walk", "Equip", "Idle", "Walk"}));

    // A trigger that no transition tests stays set until it is reset.
    anim->setTrigger("Wave");
    fx.steps(10);
    EXPECT_TRUE(anim->getBool("Wave"));
    anim->resetTrigger("Wave");
    EXPECT_FALSE(anim->getBool("Wave"));
}

TEST_F(AnimatorTest, PlayLayersOverridesAndTheJournal) {
    anim->play("Punch", 1);
    EXPECT_EQ(anim->currentState(1), "Punch");
    EXPECT_EQ(anim->currentState(0), "Idle");
    EXPECT_FLOAT_EQ(anim->layerWeight(1), 0.5f);
    anim->setLayerWeight(0, 0.0f);
    EXPECT_FLOAT_EQ(anim->layerWeight(0), 1.0f);  // the base layer always weighs 1

    // Playing the state already playing does not restart it, unless a time is given.
    anim->setSpeed(2.0f);
    fx.steps(6);  // 0.1 s at speed 2 over a 0.4 s clip
    EXPECT_NEAR(anim->normalizedTime(1), 0.5f, 0.01f);
    anim->play("Punch");  // -1: the first layer that has it
    EXPECT_NEAR(anim->normalizedTime(1), 0.5f, 0.01f);
    anim->play("Punch", 1, 0.0f);
    EXPECT_FLOAT_EQ(anim->normalizedTime(1), 0.0f);

    size_t before = warnings();
    anim->play("Fly");
    EXPECT_EQ(warnings(), before + 1);
    EXPECT_EQ(anim->currentState(1), "Punch");

    // An override set keeps states and parameters and swaps clips.
    auto item = std::make_shared<AnimatorOverrideController>("Rifle", controller);
    item->setOverride("idle", {"rifle_idle", 3.0f, true});
    anim->setController(item);
    EXPECT_EQ(anim->parameterCount(), 5);
    EXPECT_EQ(anim->currentState(0), "Idle");
    ASSERT_NE(anim->currentClip(0), nullptr);
    EXPECT_EQ(anim->currentClip(0)->name, "rifle_idle");

    std::vector<std::pair<Kind, std::string>> seen;
    for (const auto& r : anim->journal().entries())
        seen.emplace_back(r.kind, r.name);
    EXPECT_EQ(seen, (std::vector<std::pair<Kind, std::string>>{{Kind::Play, "Punch"},
                                                               {Kind::Play, "Punch"},
                                                               {Kind::Play, "Punch"},
                                                               {Kind::Controller, "Rifle"}}));
}

}  // namespace
