/*
 * Checks who is called when an event is raised while its subscriber list changes, when an owner is
 * destroyed and when a handler throws. Handlers are free lambdas, or belong to an owner and end
 * with it. The Listener components and the lambdas mostly write into one shared vector, so the
 * order of its numbers is the order of the calls.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "tests/support/harness.h"

using plat::Component;
using plat::Event;

namespace {

struct Listener : Component {
    std::vector<int>* seen = nullptr;
    int id = 0;
    // The number carries both sender and value: listener 1 hearing 5 gives 105.
    void onValue(int v) { seen->push_back(id * 100 + v); }
    void other(int v) { seen->push_back(-v); }
};

struct Events : ::testing::Test {
    test::DeviceFixture fx;
    std::vector<int> seen;
    Listener* make(int id) {
        std::string name = "listener";
        name += std::to_string(id);
        auto* l = fx.engine().createObject(name)->addComponent<Listener>();
        l->seen = &seen;
        l->id = id;
        return l;
    }
};

TEST_F(Events, SubscriptionOrderAndSnapshotAtRaise) {
    Event<int> e;
    e.invoke(1);  // no subscribers: nothing happens
    Listener* a = make(1);
    Listener* b = make(2);
    e.subscribe(a, &Listener::onValue);
    e.subscribe([&](int v) {
        seen.push_back(v);
        e.subscribe(b, &Listener::onValue);    // joins from the next raise
        e.unsubscribe(a, &Listener::onValue);  // leaves from the next raise
    });
    e.invoke(5);
    // The lambda changed the list during this raise, but b is not called until the next one, which
    // gives 6 and then 206.
    EXPECT_EQ(seen, (std::vector<int>{105, 5}));
    seen.clear();
    e.invoke(6);
    EXPECT_EQ(seen, (std::vector<int>{6, 206}));
}

TEST_F(Events, DestroyedOwnersAreNeverCalledAndAreDropped) {
    Event<int> e;
    Listener* a = make(1);
    Listener* b = make(2);
    e.subscribe(a, &Listener::onValue);
    e.subscribe(b, [&](int v) { seen.push_back(v); });
    fx.engine().destroy(&a->gameObject());
    e.invoke(1);  // destroy asked for: already not called
    fx.step();
    e.invoke(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    // The entry of a has been removed, not just skipped; b's lambda remains.
    EXPECT_EQ(e.size(), 1u);
}

TEST_F(Events, UnsubscribeByOwnerAndMemberLeavesOtherMembers) {
    Event<int> e;
    Listener* a = make(1);
    e.subscribe(a, &Listener::onValue);
    e.subscribe(a, &Listener::other);
    e.unsubscribe(a, &Listener::onValue);
    e.invoke(3);
    EXPECT_EQ(seen, (std::vector<int>{-3}));
    e.unsubscribeOwner(a);
    EXPECT_TRUE(e.empty());
}

TEST_F(Events, AThrowingHandlerIsLoggedAndTheRestStillRun) {
    Event<> e;
    int ran = 0;
    e.subscribe([] { throw std::runtime_error("handler failed"); });
    e.subscribe([&] { ++ran; });
    e.invoke();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(fx.device().log().contains("handler failed"));
}

}  // namespace
