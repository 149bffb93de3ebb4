// The relay and two game clients as separate processes on loopback: a host and a guest
// meet through the lobby, the guest gets the host's object and buffered call after its
// load, and calls go both ways.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/harness.h"

extern char** environ;

namespace {

struct Process {
    pid_t pid = -1;
    int out = -1;  // read end of its stdout

    static Process start(std::vector<std::string> args, const std::string& logFile = {}) {
        Process p;
        int pipeFds[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (logFile.empty()) {
            if (pipe(pipeFds) != 0) return p;
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
            posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) p.pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (pipeFds[1] >= 0) close(pipeFds[1]);
        p.out = pipeFds[0];
        return p;
    }

    // The first line it prints, waiting at most `ms`.
    std::string firstLine(int ms) {
        std::string line;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            pollfd fd{out, POLLIN, 0};
            if (::poll(&fd, 1, 50) <= 0) continue;
            char c;
            if (read(out, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }

    // Exit code, or -1 when it had to be killed after `ms`.
    int wait(int ms) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        stop();
        return -1;
    }

    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status;
        for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) != pid; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
    }
    ~Process() {
        stop();
        if (out >= 0) close(out);
    }
};

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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
