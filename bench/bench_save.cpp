// A busy server's world save through the game's save code: 1,000 player profiles of 30 item
// records each (27 carried, 3 worn), in the shape the game writes them (definition id string,
// instance id, the rounds as a one-int array for guns and magazines and null otherwise, null).
// Encoding is records -> bytes (the encoder writes the records' graph directly), decoding
// bytes -> records (straight, as the game reads a world); the general way (bytes -> value tree
// -> records, which the game takes for files of other shapes) is shown whole and in its two
// halves; the durable write to disk is measured apart.
//
// BM_SaveLoadWorldFile and BM_SaveStoreWorldFile take a world file whole as the game does:
// reading the file and decoding it into records, freeing them included; encoding the records
// and writing the file. The file is the one named by ZSURV_BENCH_WORLD, else the busy world
// written by this program. Its data folder is on tmpfs (/dev/shm) where there is one, so that
// the write's flush to disk costs nothing. The first decode in this process, before anything
// else ran, is printed apart.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "game/save/SaveData.h"
#include "game/save/SerializationManager.h"
#include "platform/core/device.h"
#include "tests/game/save/busy_world.h"

namespace {

const std::shared_ptr<SaveData>& theWorld() {
    static const std::shared_ptr<SaveData> world = save_test::busyWorld(1000, 30);
    return world;
}

void BM_SaveEncodeWorld(benchmark::State& state) {
    size_t size = 0;
    for (auto _ : state) {
        Encoded e = encodeRecord(*theWorld());
        if (!e.ok()) state.SkipWithError(e.error.c_str());
        size = e.bytes.size();
        benchmark::DoNotOptimize(e.bytes.data());
    }
    state.counters["file_bytes"] = double(size);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_SaveEncodeWorld)->Unit(benchmark::kMillisecond);

// Decodes the busy world again and again with `decode`; the records are freed outside the
// timed part (a tree in between is freed inside it).
template <Decoded<SaveData> (*decode)(std::span<const uint8_t>, const SaveFormat&)>
void decodeWorld(benchmark::State& state) {
    Encoded e = encodeRecord(*theWorld());
    for (auto _ : state) {
        Decoded<SaveData> d = decode(e.bytes, SaveFormat::get());
        if (!d.ok() || d.record->AllPlayerData.Count() != 1000) {
            state.SkipWithError(d.ok() ? "profiles lost" : d.error.c_str());
        }
        benchmark::DoNotOptimize(d.record.get());
        state.PauseTiming();
        d = Decoded<SaveData>();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = double(e.bytes.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(e.bytes.size()));
}

// As the game reads a world: straight into the records.
void BM_SaveDecodeWorld(benchmark::State& state) {
    decodeWorld<&decodeRecord<SaveData>>(state);
}
BENCHMARK(BM_SaveDecodeWorld)->Unit(benchmark::kMillisecond);

// The general way, whole: what a world of another shape costs.
void BM_SaveDecodeWorldGeneral(benchmark::State& state) {
    decodeWorld<&decodeGraph<SaveData>>(state);
}
BENCHMARK(BM_SaveDecodeWorldGeneral)->Unit(benchmark::kMillisecond);

// The first half of the general way: the bytes to a value tree (freed outside the timed part).
void BM_SaveReadWorldTree(benchmark::State& state) {
    Encoded e = encodeRecord(*theWorld());
    for (auto _ : state) {
        plat::nrbf::ReadResult r = SaveFormat::get().read(e.bytes);
        if (!r.ok()) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r.root.identity());
        state.PauseTiming();
        r = plat::nrbf::ReadResult();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = double(e.bytes.size());
}
BENCHMARK(BM_SaveReadWorldTree)->Unit(benchmark::kMillisecond);

// The second half: a value tree (read outside the timed part) to records, as decodeGraph does
// it; the records are freed outside, the tree inside.
void BM_SaveTreeToRecords(benchmark::State& state) {
    Encoded e = encodeRecord(*theWorld());
    for (auto _ : state) {
        state.PauseTiming();
        plat::nrbf::ReadResult r = SaveFormat::get().read(e.bytes);
        state.ResumeTiming();
        std::shared_ptr<SaveData> world;
        {
            GraphReader in;
            in.takeArrays();
            world = SaveData::fromGraph(r.root, in);
            r = plat::nrbf::ReadResult();
        }
        if (world->AllPlayerData.Count() != 1000) state.SkipWithError("profiles lost");
        benchmark::DoNotOptimize(world.get());
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveTreeToRecords)->Unit(benchmark::kMillisecond);

// A device, current while this lives, whose data folder is `dir`.
class DeviceAt {
  public:
    explicit DeviceAt(const std::filesystem::path& dir) {
        std::filesystem::create_directories(dir);
        plat::DeviceOptions o;
        o.dataDir = dir;
        o.echoLog = false;
        device_ = std::make_unique<plat::Device>(o);
        scope_ = std::make_unique<plat::DeviceScope>(*device_);
    }
    plat::Device& device() { return *device_; }

  private:
    std::unique_ptr<plat::Device> device_;
    std::unique_ptr<plat::DeviceScope> scope_;
};

// A device with a data folder of its own under the temporary directory, removed afterwards.
class TempDevice {
  public:
    TempDevice()
        : dir_(std::filesystem::temp_directory_path() /
               ("zsurv-bench-save-" + std::to_string(::getpid()))),
          device_(dir_) {}
    ~TempDevice() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    plat::Device& device() { return device_.device(); }

  private:
    std::filesystem::path dir_;
    DeviceAt device_;
};

// The encoded file written atomically: temporary file, flush to disk, rename.
void BM_SaveDurableWrite(benchmark::State& state) {
    TempDevice temp;
    Encoded e = encodeRecord(*theWorld());
    for (auto _ : state) {
        plat::StorageStatus s = temp.device().data().writeFile("savegame/Busy World.save", e.bytes);
        if (!s) state.SkipWithError(s.error.c_str());
    }
    state.counters["file_bytes"] = double(e.bytes.size());
}
BENCHMARK(BM_SaveDurableWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a host's save costs in all: encoding and the durable write.
void BM_SaveWorldToDisk(benchmark::State& state) {
    TempDevice temp;
    for (auto _ : state) {
        if (!SerializationManager::save("Busy World", theWorld())) state.SkipWithError("failed");
    }
}
BENCHMARK(BM_SaveWorldToDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

// The world file of the whole-file benchmarks: savegame/<name>.save in a data folder of its
// own, and what its first decode in this process took.
struct WorldFile {
    std::filesystem::path dataDir;
    std::string name;
    size_t bytes = 0;
    double firstDecodeMs = 0;
};

WorldFile& worldFile() {
    static WorldFile file;
    return file;
}

// Reading the world file and decoding it into records, as the game loads a world, the records
// freed inside the timed part.
void BM_SaveLoadWorldFile(benchmark::State& state) {
    const WorldFile& file = worldFile();
    DeviceAt at(file.dataDir);
    int profiles = 0;
    for (auto _ : state) {
        std::shared_ptr<SaveData> world = SerializationManager::Load(file.name);
        if (!world) {
            state.SkipWithError("the world file does not read");
            break;
        }
        profiles = world->AllPlayerData.Count();
        benchmark::DoNotOptimize(world.get());
    }
    state.counters["file_bytes"] = double(file.bytes);
    state.counters["profiles"] = profiles;
    state.counters["first_decode_ms"] = file.firstDecodeMs;
}
BENCHMARK(BM_SaveLoadWorldFile)->Unit(benchmark::kMillisecond);

// Encoding the world's records and writing its file, as the host saves a world (the flush to
// disk costs nothing on tmpfs). Written beside the file read, which stays as it was.
void BM_SaveStoreWorldFile(benchmark::State& state) {
    const WorldFile& file = worldFile();
    DeviceAt at(file.dataDir);
    std::shared_ptr<SaveData> world = SerializationManager::Load(file.name);
    if (!world) {
        state.SkipWithError("the world file does not read");
        return;
    }
    for (auto _ : state) {
        if (!SerializationManager::save(file.name + " written", world)) {
            state.SkipWithError("the world file cannot be written");
            break;
        }
    }
    state.counters["file_bytes"] = double(file.bytes);
}
BENCHMARK(BM_SaveStoreWorldFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Puts the world file in place: a copy of the file ZSURV_BENCH_WORLD names, or the busy world,
// written by a child process so that this one is still fresh for its first decode.
bool placeWorldFile(WorldFile& file) {
    namespace fs = std::filesystem;
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    file.dataDir = base / ("zsurv-bench-world-" + std::to_string(::getpid()));
    const fs::path folder = file.dataDir / SerializationManager::kWorldFolder;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const char* given = std::getenv("ZSURV_BENCH_WORLD");
    if (given && *given) {
        file.name = fs::path(given).stem().string();
        fs::copy_file(given, folder / (file.name + ".save"), fs::copy_options::overwrite_existing,
                      ec);
        if (ec) {
            std::fprintf(stderr, "cannot copy %s: %s\n", given, ec.message().c_str());
            return false;
        }
    } else {
        file.name = "Busy World";
        const pid_t child = ::fork();
        if (child == 0) {
            Encoded e = encodeRecord(*save_test::busyWorld(1000, 30));
            std::ofstream out(folder / (file.name + ".save"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(e.bytes.data()),
                      std::streamsize(e.bytes.size()));
            ::_exit(e.ok() && out ? 0 : 1);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "cannot write the busy world\n");
            return false;
        }
    }
    file.bytes = size_t(fs::file_size(folder / (file.name + ".save"), ec));
    return true;
}

// The first read and decode of the world file in this process, freeing included.
bool firstDecode(WorldFile& file) {
    DeviceAt at(file.dataDir);
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<SaveData> world = SerializationManager::Load(file.name);
    const bool read = world != nullptr;
    const int profiles = read ? world->AllPlayerData.Count() : 0;
    world.reset();
    file.firstDecodeMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "world file '%s': %zu bytes, %d profiles; first read and decode in this process "
        "%.2f ms\n",
        file.name.c_str(), file.bytes, profiles, file.firstDecodeMs);
    return read;
}

}  // namespace

int main(int argc, char** argv) {
    WorldFile& file = worldFile();
    struct Cleanup {
        const WorldFile& file;
        ~Cleanup() {
            std::error_code ec;
            if (!file.dataDir.empty()) std::filesystem::remove_all(file.dataDir, ec);
        }
    } cleanup{file};
    if (!placeWorldFile(file)) return 1;
    if (!firstDecode(file)) {
        std::fprintf(stderr, "the world file does not read as a world\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
