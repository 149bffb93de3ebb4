// Controllers and override sets as asset files: their text forms, the entries that do not
// read, and an animator running what was loaded.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/media/animator.h"
#include "platform/media/types.h"
#include "tests/support/harness.h"

using namespace plat::media;

namespace {

// Gives each test a device whose catalogue reads from a temporary directory. Tests write their
// asset files first, load them by name afterwards, and then read the log for what was rejected.
struct AnimatorAssetsTest : ::testing::Test {
    test::DeviceFixture fx;
    test::TempDir dir;

    AnimatorAssetsTest() {
        fx.device().setRegistry(plat::Registry::build(registerMediaTypes));
        fx.device().subsystem<plat::AssetCatalogue>().setRoot(dir.path());
    }
    void write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((dir.path() / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete when
        // write returns.
        std::ofstream(dir.path() / relative) << text;
    }
    plat::AssetCatalogue& assets() { return fx.device().subsystem<plat::AssetCatalogue>(); }
    // Gives null both when find gives null and when the asset is not a K, so the tests assert on
    // the result before using it.
    template <class K>
    std::shared_ptr<K> load(const std::string& folder, const std::string& name) {
        return std::dynamic_pointer_cast<K>(assets().find(folder, name));
    }
    std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (auto& e : fx.device().log().recent()) {
            // Other kinds are skipped, so the warning about an unresolved controller does not
            // count as an error.
            if (e.kind == plat::LogKind::Error) out.push_back(e.message);
        }
        return out;
    }
};

// Both tests build on this text. The defaults Pose = 1 and Grounded = true already satisfy the
// move to Crouch, which the first test relies on. The second test expects the same numbers of
// parameters, layers, Legs states and Legs transitions after adding a bad entry, so entries added
// here change its counts too.
const char* const kBody = R"({
  "name": "Body",
  "parameters": ["bool Walking", "bool Grounded = true", "int Pose = 1", "float Speed = 1.5",
                 "trigger Equip"],
  "layers": ["Legs", "Arms weight 0.5"],
  "states": ["Legs/Idle: BodyIdle 2 loop", "Legs/Walk: BodyWalk 1 loop speed 1.5 default",
             "Legs/Crouch: BodyCrouch", "Arms/Empty: ArmsEmpty 1 loop",
             "Arms/Equip: ArmsEquip 0.5"],
  "transitions": ["Legs: any -> Crouch when Pose == 1, Grounded",
                  "Legs: Crouch -> Walk when Pose != 1, Walking",
                  "Arms: any -> Equip when Equip", "Arms: Equip -> Empty after 1"]
})";

TEST_F(AnimatorAssetsTest, AControllerFileReadsIntoItsPartsAndRuns) {
    write("AnimatorControllers/body.json", kBody);
    write(
        "AnimatorOverrides/rifle.json",
        R"({"name": "Rifle", "controller": "Body", "overrides": ["ArmsEquip -> RifleEquip 0.8"]})");
    auto body = load<AnimatorController>("AnimatorControllers", "Body");
    ASSERT_TRUE(body);
    // The text after << is evaluated just on failure, so front() is not called on an empty list.
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(body->name(), "Body");

    ASSERT_EQ(body->parameters.size(), 5u);
    EXPECT_EQ(body->parameters[1].type, AnimatorParameterType::Bool);
    EXPECT_TRUE(body->parameters[1].defaultBool);
    EXPECT_EQ(body->parameters[2].defaultInt, 1);
    EXPECT_FLOAT_EQ(body->parameters[3].defaultFloat, 1.5f);
    EXPECT_EQ(body->parameters[4].type, AnimatorParameterType::Trigger);

    ASSERT_EQ(body->layers.size(), 2u);
    EXPECT_FLOAT_EQ(body->layers[1].defaultWeight, 0.5f);
    const AnimatorLayer& legs = body->layers[0];
    ASSERT_EQ(legs.states.size(), 3u);
    // The default mark decides the entry state, not the order: Idle is listed first.
    EXPECT_EQ(legs.entryState()->name, "Walk");
    EXPECT_FLOAT_EQ(legs.states[1].speed, 1.5f);
    EXPECT_TRUE(legs.states[0].clip.loop);
    EXPECT_FLOAT_EQ(legs.states[0].clip.length, 2.0f);
    EXPECT_FLOAT_EQ(legs.states[2].clip.length, 1.0f);  // a clip's length defaults to 1 s
    ASSERT_EQ(legs.transitions.size(), 2u);
    // The word "any" names no source state, so from stays empty.
    EXPECT_TRUE(legs.transitions[0].from.empty());
    ASSERT_EQ(legs.transitions[0].conditions.size(), 2u);
    EXPECT_EQ(legs.transitions[0].conditions[0].mode, AnimatorConditionMode::Equals);
    EXPECT_EQ(legs.transitions[1].conditions[0].mode, AnimatorConditionMode::NotEqual);
    EXPECT_TRUE(body->layers[1].transitions[1].hasExitTime);

    auto rifle = load<AnimatorOverrideController>("AnimatorOverrides", "Rifle");
    ASSERT_TRUE(rifle);
    EXPECT_EQ(rifle->base(), body);  // resolved to the shared controller

    // An animator given the override set by its authored field crouches at once (Pose is 1
    // by default), and equips with the rifle's clip.
    auto* anim = fx.engine().createObject("Player")->addComponent<Animator>();
    plat::FieldValue v;
    // The pointer is converted to the Asset base before it is stored, and controller() must still
    // give back the same object.
    v.data = std::shared_ptr<plat::Asset>(rifle);
    anim->registeredType()->field("controller")->set(*anim, v);
    ASSERT_EQ(anim->controller(), rifle);
    // No time has to pass: an advance of 0 is enough when the conditions already hold.
    anim->advance(0.0f);
    EXPECT_EQ(anim->currentState(0), "Crouch");
    // Pose 0 turns off the move to Crouch and, with Walking true, satisfies Crouch -> Walk; the
    // trigger moves the Arms layer on its own.
    anim->setInteger("Pose", 0);
    anim->setBool("Walking", true);
    anim->setTrigger("Equip");
    anim->advance(0.1f);
    EXPECT_EQ(anim->currentState(0), "Walk");
    EXPECT_EQ(anim->currentState(1), "Equip");
    // The override swaps the clip, while the state keeps its name.
    EXPECT_EQ(anim->currentClip(1)->name, "RifleEquip");
    // The exit time of 1 counts plays of the clip, not seconds: at most 0.9 s have passed since
    // the trigger, less than 1 s but more than the 0.8 s that RifleEquip lasts.
    anim->advance(0.8f);
    EXPECT_EQ(anim->currentState(1), "Empty");
}

// Each bad entry is left out with an error naming the file and the entry; the rest loads.
TEST_F(AnimatorAssetsTest, EntriesThatDoNotReadAreLeftOut) {
    struct Case {
        const char* part;
        const char* entry;
        const char* why;
    };
    // Each row adds a single fault to kBody, and some faults clash with what is already there, as
    // "int Pose" does. The why text may stop short of the full message, since the log is searched
    // for a part of it.
    const Case cases[] = {
        {"parameters", "boolean Jumping", "expected \"float|int|bool|trigger Name\""},
        {"parameters", "int Pose", "a second parameter \"Pose\""},
        {"parameters", "int Level = 1.5", "the default of an int is a whole number"},
        {"parameters", "float Level = fast", "the default of a float is a number"},
        {"parameters", "trigger Fire = true", "a trigger has no default"},
        {"layers", "Tail weight 2", "a weight is from 0 to 1"},
        {"layers", "Legs", "a second layer \"Legs\""},
        {"states", "Tail/Wag: TailWag 1", "no layer \"Tail\""},
        {"states", "Legs/Idle: Again 1", "a second state \"Idle\""},
        {"states", "Legs/Run BodyRun 1", "expected \"Layer/State: clip"},
        {"states", "Legs/Run: BodyRun -1", "a clip cannot last less than 0 seconds"},
        {"states", "Legs/Run: BodyRun 1 bouncy", "unexpected \"bouncy\""},
        {"transitions", "Legs: any -> Fly when Walking", "no state \"Fly\" on Legs"},
        {"transitions", "Legs: Idle -> Walk when Running", "no parameter \"Running\""},
        {"transitions", "Legs: Idle -> Walk when Pose", "\"Pose\" is a number: compare it"},
        {"transitions", "Legs: Idle -> Walk when Walking > 1", "\"Walking\" is a bool or trigger"},
        {"transitions", "Legs: Idle -> Walk when !Equip", "a trigger cannot be tested for being"},
        {"transitions", "Legs: Idle -> Walk when Pose >= 1", "condition \"Pose >= 1\" is not"},
        {"transitions", "Legs: Idle -> Walk", "a transition needs a condition or an exit time"},
        {"transitions", "Legs: Idle -> Walk after soon", "\"after\" takes an exit time"},
        {"transitions", "Legs Idle to Walk", "expected \"Layer: From|any -> To"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Parsed afresh so that one row's fault does not carry over into the next.
        nlohmann::json doc = nlohmann::json::parse(kBody);
        doc["name"] = "Faulty";
        // Appended last, so a duplicate is reported for the added entry and the original stays.
        doc[c.part].push_back(c.entry);
        // A device of its own gives the row an empty log and a catalogue that has not loaded an
        // earlier faulty.json, which is rewritten under the same name.
        test::DeviceFixture device;
        device.device().setRegistry(plat::Registry::build(registerMediaTypes));
        device.device().subsystem<plat::AssetCatalogue>().setRoot(dir.path());
        write("AnimatorControllers/faulty.json", doc.dump());
        auto faulty = std::dynamic_pointer_cast<AnimatorController>(
            device.device().subsystem<plat::AssetCatalogue>().find("AnimatorControllers",
                                                                   "Faulty"));
        ASSERT_TRUE(faulty);
        // The second row, for example, gives: AnimatorControllers/faulty.json: parameters: "int
        // Pose": a second parameter "Pose".
        std::string expected = std::string("AnimatorControllers/faulty.json: ") + c.part + ": \"" +
                               c.entry + "\": " + c.why;
        EXPECT_TRUE(device.device().log().contains(expected)) << expected;
        // A count of one shows that the bad entry does not set off further errors.
        EXPECT_EQ(device.device().log().count(plat::LogKind::Error), 1u);
        // Everything that did read is there.
        EXPECT_EQ(faulty->parameters.size(), 5u);
        EXPECT_EQ(faulty->layers.size(), 2u);
        EXPECT_EQ(faulty->layers[0].states.size(), 3u);
        EXPECT_EQ(faulty->layers[0].transitions.size(), 2u);
    }

    // "ArmsEquip" has no arrow and "fast" is not an accepted word, so two of the three entries
    // fail and A -> B remains.
    write("AnimatorOverrides/bad.json",
          R"({"name": "Bad", "controller": "Nobody", "overrides": ["ArmsEquip", "A -> B 1 loop",
             "C -> D 1 fast"]})");
    auto bad = load<AnimatorOverrideController>("AnimatorOverrides", "Bad");
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->base());  // left null with the catalogue's warning
    EXPECT_EQ(bad->overrides().size(), 1u);
    // Just the messages that start with this file's path are counted, so an error about
    // faulty.json, still in the same directory, would not change the total.
    size_t overrideErrors = 0;
    for (auto& e : errors())
        overrideErrors += e.rfind("AnimatorOverrides/bad.json: ", 0) == 0;
    EXPECT_EQ(overrideErrors, 2u) << testing::PrintToString(errors());
}

}  // namespace
