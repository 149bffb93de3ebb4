/*
 * Checks the order in which the engine calls a component's hooks, from creation through frames,
 * deactivation and scene loads to destruction. Most tests attach Recorder components, which add
 * entries such as "a.update" to a journal, then step the device and compare the journal with an
 * exact list. only() picks the entries of one label and drops the label. Creation and activation
 * act at once, while start, update and deferred destruction need a step, so where a test steps or
 * clears the journal decides what it sees.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "tests/platform/core/recorder.h"
#include "tests/support/harness.h"

using plat::Component;
using plat::GameObject;
using plat::Ref;
using test::Journal;
using test::only;
using test::Recorder;
using J = test::Journal;

namespace {

// The order of the two members matters: C++ destroys them in reverse, so the device goes first and
// can still write to the journal.
struct Lifecycle : ::testing::Test {
    Journal journal;  // outlives the device, whose teardown still notifies
    test::DeviceFixture fx;
    plat::Engine& engine() { return fx.engine(); }

    // Objects are built through instantiate because components wake only after the build function
    // returns. An object made inactive there has not woken by the time spawn returns, which a
    // plain createObject followed by setActive(false) could not give.
    GameObject* spawn(const std::string& label, bool active = true, int priority = 0) {
        return engine().instantiate(
            [&, label, active, priority](GameObject& root) {
                root.setActive(active);
                root.addComponent<Recorder>(journal, label, priority);
            },
            label, {}, {});
    }
};

TEST_F(Lifecycle, CreationWakesAtOnceAndStartPrecedesFirstUpdate) {
    spawn("a");
    EXPECT_EQ(only(journal, "a"), (J{"awake", "onEnable"}));
    fx.step();
    fx.step();
    EXPECT_EQ(only(journal, "a"),
              (J{"awake", "onEnable", "start", "update", "lateUpdate", "update", "lateUpdate"}));
}

TEST_F(Lifecycle, PriorityThenDeclarationOrderInsideOneLoad) {
    engine().instantiate(
        [&](GameObject& root) {
            root.addComponent<Recorder>(journal, "first");
            // Added second but woken first, because of the lower priority. That is possible only
            // because nothing wakes until the whole tree is built. Each component gets awake and
            // onEnable as a pair before the next one's turn.
            root.addComponent<Recorder>(journal, "early", -10);
            engine().createObject("child", &root)->addComponent<Recorder>(journal, "second");
        },
        "root", {}, {});
    EXPECT_EQ(journal, (J{"early.awake", "early.onEnable", "first.awake", "first.onEnable",
                          "second.awake", "second.onEnable"}));
}

TEST_F(Lifecycle, InactiveObjectWakesAndStartsWhenFirstActive) {
    GameObject* o = spawn("a", false);
    fx.steps(3);
    EXPECT_TRUE(journal.empty());
    // Inactive objects still take direct calls.
    EXPECT_NE(o->getComponent<Recorder>(), nullptr);
    o->setActive(true);
    // Activation wakes the component within the call, but start still waits for the next frame.
    EXPECT_EQ(only(journal, "a"), (J{"awake", "onEnable"}));
    fx.step();
    EXPECT_EQ(only(journal, "a").at(2), "start");
}

TEST_F(Lifecycle, DisabledComponentStartsOnlyOnceEnabled) {
    GameObject* o = spawn("a");
    auto* r = o->getComponent<Recorder>();
    // The component is disabled before its first frame, so its start is still owed and comes after
    // the second onEnable, just ahead of the first update.
    r->setEnabled(false);
    fx.steps(2);
    EXPECT_EQ(only(journal, "a"), (J{"awake", "onEnable", "onDisable"}));
    r->setEnabled(true);
    fx.step();
    EXPECT_EQ(only(journal, "a"),
              (J{"awake", "onEnable", "onDisable", "onEnable", "start", "update", "lateUpdate"}));
}

TEST_F(Lifecycle, DeactivationDisablesAndReactivationEnablesWithoutWakingAgain) {
    GameObject* parent = spawn("p");
    GameObject* child = engine().createObject("c", parent);
    child->addComponent<Recorder>(journal, "c");
    fx.step();
    journal.clear();
    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // Only the inherited state changes. The child's own flag stays true, so switching the parent
    // back on brings the child back without touching it.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(journal, (J{"p.onDisable", "c.onDisable"}));
    fx.step();
    EXPECT_EQ(journal.size(), 2u);  // no updates while inactive
    parent->setActive(true);
    EXPECT_EQ(journal, (J{"p.onDisable", "c.onDisable", "p.onEnable", "c.onEnable"}));
}

TEST_F(Lifecycle, UpdateOrderIsCreationOrderWithLateUpdateAfter) {
    spawn("a");
    spawn("b");
    fx.step();
    // The first frame also holds the start calls; clearing here leaves one ordinary frame to
    // compare.
    journal.clear();
    fx.step();
    EXPECT_EQ(journal, (J{"a.update", "b.update", "a.lateUpdate", "b.lateUpdate"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject* parent = spawn("p");
    GameObject* victim = engine().createObject("victim", parent);
    victim->addComponent<Recorder>(journal, "v");
    victim->setTag("Doomed");
    Ref<GameObject> ref(victim);
    Ref<Recorder> rec(victim->getComponent<Recorder>());
    fx.step();

    engine().destroy(victim);
    engine().destroy(victim);  // twice is harmless
    // Still readable, still listed, until the frame ends.
    EXPECT_TRUE(ref);
    EXPECT_EQ(victim->name(), "victim");
    EXPECT_EQ(parent->children().size(), 1u);
    // The two destroy calls have not run any hook so far. The entries checked below come from the
    // next step, and there is only one of each in spite of the double request.
    journal.clear();
    fx.step();
    EXPECT_EQ(only(journal, "v"), (J{"onDisable", "onDestroy"}));  // no update in that frame
    EXPECT_FALSE(ref);
    EXPECT_FALSE(rec);
    EXPECT_TRUE(parent->children().empty());
    EXPECT_EQ(engine().findWithTag("Doomed"), nullptr);
    EXPECT_EQ(engine().find("victim"), nullptr);
}

TEST_F(Lifecycle, DestroyInsideUpdateSkipsLaterUpdatesOfThatFrame) {
    struct Killer : Component {
        Ref<GameObject> target;
        void update() override { engine().destroy(target.get()); }
    };
    // The killer must be created before its victim, because updates run in creation order. Both
    // start before any update, so the victim's journal has start but no update.
    auto* killer = engine().createObject("killer")->addComponent<Killer>();
    killer->target = spawn("v");
    fx.step();  // both start; killer destroys before victim updates
    EXPECT_EQ(only(journal, "v"), (J{"awake", "onEnable", "start", "onDisable", "onDestroy"}));
}

TEST_F(Lifecycle, DestroyImmediateAndComponentDestroy) {
    GameObject* o = spawn("a");
    o->addComponent<Recorder>(journal, "b");
    // This destroys one component, the first Recorder found, and leaves the object and its other
    // Recorder "b" running.
    engine().destroy(o->getComponent<Recorder>());
    fx.step();
    EXPECT_EQ(o->components().size(), 1u);
    EXPECT_EQ(only(journal, "a").back(), "onDestroy");
    EXPECT_EQ(only(journal, "b").back(), "lateUpdate");

    Ref<GameObject> ref(o);
    // Unlike destroy, this acts within the call: the Ref is empty and onDestroy has been noted
    // without another step.
    engine().destroyImmediate(o);
    EXPECT_FALSE(ref);
    EXPECT_EQ(only(journal, "b").back(), "onDestroy");
}

TEST_F(Lifecycle, SceneLoadDestroysOldObjectsButSurvivorsBeforeNewAwake) {
    engine().registerScene("one", [&](plat::Engine& e) {
        e.createObject("old")->addComponent<Recorder>(journal, "old");
        GameObject* keep = e.createObject("keep");
        keep->addComponent<Recorder>(journal, "keep");
        e.dontDestroyOnLoad(keep);
    });
    engine().registerScene("two", [&](plat::Engine& e) {
        e.createObject("new")->addComponent<Recorder>(journal, "new");
    });
    ASSERT_TRUE(engine().loadScene("one"));
    journal.clear();
    ASSERT_TRUE(engine().loadScene("two"));
    // The old object is completely gone before the new one wakes. The survivor adds no entry at
    // all, so it is neither disabled nor woken again by the load.
    EXPECT_EQ(journal, (J{"old.onDisable", "old.onDestroy", "new.awake", "new.onEnable"}));
    EXPECT_NE(engine().find("keep"), nullptr);
    EXPECT_EQ(engine().activeSceneName(), "two");
    EXPECT_FALSE(engine().loadScene("missing"));
    EXPECT_TRUE(fx.device().log().contains("missing"));
}

TEST_F(Lifecycle, SceneLoadAskedInsideAFrameHappensAtItsEnd) {
    struct Loader : Component {
        void update() override { engine().loadScene("next"); }
    };
    engine().registerScene("next", [](plat::Engine& e) { e.createObject("fresh"); });
    engine().createObject("loader")->addComponent<Loader>();
    // The load is asked for from inside update, while the engine is still going through its
    // components, so it is put off until the frame is over. The loader is then destroyed with the
    // old scene and cannot ask again.
    fx.step();
    EXPECT_EQ(engine().activeSceneName(), "next");
    EXPECT_EQ(engine().find("loader"), nullptr);
    EXPECT_NE(engine().find("fresh"), nullptr);
}

TEST_F(Lifecycle, AsyncSceneLoadReportsProgressThenDone) {
    engine().registerScene("s", [](plat::Engine& e) { e.createObject("x"); });
    auto op = engine().loadSceneAsync("s");
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone());
    fx.step();
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    // At 0.9 the scene's build function has not run yet, so nothing of the new scene can be found.
    EXPECT_EQ(engine().find("x"), nullptr);
    fx.step();
    EXPECT_TRUE(op->isDone());
    EXPECT_NE(engine().find("x"), nullptr);
}

TEST_F(Lifecycle, ALaterLoadSupersedesAPendingAsyncLoadWhoseOperationFails) {
    engine().registerScene("a", [](plat::Engine& e) { e.createObject("in a"); });
    engine().registerScene("b", [](plat::Engine& e) { e.createObject("in b"); });

    // Replaced by another asynchronous load before it is done.
    auto first = engine().loadSceneAsync("a");
    // This step brings the first load to the point where the next frame would put it in place, the
    // latest moment at which it can still be replaced.
    fx.step();
    auto second = engine().loadSceneAsync("b");
    EXPECT_TRUE(first->isDone());
    // The replaced operation is done and failed as soon as the second load is asked for, with no
    // step between, so code waiting for isDone does not wait for ever.
    EXPECT_TRUE(first->failed());
    fx.steps(2);
    EXPECT_TRUE(second->isDone());
    EXPECT_FALSE(second->failed());
    EXPECT_EQ(engine().activeSceneName(), "b");

    // Replaced by a load outside a frame, which happens at once: the pending one never
    // replaces it afterwards.
    auto stale = engine().loadSceneAsync("a");
    ASSERT_TRUE(engine().loadScene("b"));
    EXPECT_TRUE(stale->failed());
    // A pending load needs two frames, so three give a stale one enough time to show itself.
    fx.steps(3);
    EXPECT_EQ(engine().activeSceneName(), "b");
    EXPECT_EQ(engine().find("in a"), nullptr);
}

TEST_F(Lifecycle, SceneLoadedHooksRunInOrderAndCanBeRemoved) {
    engine().registerScene("s", [](plat::Engine&) {});
    std::vector<std::string> calls;
    // Declared ahead of the first hook, which captures it by reference and reads it only when a
    // scene loads. By then it holds the id assigned below.
    plat::Engine::HookId second = 0;
    auto first = engine().addSceneLoadedHook([&](const std::string& scene) {
        calls.push_back("first " + scene);
        engine().removeSceneLoadedHook(second);  // its owner went away: not called any more
    });
    second = engine().addSceneLoadedHook([&](const std::string&) { calls.push_back("second"); });
    engine().addSceneLoadedHook([&](const std::string&) { calls.push_back("third"); });
    ASSERT_TRUE(engine().loadScene("s"));
    // The second hook is missing from the very round in which it was removed, so a hook can drop a
    // later one before its turn.
    EXPECT_EQ(calls, (std::vector<std::string>{"first s", "third"}));

    calls.clear();
    engine().removeSceneLoadedHook(first);
    // Removing an id that is already gone does nothing, and the third hook still runs.
    engine().removeSceneLoadedHook(first);
    ASSERT_TRUE(engine().loadScene("s"));
    EXPECT_EQ(calls, (std::vector<std::string>{"third"}));
}

TEST_F(Lifecycle, ExceptionsAreLoggedNamingTheComponentAndTheLoopGoesOn) {
    struct Thrower : Component {
        void update() override { throw std::runtime_error("boom"); }
    };
    engine().createObject("bad")->addComponent<Thrower>();
    GameObject* good = spawn("good");
    fx.steps(3);
    EXPECT_EQ(good->getComponent<Recorder>()->updates, 3);
    auto& log = fx.device().log();
    // One exception for each of the three frames: a component that throws is not disabled but
    // called again in the next frame.
    EXPECT_EQ(log.count(plat::LogKind::Exception), 3u);
    EXPECT_EQ(log.recent().back().message, "boom");
    // The stack names the object, the component type and the hook that threw.
    EXPECT_EQ(log.recent().back().stack, "bad/Thrower.update");
}

TEST_F(Lifecycle, ApplicationFocusReachesActiveComponents) {
    spawn("on");
    spawn("off", false);
    fx.device().setApplicationFocus(false);
    EXPECT_EQ(only(journal, "on").back(), "unfocus");
    // The inactive object is not told about the focus, and its empty journal shows that it has not
    // woken either.
    EXPECT_TRUE(only(journal, "off").empty());
}

TEST_F(Lifecycle, FrameRunsItsPhasesInOrder) {
    struct Phases : Component {
        Journal* j;
        void start() override {
            j->push_back("start");
            // Both routines loop for ever and note each time they are resumed, which shows where
            // in the frame each kind of wait ends.
            startRoutine(frames());
            startRoutine(ends());
        }
        void fixedUpdate() override { j->push_back("fixed"); }
        void update() override {
            j->push_back("update");
            // Only the second update does this, since the journal is cleared after the first
            // frame. The marker is made and destroyed in the same update, and its onDestroy shows
            // when deferred destruction is carried out.
            if (++updates == 2) {
                engine().destroy(engine().createObject("temp")->addComponent<Marker>(j));
            }
        }
        void lateUpdate() override { j->push_back("late"); }
        plat::Routine frames() {
            for (;;) {
                co_await plat::NextFrame{};
                j->push_back("routine");
            }
        }
        plat::Routine ends() {
            for (;;) {
                co_await plat::EndOfFrame{};
                j->push_back("endOfFrame");
            }
        }
        int updates = 0;
        struct Marker : Component {
            explicit Marker(Journal* j) : j(j) {}
            Journal* j;
            void onDestroy() override { j->push_back("destroyFlush"); }
        };
    };
    // The pointer is set only after addComponent has returned. That is early enough because the
    // first hook to use it is start, which waits for the step below; an awake here would find it
    // unset.
    engine().createObject("p")->addComponent<Phases>()->j = &journal;
    // With the fixed step as long as the frame, the measured frame contains exactly one
    // fixedUpdate.
    fx.device().time().fixedDeltaTime = 1.0f / 60.0f;
    fx.step(1.0f / 60.0f);
    journal.clear();
    fx.step(1.0f / 60.0f);
    EXPECT_EQ(journal, (J{"fixed", "update", "routine", "late", "destroyFlush", "endOfFrame"}));
}

TEST_F(Lifecycle, FixedStepsCatchUpButAtMostFiveAFrame) {
    spawn("a")->getComponent<Recorder>()->recordFixed = true;
    // A frame of no length gets the object past its first frame without adding time towards a
    // fixed step.
    fx.step(0.0f);
    journal.clear();
    fx.step(0.05f);  // 2.5 fixed steps of 0.02
    // Two whole steps fit into 0.05 s, 2 * 0.02 = 0.04, and the remaining 0.01 s is not enough for
    // a third.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.fixedUpdate"), 2);
    journal.clear();
    fx.step(1.0f);
    // One second would hold 50 steps of 0.02 s, but the limit stops the frame after five, so a
    // long frame cannot set off an ever longer catch-up.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.fixedUpdate"), 5);
}

}  // namespace
