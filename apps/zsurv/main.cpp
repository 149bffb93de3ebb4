// zsurv: the game's headless runner.

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <thread>

#include "apps/zsurv/demo_scene.h"
#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/version.h"
#include "platform/net/client.h"
#include "platform/net/local_service.h"
#include "platform/net/relay.h"

namespace {

struct RunOptions {
    std::string dataDir;
    uint64_t seed = 1;
    float seconds = 10.0f;
    bool realtime = false;
    std::string relay;  // HOST:PORT of a multiplayer relay; empty: the in-process service
};

int run(const RunOptions& options) {
    plat::DeviceOptions deviceOptions;
    deviceOptions.name = "zsurv";
    deviceOptions.dataDir = options.dataDir;
    deviceOptions.seed = options.seed;
    plat::net::LocalService localService;  // outlives the device's connection to it
    plat::Device device(deviceOptions);
    auto& netClient = device.subsystem<plat::net::Client>();
    if (options.relay.empty()) {
        netClient.useConnector(&localService);
    } else {
        netClient.useConnector(std::make_unique<plat::net::RelayConnector>(options.relay));
        std::printf("multiplayer: relay at %s\n", options.relay.c_str());
    }
    device.log().setEchoLevel(plat::LogKind::Log);

    std::printf("zsurv %s: data folder %s, seed %llu\n", plat::kGameVersion,
                device.data().root().c_str(), static_cast<unsigned long long>(options.seed));
    std::fflush(stdout);

    DemoReport report;
    {
        plat::DeviceScope scope(device);
        registerDemoScene(device.engine(), report);
        if (!device.engine().loadScene("Demo")) return 1;
    }

    constexpr float kFrame = 1.0f / 60.0f;
    int frames = static_cast<int>(options.seconds / kFrame + 0.5f);
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        device.step(kFrame);
        if (options.realtime) {
            next += std::chrono::microseconds(static_cast<int64_t>(kFrame * 1e6));
            std::this_thread::sleep_until(next);
        }
    }

    size_t exceptions = device.log().count(plat::LogKind::Exception);
    std::printf(
        "stepped %d frames (%.1f s): %d ticks, %d crates spawned, %d broken, %zu objects left, "
        "spinner at %.1f degrees, %zu exceptions\n",
        frames, frames * kFrame, report.ticks, report.cratesSpawned, report.cratesBroken,
        device.engine().objectCount(), report.spinnerYaw, exceptions);
    return exceptions == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"zsurv: a multiplayer zombie-survival sandbox game (headless runner)"};
    app.set_version_flag("--version", std::string("zsurv ") + plat::kGameVersion);
    app.require_subcommand(0, 1);

    RunOptions options;
    CLI::App* runCmd = app.add_subcommand("run", "run a device headless and report what it did");
    runCmd->add_option("--data-dir", options.dataDir,
                       "persistent data folder (default: $XDG_DATA_HOME/zsurv)");
    runCmd->add_option("--seed", options.seed, "seed of the device's random source");
    runCmd->add_option("--seconds", options.seconds, "game seconds to run")
        ->check(CLI::Range(0.0f, 86400.0f));
    runCmd->add_flag("--realtime", options.realtime, "pace frames at real time");
    runCmd->add_option("--relay", options.relay, "play through the multiplayer relay at HOST:PORT")
        ->check([](const std::string& text) {
            std::string host;
            uint16_t port = 0;
            return plat::net::parseAddress(text, host, port) ? std::string()
                                                             : "expected HOST:PORT, got " + text;
        });

    CLI11_PARSE(app, argc, argv);
    if (runCmd->parsed()) return run(options);
    std::fputs(app.help().c_str(), stdout);
    return 0;
}
