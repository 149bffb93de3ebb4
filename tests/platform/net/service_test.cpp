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

// Counts what the service sends to each connection, by message type.
struct CountingOutput : ServiceOutput {
    void send(ConnectionId id, const DownMessage& m) override {
        ++sent[id][m.index()];
        if (auto* sync = std::get_if<down::Sync>(&m)) lastSync[id] = *sync;
    }
    void close(ConnectionId) override {}
    size_t count(ConnectionId id, size_t type) { return sent[id][type]; }
    std::map<ConnectionId, std::map<size_t, size_t>> sent;
    std::map<ConnectionId, down::Sync> lastSync;
};

constexpr size_t kSpawned = 16, kDestroyed = 17, kSync = 19;
static_assert(std::is_same_v<std::variant_alternative_t<kSpawned, DownMessage>, down::Spawned>);
static_assert(std::is_same_v<std::variant_alternative_t<kDestroyed, DownMessage>, down::Destroyed>);
static_assert(std::is_same_v<std::variant_alternative_t<kSync, DownMessage>, down::Sync>);

struct OneRoom {
    CountingOutput out;
    std::vector<std::string> log;
    Service service{out, {}, [this](const std::string& line) { log.push_back(line); }};

    OneRoom() {
        greet(1);
        service.received(1, up::CreateRoom{"r", {}});
    }
    void greet(ConnectionId id) {
        service.connected(id);
        service.received(id, up::Hello{kProtocolVersion, "app", "1", "eu", "p"});
    }
    bool logged(const std::string& text) const {
        for (auto& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST(Service, InstantiationWithAFarOffViewIdIsRefusedWithoutOverflow) {
    OneRoom s;
    for (ViewId id : {INT64_MAX, INT64_MAX - 1, INT64_MIN, ViewId(-1)}) {
        s.service.received(1, up::Instantiate{id, 64, "Body", {}, {1, 0, 0, 0}, false});
    }
    EXPECT_TRUE(s.logged("outside its own range"));
    s.greet(2);
    s.service.received(2, up::JoinRoom{"r"});
    EXPECT_EQ(s.out.count(2, kSpawned), 0u);
}

TEST(Service, TheMasterCannotFillTheRoomWithSceneViews) {
    OneRoom s;
    const ViewId n = limits::kSceneViewsPerRoom + 10;
    for (ViewId id = 1; id <= n; ++id) {
        s.service.received(1, up::Sync{id, {}, {1, 0, 0, 0}, {}});
        s.service.received(1, up::Destroy{n + id});
    }
    EXPECT_TRUE(s.logged("too many destroyed scene objects"));
    // A view already remembered still takes its newer sync.
    s.service.received(1, up::Sync{1, {1, 2, 3}, {1, 0, 0, 0}, {}});
    s.greet(2);
    s.service.received(2, up::JoinRoom{"r"});
    EXPECT_EQ(s.out.count(2, kSync), limits::kSceneViewsPerRoom);
    EXPECT_EQ(s.out.count(2, kDestroyed), limits::kSceneViewsPerRoom);
}

TEST(Service, AJoinerGetsTheNewestPoseOfAViewReliablyAndWithoutItsTriggers) {
    OneRoom s;
    auto pose = [](glm::vec3 at, int32_t sequence, std::vector<std::string> triggers = {}) {
        return up::Sync{7,        at, {1, 0, 0, 0},       {{"HasItem", plat::Value(true)}},
                        sequence, 0,  std::move(triggers)};
    };
    s.service.received(1, pose({1, 0, 0}, 5, {"Equip"}));
    s.service.received(1, pose({9, 0, 0}, 4));  // sent before, arrived after
    s.greet(2);
    s.service.received(2, up::JoinRoom{"r"});
    ASSERT_EQ(s.out.count(2, kSync), 1u);
    down::Sync kept = s.out.lastSync[2];
    EXPECT_EQ(kept.position, glm::vec3(1, 0, 0));
    EXPECT_EQ(kept.sequence, 5);
    EXPECT_TRUE(kept.flags & sync_flags::kReliable);
    EXPECT_TRUE(kept.triggers.empty());
    EXPECT_EQ(kept.params.size(), 1u);
    // Every pose still reaches the players present, a late one too: their copies judge.
    s.service.received(1, pose({2, 0, 0}, 3));
    EXPECT_EQ(s.out.lastSync[2].position, glm::vec3(2, 0, 0));

    // A new master numbers its poses afresh: its first one is kept however low.
    s.service.received(1, up::LeaveRoom{});
    s.service.received(2, pose({3, 0, 0}, 1));
    s.greet(3);
    s.service.received(3, up::JoinRoom{"r"});
    EXPECT_EQ(s.out.lastSync[3].position, glm::vec3(3, 0, 0));
}

}  // namespace
