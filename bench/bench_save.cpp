// A busy server's world save through the game's save code: 1,000 player profiles of 30 item
// records each (27 carried, 3 worn; a record is definition id, instance id, the ammunition as
// an int array on every third record or null, null). Encoding is records -> bytes (the
// encoder writes the records' graph directly), decoding bytes -> records (straight, as the game
// reads a world); the general way (bytes -> value tree -> records, which the game takes for
// files of other shapes) is shown whole and in its two halves; the durable write to disk is
// measured apart.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include <unistd.h>

#include "game/save/SaveData.h"
#include "game/save/SerializationManager.h"
#include "platform/core/device.h"

namespace {

std::shared_ptr<SaveData> busyWorld(int players, int itemsPerPlayer) {
    auto world = std::make_shared<SaveData>();
    world->saveName = "Busy World";
    int32_t instance = 0;
    auto record = [&](int definition) {
        ++instance;
        plat::Value ammunition =
            instance % 3 == 0 ? plat::Value(plat::IntArray{30}) : plat::Value();
        return plat::Value(plat::ValueArray{plat::Value(definition), plat::Value(instance),
                                            ammunition, plat::Value()});
    };
    for (int p = 0; p < players; ++p) {
        auto profile = std::make_shared<PlayerProfile>();
        char id[32];
        std::snprintf(id, sizeof id, "player-%04d", p);
        profile->playerId = id;
        profile->position = {12.5f + float(p), 3.25f, -7.75f};
        profile->rotation = {0, 90.1f, 0};
        profile->spawned = true;
        profile->health = 87;
        profile->inventory = std::make_shared<plat::ValueArray>();
        profile->clothing = std::make_shared<plat::ValueArray>();
        for (int i = 0; i < itemsPerPlayer; ++i) {
            (i < itemsPerPlayer - 3 ? profile->inventory : profile->clothing)
                ->push_back(record((p + i) % 40));
        }
        profile->effects = std::make_shared<plat::IntArray>(plat::IntArray{3, 6});
        profile->hotbar = std::make_shared<plat::IntArray>(plat::IntArray{0, 1, 2, -1, -1});
        world->AllPlayerData.Add(profile);
    }
    world->serverData->multiplayer = true;
    world->serverData->itemInstanceId = instance;
    world->serverData->time = 13.5f;
    return world;
}

const std::shared_ptr<SaveData>& theWorld() {
    static const std::shared_ptr<SaveData> world = busyWorld(1000, 30);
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

// A device with a data folder of its own under the temporary directory.
class TempDevice {
  public:
    TempDevice() {
        dir_ = std::filesystem::temp_directory_path() /
               ("zsurv-bench-save-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        plat::DeviceOptions o;
        o.dataDir = dir_;
        o.echoLog = false;
        device_ = std::make_unique<plat::Device>(o);
        scope_ = std::make_unique<plat::DeviceScope>(*device_);
    }
    ~TempDevice() {
        scope_.reset();
        device_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    plat::Device& device() { return *device_; }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<plat::Device> device_;
    std::unique_ptr<plat::DeviceScope> scope_;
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

}  // namespace

BENCHMARK_MAIN();
