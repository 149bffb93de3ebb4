// zsurv-relay: serves the lobby and rooms of one or more regions to game clients over UDP.
//   zsurv-relay --port 27015 --region eu --region us
// With --port 0 it takes any free port; the first line it prints names the port. With
// --exit-when-empty it stops by itself once the last of its rooms has emptied, so a session
// played through it ends with its players.

#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>

#include "platform/core/version.h"
#include "platform/net/relay.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) {
    gStop = 1;
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"zsurv-relay: the multiplayer relay server of zsurv"};
    app.set_version_flag("--version", std::string("zsurv-relay ") + plat::kGameVersion);
    plat::net::RelayOptions options;
    options.regions.clear();
    int port = 27015;
    app.add_option("--port", port, "UDP port to listen on (0: any free port)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--bind", options.bindAddress, "address to listen on");
    app.add_option("--region", options.regions, "a region served (repeatable; default eu)");
    app.add_option("--max-clients", options.maxClients, "most clients at once")
        ->check(CLI::Range(1, 4000));
    app.add_option("--timeout-ms", options.timeoutMs, "drop clients silent for this long")
        ->check(CLI::Range(200, 600000));
    app.add_option("--handshake-ms", options.handshakeMs,
                   "drop connections that send no greeting for this long")
        ->check(CLI::Range(100, 600000));
    app.add_option("--max-per-address", options.maxPerAddress,
                   "most connections from one IP address at once")
        ->check(CLI::Range(1, 4000));
    app.add_option("--max-memory", options.maxMemoryMb,
                   "memory budget in MB for buffered calls and queued messages; past it, "
                   "senders are refused (0: none)")
        ->check(CLI::Range(0, 1 << 20));
    bool exitWhenEmpty = false;
    app.add_flag("--exit-when-empty", exitWhenEmpty,
                 "stop once a room has been made and the last room has emptied");
    bool quiet = false;
    app.add_flag("--quiet", quiet, "print only the start line and errors");
    CLI11_PARSE(app, argc, argv);
    if (options.regions.empty()) options.regions = {"eu"};
    options.port = static_cast<uint16_t>(port);

    plat::net::RelayServer server(options);
    if (!quiet) {
        server.onLog = [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        };
    }
    std::string error;
    if (!server.start(error)) {
        std::fprintf(stderr, "zsurv-relay: %s\n", error.c_str());
        return 1;
    }
    std::string regions;
    for (auto& r : options.regions)
        regions += (regions.empty() ? "" : ",") + r;
    std::printf("zsurv-relay %s listening on port %u, regions %s\n", plat::kGameVersion,
                static_cast<unsigned>(server.port()), regions.c_str());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    bool hadRoom = false;
    while (!gStop) {
        server.poll(5);
        if (!exitWhenEmpty) continue;
        if (server.service().roomCount() > 0) {
            hadRoom = true;
        } else if (hadRoom) {
            // What the last players were sent (their leave) still goes out before the stop.
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            while (!gStop && std::chrono::steady_clock::now() < until)
                server.poll(5);
            std::printf("zsurv-relay: the last room emptied\n");
            break;
        }
    }
    std::printf("zsurv-relay: stopped\n");
    return 0;
}
