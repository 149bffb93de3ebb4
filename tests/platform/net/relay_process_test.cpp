// The relay and two game clients as separate processes on loopback: a host and a guest
// meet through the lobby, the guest gets the host's object and buffered call after its
// load, and calls go both ways.

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/net/process.h"
#include "tests/support/harness.h"

namespace {

using net_test::Process;
using net_test::slurp;

// The relay program on a free loopback port.
Process startRelay() {
    return Process::start({RELAY_BIN, "--port", "0", "--bind", "127.0.0.1", "--region", "eu"});
}

// Its address, from the line it prints when listening; empty when it does not.
std::string addressOf(Process& relay) {
    if (relay.pid <= 0) return {};
    std::string line = relay.firstLine(5000);
    auto at = line.find("listening on port ");
    if (at == std::string::npos) return {};
    return "127.0.0.1:" + line.substr(at + 18, line.find(',', at) - at - 18);
}

TEST(RelayProcess, HostAndGuestMeetThroughTheRelay) {
    Process relay = startRelay();
    std::string address = addressOf(relay);
    ASSERT_FALSE(address.empty());

    test::TempDir dir;
    std::string hostLog = (dir.path() / "host.txt").string();
    std::string guestLog = (dir.path() / "guest.txt").string();
    Process host =
        Process::start({PROBE_BIN, "--relay", address, "--role", "host", "--room", "r1"}, hostLog);
    Process guest = Process::start(
        {PROBE_BIN, "--relay", address, "--role", "guest", "--room", "r1"}, guestLog);
    int guestCode = guest.wait(20000);
    int hostCode = host.wait(5000);
    EXPECT_EQ(guestCode, 0) << slurp(guestLog);
    EXPECT_EQ(hostCode, 0) << slurp(hostLog);
    EXPECT_NE(slurp(hostLog).find("host: ping 3 from guest"), std::string::npos) << slurp(hostLog);
}

TEST(RelayProcess, AKeyframeMendsARestPoseTheNetworkLost) {
    Process relay = startRelay();
    std::string address = addressOf(relay);
    ASSERT_FALSE(address.empty());

    test::TempDir dir;
    std::string moverLog = (dir.path() / "mover.txt").string();
    std::string watcherLog = (dir.path() / "watcher.txt").string();
    Process mover = Process::start(
        {PROBE_BIN, "--relay", address, "--role", "mover", "--room", "r2"}, moverLog);
    Process watcher = Process::start(
        {PROBE_BIN, "--relay", address, "--role", "watcher", "--room", "r2"}, watcherLog);
    int watcherCode = watcher.wait(20000);
    int moverCode = mover.wait(5000);
    EXPECT_EQ(watcherCode, 0) << slurp(watcherLog);
    EXPECT_EQ(moverCode, 0) << slurp(moverLog);
    EXPECT_NE(slurp(watcherLog).find("a keyframe mended the lost rest pose"), std::string::npos)
        << slurp(watcherLog);
}

}  // namespace
