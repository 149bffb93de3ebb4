// The service logic fed directly, without a transport: what a hostile client can make it
// hold or compute.
#include "platform/net/service.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace plat::net;

// A value of about `bytes` bytes (strings are bounded, so an array of them).
plat::Value bulk(size_t bytes, char fill = 'x') {
    // The division rounds down: 200 * 1024 = 204800 gives 204 strings, and anything below 1000
    // bytes gives an empty array.
    plat::ValueArray parts(bytes / 1000, plat::Value(std::string(1000, fill)));
    return plat::Value(std::move(parts));
}

// Keeps what the service sends to each connection, and counts it by message type.
struct CountingOutput : ServiceOutput {
    // Each packet goes through the client's own decoder, so one that a client could not read fails
    // the test. The assertion leaves only this function: a packet that fails is not recorded, and
    // the test goes on.
    void send(ConnectionId id, const Packet& p) override {
        auto m = decodeDown(*p.bytes);
        ASSERT_TRUE(m);
        ++sent[id][m->index()];
        // The count and this copy come before the message is moved into the history below;
        // afterwards it would be empty or unspecified.
        if (auto* sync = std::get_if<down::Sync>(&*m)) lastSync[id] = *sync;
        packets[id].push_back(p);
        messages[id].push_back(std::move(*m));
    }
    void close(ConnectionId id) override { closed.push_back(id); }
    // Time stands still until a test changes it, so budgets do not refill and timeouts do not pass
    // by themselves.
    double now() const override { return time; }
    size_t queuedBytes() const override { return queued; }
    // A connection that was sent nothing reads as zero, because the lookup adds the missing entry.
    // That is also why this cannot be const.
    size_t count(ConnectionId id, size_t type) { return sent[id][type]; }
    template <class M>
    std::vector<M> all(ConnectionId id) {
        std::vector<M> out;
        for (auto& m : messages[id])
            if (auto* x = std::get_if<M>(&m)) out.push_back(*x);
        return out;
    }
    std::map<ConnectionId, std::map<size_t, size_t>> sent;
    std::map<ConnectionId, down::Sync> lastSync;
    std::map<ConnectionId, std::vector<Packet>> packets;
    std::map<ConnectionId, std::vector<DownMessage>> messages;
    std::vector<ConnectionId> closed;
    double time = 0;
    size_t queued = 0;
};

// These are positions in the DownMessage variant, the keys under which send counts. The assertions
// below stop the build when an alternative moves, where a test would otherwise count some other
// message.
constexpr size_t kDisconnected = 1, kCreateFailed = 6, kNicknameChanged = 13, kSpawned = 16,
                 kDestroyed = 17, kSync = 19;
static_assert(
    std::is_same_v<std::variant_alternative_t<kDisconnected, DownMessage>, down::Disconnected>);
static_assert(
    std::is_same_v<std::variant_alternative_t<kCreateFailed, DownMessage>, down::CreateFailed>);
static_assert(std::is_same_v<std::variant_alternative_t<kNicknameChanged, DownMessage>,
                             down::NicknameChanged>);
static_assert(std::is_same_v<std::variant_alternative_t<kSpawned, DownMessage>, down::Spawned>);
static_assert(std::is_same_v<std::variant_alternative_t<kDestroyed, DownMessage>, down::Destroyed>);
static_assert(std::is_same_v<std::variant_alternative_t<kSync, DownMessage>, down::Sync>);

// The service works through out and log, so both are declared before it: they are built first and
// destroyed last. The log callback holds this object's address, so a copied or moved OneRoom would
// still write to the old one.
struct OneRoom {
    CountingOutput out;
    std::vector<std::string> log;
    Service service;

    // Connection 1 creates room "r" and is therefore the master in the tests; the others join
    // after it.
    explicit OneRoom(ServiceLimits limits = {})
        : service(
              out, {}, [this](const std::string& line) { log.push_back(line); }, limits) {
        greet(1);
        service.received(1, up::CreateRoom{"r", {}});
    }
    // The connection has to be known before its Hello arrives. The default nickname "p" is the
    // host's, which the nickname test relies on.
    void greet(ConnectionId id, const std::string& nickname = "p") {
        service.connected(id);
        service.received(id, up::Hello{kProtocolVersion, "app", "1", "eu", nickname});
    }
    void join(ConnectionId id, const std::string& nickname) {
        greet(id, nickname);
        service.received(id, up::JoinRoom{"r"});
    }
    // A message as the backend hands it over: charged to the budget first.
    bool arrive(ConnectionId id, UpMessage m) {
        // Size and reliability are taken before the message is moved away. Tests that call
        // received directly skip the budget, which lets them send thousands of messages without
        // being refused for speed.
        Bytes bytes = encode(m);
        if (!service.admit(id, bytes.size(), !isUnreliable(m))) return false;
        service.received(id, std::move(m));
        return true;
    }
    // Counts lines, not occurrences: a line holding the text twice adds one.
    size_t logCount(const std::string& text) const {
        size_t n = 0;
        for (auto& line : log)
            n += line.find(text) != std::string::npos;
        return n;
    }
    bool logged(const std::string& text) const {
        for (auto& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST(Service, InstantiationWithAFarOffViewIdIsRefusedWithoutOverflow) {
    OneRoom s;
    // The range asked for is 64 ids long, so INT64_MAX + 64 would overflow a signed 64-bit number.
    // The negative ids belong to no actor.
    for (ViewId id : {INT64_MAX, INT64_MAX - 1, INT64_MIN, ViewId(-1)}) {
        s.service.received(1, up::Instantiate{id, 64, "Body", {}, {1, 0, 0, 0}, false});
    }
    EXPECT_TRUE(s.logged("outside its own range"));
    s.greet(2);
    s.service.received(2, up::JoinRoom{"r"});
    // A refused object must not be kept for later players either, so the joiner hears of none.
    EXPECT_EQ(s.out.count(2, kSpawned), 0u);
}

TEST(Service, TheMasterCannotFillTheRoomWithSceneViews) {
    OneRoom s;
    // Ten more than the room remembers, so both limits are passed by a known amount.
    const ViewId n = limits::kSceneViewsPerRoom + 10;
    for (ViewId id = 1; id <= n; ++id) {
        s.service.received(1, up::Sync{id, {}, {1, 0, 0, 0}, {}});
        // Destroyed ids run from n + 1 to 2n and synced ones from 1 to n. They never meet, so no
        // destroy removes a pose and each limit is filled on its own.
        s.service.received(1, up::Destroy{n + id});
    }
    EXPECT_TRUE(s.logged("too many destroyed scene objects"));
    // A view already remembered still takes its newer sync.
    s.service.received(1, up::Sync{1, {1, 2, 3}, {1, 0, 0, 0}, {}});
    s.greet(2);
    s.service.received(2, up::JoinRoom{"r"});
    // Exactly the limit, not n: the ten extra views were dropped, and the newer sync of view 1
    // replaced its entry instead of adding one.
    EXPECT_EQ(s.out.count(2, kSync), limits::kSceneViewsPerRoom);
    EXPECT_EQ(s.out.count(2, kDestroyed), limits::kSceneViewsPerRoom);
}

TEST(Service, AJoinerGetsTheNewestPoseOfAViewReliablyAndWithoutItsTriggers) {
    OneRoom s;
    // All poses are for view 7 and differ in position, sequence and triggers, so what the joiner
    // receives shows which one was kept.
    auto pose = [](glm::vec3 at, int32_t sequence, std::vector<std::string> triggers = {}) {
        return up::Sync{7,        at, {1, 0, 0, 0},       {{"HasItem", plat::Value(true)}},
                        sequence, 0,  std::move(triggers)};
    };
    s.service.received(1, pose({1, 0, 0}, 5, {"Equip"}));
    s.service.received(1, pose({9, 0, 0}, 4));  // sent before, arrived after
    s.greet(2);
    s.service.received(2, up::JoinRoom{"r"});
    ASSERT_EQ(s.out.count(2, kSync), 1u);
    // A copy, because the next pose sent to connection 2 overwrites lastSync[2].
    down::Sync kept = s.out.lastSync[2];
    EXPECT_EQ(kept.position, glm::vec3(1, 0, 0));
    EXPECT_EQ(kept.sequence, 5);
    EXPECT_TRUE(kept.flags & sync_flags::kReliable);
    // Parameters are state and are replayed; triggers are momentary, and a joiner would otherwise
    // play "Equip" long after it happened.
    EXPECT_TRUE(kept.triggers.empty());
    EXPECT_EQ(kept.params.size(), 1u);
    // Every pose still reaches the players present, a late one too: their copies judge.
    s.service.received(1, pose({2, 0, 0}, 3));
    // Sequence 3 is below the kept 5, so it does not replace the remembered pose, yet it is still
    // passed on.
    EXPECT_EQ(s.out.lastSync[2].position, glm::vec3(2, 0, 0));

    // A new master numbers its poses afresh: its first one is kept however low.
    s.service.received(1, up::LeaveRoom{});
    // Connection 2 is master now. Its sequence 1 is below the 5 of the old master, and comparing
    // the two would leave joiners with the old pose at x = 1.
    s.service.received(2, pose({3, 0, 0}, 1));
    s.greet(3);
    s.service.received(3, up::JoinRoom{"r"});
    EXPECT_EQ(s.out.lastSync[3].position, glm::vec3(3, 0, 0));
}

// What every receiver and later joiner gets of one call is one encoding, shared.
TEST(Service, EachCallIsEncodedOnceForAllItsReceiversAndJoiners) {
    OneRoom s;
    s.join(2, "p2");
    s.join(3, "p3");
    // The buffered target reaches 2 and 3 at once and is kept for whoever joins later, which gives
    // the three deliveries compared below.
    s.arrive(1, up::Rpc{10, "mark", RpcTarget::OthersBuffered, {plat::Value(1)}});
    ASSERT_FALSE(s.out.packets[2].empty());
    const Packet& to2 = s.out.packets[2].back();
    EXPECT_EQ(to2.bytes, s.out.packets[3].back().bytes);
    s.join(4, "p4");
    EXPECT_EQ(s.out.packets[4].back().bytes, to2.bytes);
    // The joiner's packet is marked as a replay, while its content is the same as that of the live
    // call.
    EXPECT_TRUE(s.out.packets[4].back().replay);
}

TEST(Service, AFloodingSenderIsRefusedThenDisconnectedWhileTheOthersStay) {
    OneRoom s;
    s.join(2, "flooder");
    s.join(3, "steady");
    const auto& l = s.service.limits();
    UpMessage call = up::Rpc{10, "mark", RpcTarget::Others, {plat::Value(1)}};
    // The steady one stops at its first refusal and goes on a second later.
    int steadyPassed = 0;
    // The joins went around the budget and the clock stands still, so exactly the full burst
    // passes.
    while (s.arrive(3, call))
        ++steadyPassed;
    EXPECT_EQ(steadyPassed, static_cast<int>(l.messageBurst));
    s.out.time += 1;
    // One second must refill at least these 500 messages and the one sent at the end of the flood,
    // 501 in all.
    for (int i = 0; i < 500; ++i)
        EXPECT_TRUE(s.arrive(3, call));

    int passed = 0, refused = 0;
    // The flood ends when the service drops connection 2. The bound on refusals keeps the test
    // from running forever if it never does.
    while (s.service.connectionCount() == 3 && refused < 100000) {
        s.arrive(2, call) ? ++passed : ++refused;
    }
    // Connection 2 was idle for the second that passed, but unused allowance does not grow beyond
    // the burst.
    EXPECT_EQ(passed, static_cast<int>(l.messageBurst));
    EXPECT_NEAR(refused, l.messageBurst, 2);
    // Told once (it refused everything within the same second), then told why it goes.
    auto told = s.out.all<down::Refused>(2);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].code, Refusal::TooFast);
    auto& last = s.out.messages[2].back();
    ASSERT_TRUE(std::holds_alternative<down::Disconnected>(last));
    EXPECT_NE(std::get<down::Disconnected>(last).message.find("sending too fast"),
              std::string::npos);
    EXPECT_EQ(s.out.closed, std::vector<ConnectionId>{2});
    EXPECT_EQ(s.out.all<down::PlayerLeft>(1).size(), 1u);
    EXPECT_EQ(s.out.count(3, kDisconnected), 0u);
    EXPECT_TRUE(s.arrive(3, call));

    // Bytes count as well: a few large messages are enough.
    s.join(4, "big");
    UpMessage large = up::Rpc{10, "say", RpcTarget::Others, {bulk(200 * 1024)}};
    int bigPassed = 0;
    while (s.arrive(4, large))
        ++bigPassed;
    // The allowance is counted in encoded bytes, so the header counts too, and the division rounds
    // down because a message passes whole or not at all.
    EXPECT_EQ(bigPassed, static_cast<int>(l.byteBurst / encode(large).size()));
}

TEST(Service, TheMemoryBudgetRefusesWithAnErrorTheSenderSees) {
    ServiceLimits l;
    // Small enough to be filled by a few hundred short calls, well before the stop at 1000 below.
    l.memoryBytes = 20000;
    OneRoom s(l);
    s.join(2, "p2");
    int kept = 0;
    // The call that hits the limit is still admitted by the rate budget and is refused afterwards,
    // so the loop looks for the Refused message. That last call is not counted in kept.
    while (s.arrive(1, up::Rpc{10, "mark", RpcTarget::OthersBuffered, {plat::Value(kept)}}) &&
           s.out.all<down::Refused>(1).empty()) {
        ++kept;
        ASSERT_LT(kept, 1000);
    }
    EXPECT_LE(s.service.bufferedBytes(), l.memoryBytes);
    // The buffer is nearly full: one short call takes less than 200 bytes, so the refusal came
    // only when the next did not fit.
    EXPECT_GT(s.service.bufferedBytes(), l.memoryBytes - 200);
    auto told = s.out.all<down::Refused>(1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].code, Refusal::OutOfMemory);
    EXPECT_EQ(s.out.all<down::Rpc>(2).size(), static_cast<size_t>(kept));  // refused, not sent
    // What waits in the backend's queues counts too: nothing more is taken on.
    s.out.queued = 1000;
    s.service.received(1, up::Rpc{10, "mark", RpcTarget::Others, {plat::Value(0)}});
    EXPECT_EQ(s.out.all<down::Rpc>(2).size(), static_cast<size_t>(kept));
    // Refusals are reported sparingly. The one just above was silent, as it fell in the same
    // second as the first; two seconds later the sender is told again, which makes two.
    s.out.time += 2;
    // The upper half of the id is actor 1, the sender's own range, so only memory can be the
    // reason for the refusal.
    s.service.received(1,
                       up::Instantiate{(ViewId(1) << 32) + 1, 1, "Body", {}, {1, 0, 0, 0}, false});
    EXPECT_EQ(s.out.count(2, kSpawned), 0u);
    EXPECT_EQ(s.out.all<down::Refused>(1).size(), 2u);
    s.service.received(1, up::LeaveRoom{});  // the room goes, and its buffer with it
    EXPECT_EQ(s.service.bufferedBytes(), s.service.bufferedBytes("eu", "r"));
}

TEST(Service, AConnectionWithoutAHandshakeIsClosedWithAReasonInTime) {
    OneRoom s;
    s.service.connected(7);
    // Just before the five seconds are over nothing happens; at exactly 5.0 the connection goes,
    // so the limit itself counts as too late.
    s.out.time = 4.9;
    s.service.flush();
    EXPECT_EQ(s.service.connectionCount(), 2u);
    s.out.time = 5.0;
    s.service.flush();
    EXPECT_EQ(s.service.connectionCount(), 1u);  // the greeted one stays
    auto gone = s.out.all<down::Disconnected>(7);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].cause, DisconnectCause::Timeout);
    EXPECT_EQ(s.out.closed, std::vector<ConnectionId>{7});
}

TEST(Service, EachConnectionHasAFewLogLinesAMinute) {
    OneRoom s;
    for (int i = 0; i < 300000; ++i)
        s.service.logFor(1, "malformed message dropped");
    EXPECT_EQ(s.logCount("malformed message dropped"), s.service.limits().logLinesPerMinute);
    s.out.time = 61;
    s.service.logFor(1, "malformed message dropped");
    // With 20 lines a minute, 300000 - 20 = 299980 are left out. The number is reported by the
    // first line logged after the minute is over.
    EXPECT_EQ(s.logCount("299980 more lines left out"), 1u);
    EXPECT_EQ(s.logCount("malformed message dropped"), s.service.limits().logLinesPerMinute + 1);
}

TEST(Service, ANicknameIsFixedInsideARoomAndStampsItsCalls) {
    OneRoom s;
    s.join(2, "alice");
    s.service.received(2, up::SetNickname{"p"});  // the host's nickname
    // The argument "p" is only the caller's claim. Receivers can rely on senderNickname, which the
    // service stamps and which is still "alice".
    s.service.received(2, up::Rpc{10, "profile", RpcTarget::Others, {plat::Value("p")}});
    auto calls = s.out.all<down::Rpc>(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].sender, 2);
    EXPECT_EQ(calls[0].senderNickname, "alice");
    auto told = s.out.all<down::Refused>(2);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].code, Refusal::NotAllowed);
    EXPECT_EQ(s.out.count(1, kNicknameChanged), 0u);
    // Outside a room it may change, and the next room knows it by the new one.
    s.service.received(2, up::LeaveRoom{});
    s.service.received(2, up::SetNickname{"bob"});
    s.service.received(2, up::JoinRoom{"r"});
    auto entered = s.out.all<down::PlayerEntered>(1);
    // The first entry is from joining as "alice", the second from coming back as "bob".
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_EQ(entered[1].nickname, "bob");
}

TEST(Service, ACallWhoseDeliveredFormIsOverTheLimitIsRefusedAtTheSender) {
    OneRoom s;
    // The long nickname is not part of what connection 2 sends; it is added to each call on
    // delivery.
    s.join(2, std::string(1000, 'n'));
    // Fits on the way up; the stamp (actor and a long nickname) makes it too large.
    plat::ValueArray parts(limits::kMessageBytes / 1003, plat::Value(std::string(1000, 'x')));
    UpMessage call = up::Rpc{10, "say", RpcTarget::Others, {plat::Value(parts)}};
    // Without this the refusal could come from the sent form, and the test would prove nothing
    // about the delivered one.
    ASSERT_LE(encode(call).size(), limits::kMessageBytes);
    s.service.received(2, call);
    EXPECT_EQ(s.out.all<down::Rpc>(1).size(), 0u);
    auto told = s.out.all<down::Refused>(2);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].code, Refusal::TooLarge);
    for (auto& [id, packets] : s.out.packets)
        for (auto& p : packets)
            EXPECT_LE(p.size(), limits::kMessageBytes);
}

TEST(Service, ALargeRoomListComesInPagesThatEachFit) {
    OneRoom s;
    // Five rooms, each with lobby-visible properties near the room's bound.
    for (ConnectionId id = 10; id < 15; ++id) {
        s.greet(id);
        RoomOptions o;
        // Three values of 20000 bytes make about 60 kB a room, so five rooms come to about 300 kB,
        // more than one message may hold.
        for (int k = 0; k < 3; ++k)
            o.customProperties["k" + std::to_string(k)] = bulk(20000, static_cast<char>('a' + k));
        o.lobbyProperties = {"k0", "k1", "k2"};
        s.service.received(id, up::CreateRoom{"big" + std::to_string(id), o});
    }
    s.greet(20);
    s.service.received(20, up::JoinLobby{});
    auto pages = s.out.all<down::RoomList>(20);
    ASSERT_GT(pages.size(), 1u);
    size_t rooms = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        // Only the final page is marked last, so a client knows when its list is complete.
        EXPECT_EQ(pages[i].last, i + 1 == pages.size());
        rooms += pages[i].rooms.size();
    }
    // The five big rooms and "r".
    EXPECT_EQ(rooms, 6u);
    for (auto& p : s.out.packets[20])
        EXPECT_LE(p.size(), limits::kMessageBytes);

    // Properties past the room's bound are refused, at creation and on change.
    s.greet(30);
    RoomOptions huge;
    // bulk rounds down to whole thousands, so the extra 1000 makes sure the text alone is past the
    // bound.
    huge.customProperties["a"] = bulk(limits::kRoomPropertyBytes + 1000);
    s.service.received(30, up::CreateRoom{"huge", huge});
    EXPECT_EQ(s.out.count(30, kCreateFailed), 1u);
    // These 20000 bytes would be accepted in an empty room. They are refused because the 60000
    // already set count with them.
    s.service.received(10, up::SetProperties{{{"k3", bulk(20000, 'z')}}});
    auto told = s.out.all<down::Refused>(10);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].code, Refusal::TooLarge);
}

}  // namespace
