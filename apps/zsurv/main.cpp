// zsurv: the game's headless runner. `zsurv run` loads a scene from the authored data, plays
// an input script against it (or just lets it run) and reports what happened.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "apps/zsurv/game_driver.h"
#include "apps/zsurv/script.h"
#include "apps/zsurv/single_player.h"
#include "game/registry.h"
#include "game/save/SaveData.h"
#include "game/save/SerializationManager.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "platform/core/version.h"
#include "platform/net/client.h"
#include "platform/net/local_service.h"
#include "platform/net/relay.h"

namespace {

// The frame length the Pacer starts with. A script's frametime step can set another, so later code
// asks pacer.frameTime() instead of using this constant.
constexpr float kFrame = 1.0f / 60.0f;

// CLI11 writes into these fields through the references given in main, so a field's initial value
// is what an absent option means.
struct RunOptions {
    // Empty: a throwaway folder when a demo scene plays its own script, otherwise the device picks
    // its default.
    std::string dataDir;
    uint64_t seed = 1;
    float seconds = 0.0f;  // 0: as long as the script takes (or 10 s without one)
    bool realtime = false;
    std::string relay;  // HOST:PORT of a multiplayer relay; empty: the in-process service
    std::string assets;
    std::string scene = "MainMenu";
    std::string script;  // empty: the scene's own demo script, when it has one
};

// Flushes the report first so the reason comes after it when both streams go to one place. Returns
// the exit code, so callers can write `return fail(...)`.
int fail(const std::string& reason) {
    std::fflush(stdout);
    std::fprintf(stderr, "zsurv: %s\n", reason.c_str());
    return 1;
}

// False when the file cannot be opened. An empty file sets the fail bit on `s`, not on `in`, so it
// counts as read and gives an empty text.
bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return static_cast<bool>(in) || in.eof();
}

// Steps frames, at real time when asked.
class Pacer : public zsurv::GameDriver {
  public:
    // The pacing clock starts here, so run builds the Pacer after loading the scene; otherwise the
    // first frames would rush to make up the loading time.
    Pacer(plat::Device& device, bool realtime)
        : GameDriver(device, kFrame),
          realtime_(realtime),
          next_(std::chrono::steady_clock::now()) {}
    // Overrides the driver's step, so frames played inside runScript are counted and paced just
    // like those of run's own loop.
    void stepFrame() override {
        GameDriver::stepFrame();
        ++frames;
        if (realtime_) {
            // The deadline moves on from the previous deadline, not from now, so oversleeping does
            // not add up; after a slow frame the sleeps return at once until the run has caught
            // up. A frame of 1/60 s adds 16666 microseconds.
            next_ += std::chrono::microseconds(static_cast<int64_t>(frameTime() * 1e6));
            std::this_thread::sleep_until(next_);
        }
    }
    int frames = 0;

  private:
    bool realtime_;
    std::chrono::steady_clock::time_point next_;
};

// A data folder of the run's own, removed when it ends.
class FreshDataFolder {
  public:
    FreshDataFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zsurv-menu-XXXXXX").string();
        // mkdtemp overwrites the X's in the string's own buffer and creates the folder. When it
        // fails path_ stays empty, which run checks before going on.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~FreshDataFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, possibly while the other is still in use.
    FreshDataFolder(const FreshDataFolder&) = delete;
    FreshDataFolder& operator=(const FreshDataFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The world files the run left in the data folder, each with its players as saved.
void listWorlds(plat::Device& device) {
    plat::DeviceScope scope(device);
    const std::filesystem::path folder = device.data().root() / SerializationManager::kWorldFolder;
    std::error_code ignored;
    std::vector<std::filesystem::path> files;
    // With the error_code overload a missing folder gives an empty range instead of an exception,
    // so a run that saved no world lists nothing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        if (entry.path().extension() == std::string(".") + SerializationManager::kWorldExtension)
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        // Load takes the world's name without folder or extension, hence the stem.
        std::shared_ptr<SaveData> world = SerializationManager::Load(file.stem().string());
        const std::string shown =
            std::string(SerializationManager::kWorldFolder) + "/" + file.filename().string();
        if (!world) {
            std::printf("world file %s: unreadable\n", shown.c_str());
            continue;
        }
        std::printf("world file %s: \"%s\", %d player(s)\n", shown.c_str(),
                    world->saveName.value_or("").c_str(), world->AllPlayerData.Count());
        for (const auto& p : world->AllPlayerData) {
            if (!p) continue;
            int items = 0;
            // A player without an inventory counts 0 items, and null records are not counted:
            // three records with one null among them print as 2.
            if (p->inventory) {
                for (const plat::Value& record : *p->inventory)
                    items += record.isNull() ? 0 : 1;
            }
            std::printf(
                "  %s at (%.1f, %.1f, %.1f): health %d, hunger %d, thirst %d, "
                "infection %d, %d item(s)\n",
                p->playerId.value_or("?").c_str(), p->position.x, p->position.y, p->position.z,
                p->health, p->hunger, p->thirst, p->infection, items);
        }
    }
}

// Returns the process exit code. The script is read and parsed before the scene is loaded, so a
// mistyped script fails early. Locals are destroyed in reverse order, which the folder, the
// service and the device rely on.
int run(const RunOptions& options) {
    // The demos create worlds by name: without a folder given they play on a fresh one, so a
    // second run finds no world of the first in its way.
    std::unique_ptr<FreshDataFolder> fresh;
    // Giving either --script or --data-dir turns the throwaway folder off, even on these scenes.
    const bool demoScene = options.scene == "MainMenu" || options.scene == "BigMap1";
    if (demoScene && options.script.empty() && options.dataDir.empty()) {
        fresh = std::make_unique<FreshDataFolder>();
        if (fresh->path().empty()) return fail("cannot make a data folder for the menu demo");
    }
    plat::DeviceOptions deviceOptions;
    deviceOptions.name = "zsurv";
    // `fresh` is declared before the device, so the folder is removed after the device that writes
    // into it is gone.
    deviceOptions.dataDir = fresh ? fresh->path() : options.dataDir;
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
    device.log().setEchoLevel(plat::LogKind::Warning);

    std::string assets =
        options.assets.empty() ? plat::defaultAssetsRoot().string() : options.assets;
    std::printf("zsurv %s: data folder %s, assets %s, seed %llu\n", plat::kGameVersion,
                device.data().root().c_str(), assets.c_str(),
                static_cast<unsigned long long>(options.seed));

    // Other scenes have no script of their own and just run for the default time.
    std::string scriptPath = options.script;
    if (scriptPath.empty()) {
        if (options.scene == "MainMenu") scriptPath = assets + "/scripts/menu.txt";
        if (options.scene == "BigMap1") scriptPath = assets + "/scripts/demo.txt";
        if (options.scene == "Demo") scriptPath = assets + "/scripts/widgets.txt";
    }
    zsurv::ParsedScript script;
    if (!scriptPath.empty()) {
        std::string text;
        if (!readText(scriptPath, text)) return fail("cannot read script " + scriptPath);
        script = zsurv::parseScript(text);
        if (!script.ok()) return fail(scriptPath + ": " + script.error);
    }

    {
        plat::DeviceScope scope(device);
        plat::useAuthoredData(device, buildGameRegistry(), assets);
        if (options.scene == "BigMap1") {
            // The map is played in a world, as the menu opens one: a creative world with the
            // chat commands, as those grants make it, so the demo can show the creative item
            // list and run the commands.
            zsurv::NewWorldOptions creative;
            creative.creativeMode = true;
            creative.commands = true;
            if (std::string why =
                    zsurv::openSinglePlayerWorld(device, "Demo", "Survivor", creative);
                !why.empty())
                return fail(why);
            std::printf("single-player world Demo opened\n");
        } else if (!device.engine().loadScene(options.scene)) {
            return fail("cannot load scene " + options.scene + " (see the log above)");
        }
    }
    std::printf("scene %s loaded: %zu objects\n", options.scene.c_str(),
                device.engine().objectCount());
    std::fflush(stdout);

    Pacer pacer(device, options.realtime);
    // Indented two deeper than the step lines, so what the driver reports reads as belonging to
    // the step above it.
    pacer.report = [](const std::string& line) {
        std::printf("    %s\n", line.c_str());
        std::fflush(stdout);
    };
    // A script holding nothing but comments has no steps and is treated as no script, so the run
    // then lasts 10 s by default.
    if (!script.steps.empty()) {
        std::printf("script %s: %zu steps\n", scriptPath.c_str(), script.steps.size());
        auto result = zsurv::runScript(script, pacer, [](const std::string& line) {
            std::printf("  %s\n", line.c_str());
            std::fflush(stdout);
        });
        // A failed step ends the run here, before the world list and the tally are printed.
        if (!result.ok) return fail(scriptPath + ": " + result.reason);
    }
    // An explicit `--seconds 0` is the same as leaving it out: 0 s after a script, 10 s without
    // one.
    float seconds = options.seconds > 0 ? options.seconds : (script.steps.empty() ? 10.0f : 0.0f);
    // Adding 0.5 rounds to the nearest frame, since the float quotient may land just under a whole
    // number and truncation would lose a frame. 10 s at 1/60 s gives 600 frames; after `frametime
    // 0.05`, 2 s gives 40.
    for (int i = 0, n = static_cast<int>(seconds / pacer.frameTime() + 0.5f); i < n; ++i)
        pacer.stepFrame();

    if (std::string name = device.prefs().getString("username"); !name.empty())
        std::printf("user name: %s\n", name.c_str());
    listWorlds(device);
    // Taken after the worlds are listed, so anything logged while reading them counts too.
    zsurv::RunTally tally = zsurv::tallyRun(device.log());
    std::printf("ran %d frames (%.1f s of game time): %zu objects, %zu errors, %zu exceptions\n",
                pacer.frames, pacer.gameTime(), device.engine().objectCount(), tally.errors,
                tally.exceptions);
    // Makes the run exit with 1 even when each script step passed.
    if (std::string why = tally.failure(); !why.empty()) return fail(why);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"zsurv: a multiplayer zombie-survival sandbox game (headless runner)"};
    app.set_version_flag("--version", std::string("zsurv ") + plat::kGameVersion);
    // The subcommand is optional: without one, main prints the help and exits with 0.
    app.require_subcommand(0, 1);

    RunOptions options;
    CLI::App* runCmd = app.add_subcommand("run", "run a device headless and report what it did");
    runCmd->add_option("--data-dir", options.dataDir,
                       "persistent data folder (default: $XDG_DATA_HOME/zsurv)");
    runCmd->add_option("--seed", options.seed, "seed of the device's random source");
    runCmd->add_option("--scene", options.scene, "scene to load (default: MainMenu)");
    runCmd->add_option("--script", options.script,
                       "input script to play (default: assets/scripts/menu.txt on MainMenu, "
                       "assets/scripts/demo.txt on BigMap1, assets/scripts/widgets.txt on Demo)");
    runCmd->add_option("--assets", options.assets, "authored data folder (default: the game's)");
    runCmd->add_option("--seconds", options.seconds, "game seconds to run after the script")
        ->check(CLI::Range(0.0f, 86400.0f));
    runCmd->add_flag("--realtime", options.realtime, "pace frames at real time");
    // A CLI11 check returns an empty string to accept. The host and port parsed here are dropped;
    // the text itself goes on to the RelayConnector.
    runCmd->add_option("--relay", options.relay, "play through the multiplayer relay at HOST:PORT")
        ->check([](const std::string& text) {
            std::string host;
            uint16_t port = 0;
            return plat::net::parseAddress(text, host, port) ? std::string()
                                                             : "expected HOST:PORT, got " + text;
        });

    // This macro returns from main by itself on a bad argument and for --help and --version.
    CLI11_PARSE(app, argc, argv);
    if (runCmd->parsed()) return run(options);
    std::fputs(app.help().c_str(), stdout);
    return 0;
}
