// Remote calls: targets, buffering, sender stamps and rules, signatures and checks.

#include <gtest/gtest.h>

#include "platform/net/wire.h"
#include "tests/platform/net/probe.h"

namespace {

using namespace net_test;
using plat::Value;
using Calls = std::vector<std::string>;

TEST(Rpc, EveryTargetReachesTheRightDevicesAndRunsLocallyInsideTheSend) {
    struct Case {
        size_t sender;
        RpcTarget target;
        std::vector<bool> receives;  // per device
        bool runsInsideSend;
    };
    const Case cases[] = {
        {0, RpcTarget::All, {true, true, true}, true},
        {0, RpcTarget::Others, {false, true, true}, false},
        {0, RpcTarget::Host, {true, false, false}, true},
        {1, RpcTarget::Host, {true, false, false}, false},
        {1, RpcTarget::All, {true, true, true}, true},
        {1, RpcTarget::OthersBuffered, {true, false, true}, false},
        {2, RpcTarget::AllBuffered, {true, true, true}, true},
    };
    for (const Case& c : cases) {
        Trio t;
        ASSERT_TRUE(t.ok);
        Probe* own = t.probe(c.sender, kManagerView);
        EXPECT_TRUE(t.client(c.sender).findView(kManagerView)->rpc("mark", c.target, {Value(7)}));
        EXPECT_EQ(own->calls.size(), c.runsInsideSend ? 1u : 0u) << c.sender << int(c.target);
        t.net.steps(3);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(t.calls(i, kManagerView), c.receives[i] ? Calls{"mark 7"} : Calls{})
                << "sender " << c.sender << " target " << int(c.target) << " device " << i;
        }
    }
}

TEST(Rpc, ReceiversSeeTheStampedSenderAndCallsArriveInSendOrder) {
    Trio t;
    ASSERT_TRUE(t.ok);
    NetworkView* view = t.client(1).findView(kManagerView);
    view->rpc("hit", RpcTarget::All, {Value::byte(255), Value(true)});
    for (int n = 0; n < 5; ++n)
        view->rpc("mark", RpcTarget::Others, {Value(n)});
    t.client(0)
        .findView(kManagerView)
        ->rpc("hit", RpcTarget::Others, {Value::byte(3), Value(false)});
    t.net.steps(3);
    EXPECT_EQ(t.calls(1, kManagerView)[0], "hit 255 t from 2 here");
    EXPECT_EQ(t.calls(0, kManagerView),
              (Calls{"hit 255 t from 2", "mark 0", "mark 1", "mark 2", "mark 3", "mark 4"}));
    // Device 0 steps first, so its call reaches device 2 before those of device 1.
    EXPECT_EQ(t.calls(2, kManagerView)[0], "hit 3 f from 1m");
}

TEST(Rpc, InactiveObjectsReceiveAndSharedNamesPickTheSignature) {
    Trio t;
    ASSERT_TRUE(t.ok);
    ASSERT_NE(t.client(1).findView(kSleeperView), nullptr);
    t.client(0).findView(kSleeperView)->rpc("say", RpcTarget::Others, {Value("hi")});
    t.client(0).findView(kSleeperView)->rpc("say", RpcTarget::Others, {});
    t.client(0).findView(kSleeperView)->rpc("items", RpcTarget::Others, {Value()});
    t.client(0)
        .findView(kSleeperView)
        ->rpc("items", RpcTarget::Others, {Value(plat::ValueArray{Value::byte(1), Value()})});
    t.net.steps(3);
    EXPECT_EQ(t.calls(1, kSleeperView),
              (Calls{"say hi", "say", "items null", "items [b:1, null]"}));
}

TEST(Rpc, HandlersRegisteredOnABaseTypeReachDerivedComponents) {
    Trio t;
    ASSERT_TRUE(t.ok);
    auto* loud = t.client(1).findView(kManagerView)->gameObject().addComponent<LoudProbe>();
    t.client(0).findView(kManagerView)->rpc("mark", RpcTarget::Others, {Value(5)});
    t.net.steps(3);
    EXPECT_EQ(loud->calls, Calls{"mark 5"});
    EXPECT_EQ(t.calls(1, kManagerView), Calls{"mark 5"});  // the plain Probe as well
}

TEST(Rpc, SendsAreCheckedAgainstKnownSignaturesAndBadCallsAreDropped) {
    Trio t;
    ASSERT_TRUE(t.ok);
    NetworkView* view = t.client(0).findView(kManagerView);
    // A byte handler cannot be sent an int by mistake.
    EXPECT_FALSE(view->rpc("hit", RpcTarget::All, {Value(5), Value(true)}));
    EXPECT_TRUE(t.logged(0, "matches no handler of 'Manager': not sent"));
    // Unknown names still go out (the receiver may know them), and are dropped there.
    EXPECT_TRUE(view->rpc("nobodyHandlesThis", RpcTarget::Others, {}));
    // Too large for the wire: refused at the sender, not half-sent.
    EXPECT_FALSE(view->rpc("say", RpcTarget::Others, {Value(std::string(300 * 1024, 'x'))}));
    EXPECT_TRUE(t.logged(0, "bytes is over the message limit: not sent"));
    // The receivers get it with the sender's stamp: a call that fits only as sent is refused,
    // one whose stamped form just fits goes.
    auto stampedSize = [&](size_t length) {
        return plat::net::encode(
                   plat::net::DownMessage(plat::net::down::Rpc{view->viewId(),
                                                               "say",
                                                               {Value(std::string(length, 'x'))},
                                                               t.client(0).localPlayer()->actor,
                                                               "player0",
                                                               true}))
            .size();
    };
    size_t fits = 200000 + (plat::net::limits::kMessageBytes - stampedSize(200000));
    ASSERT_EQ(stampedSize(fits), plat::net::limits::kMessageBytes);
    EXPECT_FALSE(view->rpc("say", RpcTarget::Others, {Value(std::string(fits + 1, 'x'))}));
    EXPECT_TRUE(t.logged(0, std::to_string(plat::net::limits::kMessageBytes + 1) +
                                " bytes is over the message limit: not sent"));
    EXPECT_TRUE(view->rpc("say", RpcTarget::Others, {Value(std::string(fits, 'x'))}));
    // A client writing the call by hand past the check: wrong kinds, unknown view.
    t.net.link(1)->injectUp(plat::net::encode(
        UpMessage(up::Rpc{kManagerView, "hit", RpcTarget::Others, {Value(5), Value(true)}})));
    t.net.link(1)->injectUp(
        plat::net::encode(UpMessage(up::Rpc{999, "mark", RpcTarget::Others, {Value(1)}})));
    t.net.steps(3);
    EXPECT_EQ(t.calls(2, kManagerView), Calls{});
    EXPECT_TRUE(t.logged(2, "'nobodyHandlesThis' on 'Manager': no component handles it"));
    EXPECT_TRUE(t.logged(2, "with arguments (int, bool) matches no handler; dropped"));
    EXPECT_TRUE(t.logged(2, "for unknown view 999 dropped"));
}

TEST(Rpc, SenderRulesRefuseTheWrongSenderButNeverALocalCall) {
    Trio t;
    ASSERT_TRUE(t.ok);
    GameObject* body = t.client(1).instantiate("Body", glm::vec3(0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(body, nullptr);
    ViewId bodyId = body->getComponent<NetworkView>()->viewId();
    t.net.steps(3);

    // Owner only: client 2 may not, the owner (client 1) may.
    t.client(2).findView(bodyId)->rpc("ownerOnly", RpcTarget::All, {});
    t.client(1).findView(bodyId)->rpc("ownerOnly", RpcTarget::Others, {});
    // Master only: a client may not, the host may.
    t.client(1).findView(kManagerView)->rpc("masterOnly", RpcTarget::All, {Value(1)});
    t.client(0).findView(kManagerView)->rpc("masterOnly", RpcTarget::Others, {Value(2)});
    // Custom: the id must be the sender's nickname.
    t.client(2).findView(kManagerView)->rpc("profile", RpcTarget::Host, {Value("player1")});
    t.client(2).findView(kManagerView)->rpc("profile", RpcTarget::Host, {Value("player2")});
    t.net.steps(3);

    EXPECT_EQ(t.calls(2, bodyId), (Calls{"owner from 3 here", "owner from 2"}));
    EXPECT_EQ(t.calls(0, bodyId), Calls{"owner from 2"});
    EXPECT_EQ(t.calls(1, kManagerView), (Calls{"master 1 from 2 here", "master 2 from 1m"}));
    EXPECT_EQ(t.calls(0, kManagerView), (Calls{"profile player2 from 3"}));
    EXPECT_TRUE(t.logged(0, "remote call 'ownerOnly' from actor 3 refused"));
    EXPECT_TRUE(t.logged(2, "remote call 'masterOnly' from actor 2 refused"));
    EXPECT_TRUE(t.logged(0, "remote call 'profile' from actor 3 refused"));

    // A client cannot claim another sender: calls carry none, and a service message
    // written upwards is not a message the service reads.
    t.net.link(2)->injectUp(plat::net::encode(
        DownMessage(down::Rpc{kManagerView, "masterOnly", {Value(3)}, 1, "player0", true})));
    t.net.steps(3);
    EXPECT_TRUE(t.net.service().logContains("malformed message from connection 3"));
    EXPECT_EQ(t.calls(1, kManagerView).size(), 2u);
}

TEST(Rpc, AThrowingHandlerIsLoggedAndTheNextCallStillRuns) {
    Trio t;
    ASSERT_TRUE(t.ok);
    for (size_t i = 0; i < 3; ++i)
        t.client(i).findView(kManagerView)->gameObject().addComponent<Thrower>();
    t.client(0).findView(kManagerView)->rpc("boom", RpcTarget::Others, {});
    t.client(0).findView(kManagerView)->rpc("boom", RpcTarget::Others, {});
    t.net.steps(3);
    EXPECT_EQ(t.client(1).findView(kManagerView)->gameObject().getComponent<Thrower>()->runs, 2);
    EXPECT_EQ(t.net.device(1).log().count(plat::LogKind::Exception), 2u);
}

}  // namespace

namespace {

// Past a buffer budget a buffered call still reaches the players present; it is only not
// kept for later joiners, and the sender hears of it once.
TEST(Rpc, PastTheBufferBudgetsCallsReachThePlayersPresentButAreNotKept) {
    ServiceLimits narrow;
    narrow.bufferedBytesPerPlayer = 4096;
    narrow.bufferedBytesPerRoom = 8192;
    Trio t({}, true, narrow);
    ASSERT_TRUE(t.ok);
    std::vector<std::string> refused;
    for (size_t i = 0; i < 2; ++i) {
        t.client(i).onRequestRefused.subscribe([&refused, i](Refusal code, const std::string&) {
            refused.push_back(std::to_string(i) + ":" + std::to_string(int(code)));
        });
    }
    NetworkView* view = t.client(1).findView(kManagerView);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(view->rpc("mark", RpcTarget::OthersBuffered, {Value(i)}));
    for (size_t i = 0; i <= limits::kObjectsPerPlayer; ++i) {
        t.client(1).instantiate("Token", glm::vec3(0), glm::quat(1, 0, 0, 0));
    }
    t.net.steps(3);
    auto& service = t.net.service();
    size_t kept = service.service().bufferedBytes("eu", "r");
    EXPECT_LE(kept, narrow.bufferedBytesPerPlayer);
    EXPECT_GT(kept, narrow.bufferedBytesPerPlayer - 200);
    EXPECT_EQ(t.calls(2, kManagerView).size(), 100u);  // all delivered to the players here
    EXPECT_EQ(refused, (std::vector<std::string>{"1:2"}));
    EXPECT_TRUE(service.logContains("call buffer is full"));
    EXPECT_TRUE(service.logContains("refused: too many objects"));

    // The host has no share of its own, only the room's budget.
    NetworkView* hostView = t.client(0).findView(kManagerView);
    for (int i = 0; i < 100; ++i)
        hostView->rpc("mark", RpcTarget::OthersBuffered, {Value(1000 + i)});
    t.net.steps(3);
    EXPECT_LE(service.service().bufferedBytes("eu", "r"), narrow.bufferedBytesPerRoom);
    EXPECT_GT(service.service().bufferedBytes("eu", "r"), narrow.bufferedBytesPerRoom - 200);
    EXPECT_EQ(refused, (std::vector<std::string>{"1:2", "0:2"}));
    EXPECT_EQ(t.calls(2, kManagerView).size(), 200u);
}

}  // namespace

namespace {

// A renamed player's calls still carry the nickname it joined with, so a profile check
// (the id must be the sender's nickname) cannot be fooled by taking another's name.
TEST(Rpc, ARenamedPlayersCallsCarryItsJoiningNickname) {
    Trio t;
    ASSERT_TRUE(t.ok);
    // A modified client sends the change anyway; the service refuses it.
    t.net.link(2)->injectUp(encode(UpMessage(up::SetNickname{"player1"})));
    std::vector<Refusal> refused;
    t.client(2).onRequestRefused.subscribe(
        [&](Refusal code, const std::string&) { refused.push_back(code); });
    t.net.steps(2);
    t.client(2).findView(kManagerView)->rpc("profile", RpcTarget::Host, {Value("player1")});
    t.client(2).findView(kManagerView)->rpc("profile", RpcTarget::Host, {Value("player2")});
    t.net.steps(3);
    EXPECT_EQ(t.calls(0, kManagerView), Calls{"profile player2 from 3"});
    EXPECT_EQ(refused, std::vector<Refusal>{Refusal::NotAllowed});
    EXPECT_EQ(t.client(0).player(3)->nickname, "player2");
}

// A client keeps to the service's send budget itself: past it a call is refused at the send
// (false, nothing run), and once the budget refills calls go again. The service, which
// allows more, never has to refuse it.
TEST(Rpc, PastTheSendBudgetACallIsRefusedAtTheSender) {
    Trio t;
    ASSERT_TRUE(t.ok);
    bool serviceRefused = false;
    t.client(1).onRequestRefused.subscribe(
        [&](Refusal, const std::string&) { serviceRefused = true; });
    NetworkView* view = t.client(1).findView(kManagerView);
    int sent = 0;
    while (view->rpc("mark", RpcTarget::All, {Value(sent)}) && sent < 100000)
        ++sent;
    EXPECT_EQ(sent, static_cast<int>(limits::kMessageBurst));
    EXPECT_TRUE(t.logged(1, "sending too fast"));
    EXPECT_EQ(t.calls(1, kManagerView).size(),
              static_cast<size_t>(sent));  // the refused one did not run
    t.net.steps(60);                       // a second
    EXPECT_TRUE(view->rpc("mark", RpcTarget::All, {Value(-1)}));
    t.net.steps(3);
    EXPECT_EQ(t.calls(2, kManagerView).size(), static_cast<size_t>(sent + 1));
    EXPECT_FALSE(serviceRefused);
}

}  // namespace
