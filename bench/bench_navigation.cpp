// Navigation costs on a map-sized scene: a 1 km terrain grid at 4 m resolution with a few
// hundred obstacle boxes. Mesh build (all cores and one), cache write and load, nearest-point
// queries, and 200 agents walking for 10 s of frames. Then the map itself: BigMap1's mesh
// built from its static geometry (4 threads and one), and loaded from its cache as the map
// component does it when the map is unchanged (geometry, hash, file, checks).

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>

#include <unistd.h>

#include <glm/gtc/matrix_transform.hpp>

#include "game/registry.h"
#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "platform/navigation/map_navigation.h"
#include "platform/navigation/nav_cache.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_world.h"

namespace {

using namespace plat::nav;

constexpr float kMapSize = 1000.0f;
constexpr int kCells = 250;  // 4 m
constexpr int kBoxes = 300;

// The ground as a pure function of x and z, staying between -8 and 8. The terrain grid, the boxes,
// the query points and the agents all use it, so they agree on the height without asking the mesh.
float groundHeight(float x, float z) {
    return 6.0f * std::sin(x * 0.011f) * std::cos(z * 0.013f) +
           2.0f * std::sin(x * 0.05f + z * 0.03f);
}

// Built on the first call and shared from then on. The fixed seed places the same boxes on each
// run of one build, so results can be compared between runs.
const NavGeometry& mapGeometry() {
    static const NavGeometry geometry = [] {
        NavGeometry g;
        std::vector<float> heights;
        // 250 cells a side need 251 corners, so 63,001 heights.
        heights.reserve(size_t(kCells + 1) * (kCells + 1));
        const float cell = kMapSize / float(kCells);
        // Rows run along x with z outermost: corner (x, z) lies at index z * 251 + x, so (1, 2) is
        // at 503.
        for (int z = 0; z <= kCells; ++z) {
            for (int x = 0; x <= kCells; ++x) {
                heights.push_back(groundHeight(float(x) * cell, float(z) * cell));
            }
        }
        g.addHeightGrid({0, 0, 0}, kCells, kCells, cell, heights);
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> pos(20.0f, kMapSize - 20.0f);
        std::uniform_real_distribution<float> size(2.0f, 12.0f);
        std::uniform_real_distribution<float> tall(1.0f, 8.0f);
        std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
        for (int i = 0; i < kBoxes; ++i) {
            float x = pos(rng), z = pos(rng);
            glm::vec3 extent(size(rng), tall(rng), size(rng));
            glm::mat4 toWorld = glm::rotate(glm::mat4(1.0f), turn(rng), glm::vec3(0, 1, 0));
            // Replaces the translation column, leaving the rotation alone. The box's underside
            // ends 0.5 below the ground at its centre: with ground at 3 and a height of 4, the
            // centre is at 4.5 and the box spans 2.5 to 6.5.
            toWorld[3] = glm::vec4(x, groundHeight(x, z) + extent.y * 0.5f - 0.5f, z, 1.0f);
            g.addBox(toWorld, extent);
        }
        return g;
    }();
    return geometry;
}

// One mesh with default settings, built on first use and handed out as const because several
// benchmarks share it. A failed build aborts, since callers get a reference and have no way to be
// told.
const NavMesh& mapMesh() {
    static const std::unique_ptr<NavMesh> mesh = [] {
        NavBuildResult r = NavMesh::build(mapGeometry(), NavBuildSettings{});
        if (!r.mesh) {
            std::fprintf(stderr, "map build failed: %s\n", r.error.c_str());
            std::abort();
        }
        return std::move(r.mesh);
    }();
    return *mesh;
}

void BM_NavMeshBuildMap(benchmark::State& state) {
    NavBuildSettings settings;
    settings.threads = int(state.range(0));
    int tiles = 0, polys = 0;
    for (auto _ : state) {
        NavBuildResult r = NavMesh::build(mapGeometry(), settings);
        if (!r.mesh) state.SkipWithError(r.error.c_str());
        // A failed build leaves the mesh null, so the counts fall to 0 instead of being read
        // through it.
        tiles = r.mesh ? r.mesh->tileCount() : 0;
        polys = r.mesh ? r.mesh->polygonCount() : 0;
    }
    state.counters["tiles"] = tiles;
    state.counters["polygons"] = polys;
    state.counters["triangles"] = double(mapGeometry().triangleCount());
}
BENCHMARK(BM_NavMeshBuildMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NavCacheWriteAndLoad(benchmark::State& state) {
    const NavMesh& mesh = mapMesh();
    // The reader is given the hash the mesh itself carries, so the file is expected to match its
    // input.
    const uint64_t hash = mesh.inputHash();
    size_t bytes = 0;
    for (auto _ : state) {
        // The file is a byte vector in memory, so no disk access is part of this time.
        std::vector<uint8_t> file = writeNavCache(mesh);
        bytes = file.size();
        NavCacheRead r = readNavCache(file, hash);
        if (r.outcome != NavCacheOutcome::ok) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r.mesh);
    }
    state.counters["cacheMiB"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_NavCacheWriteAndLoad)->Unit(benchmark::kMillisecond);

void BM_NavCacheInputHash(benchmark::State& state) {
    for (auto _ : state) {
        // Measures only the hashing of geometry and settings, which is what it costs to find out
        // whether a cache still fits its input.
        benchmark::DoNotOptimize(navInputHash(mapGeometry(), NavBuildSettings{}));
    }
}
BENCHMARK(BM_NavCacheInputHash)->Unit(benchmark::kMillisecond);

// Nearest point within a radius on the walkable area, from points scattered over the map a
// little above the ground (the zombie zones' spawn query uses radius 15).
void BM_NavSamplePosition(benchmark::State& state) {
    const NavMesh& mesh = mapMesh();
    const float radius = float(state.range(0));
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(0.0f, kMapSize);
    // The size is a power of two so that i & 4095 wraps the index cheaply: query 4096 uses point 0
    // again.
    std::vector<glm::vec3> points(4096);
    for (auto& p : points) {
        p.x = pos(rng);
        p.z = pos(rng);
        p.y = groundHeight(p.x, p.z) + 1.0f;
    }
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        NavHit h = mesh.samplePosition(points[i++ & 4095], radius, 1);
        // Adds 1 for a hit and 0 for a miss. Using the result also keeps the compiler from
        // dropping the query.
        hits += h.hit;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["hitRate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_NavSamplePosition)->Arg(2)->Arg(15);

// 200 agents on one device walking for 600 frames of 1/60 s; with a re-path interval they
// also ask for a new path every that many frames (a chase re-check), staggered.
void BM_NavAgents200For10s(benchmark::State& state) {
    const int repathEvery = int(state.range(0));
    plat::DeviceOptions options;
    options.echoLog = false;
    options.dataDir = std::filesystem::temp_directory_path() / "zsurv-bench-nav";
    for (auto _ : state) {
        state.PauseTiming();
        auto device = std::make_unique<plat::Device>(options);
        plat::DeviceScope scope(*device);
        auto& world = device->subsystem<NavWorld>();
        // The world takes ownership of its mesh, while mapMesh() must stay intact for the other
        // benchmarks. Writing it to cache bytes and reading them back yields a separate copy.
        NavCacheRead copy = readNavCache(writeNavCache(mapMesh()), mapMesh().inputHash());
        world.setMesh(std::move(copy.mesh));
        // Seeded anew in each iteration, so each one walks the same agents to the same first
        // goals.
        std::mt19937 rng(9);
        std::uniform_real_distribution<float> pos(100.0f, kMapSize - 100.0f);
        // Goals stay on the map: a start point is at least 100 from the edge, sampling may shift
        // it by 15 and this offset by 60, which still leaves 25.
        std::uniform_real_distribution<float> offset(-60.0f, 60.0f);
        std::vector<NavMeshAgent*> agents;
        std::vector<glm::vec3> goals;
        // Runs until 200 agents stand on the mesh, however many points that takes; a point with
        // nothing walkable within 15 units is dropped.
        while (agents.size() < 200) {
            glm::vec3 p(pos(rng), 0, pos(rng));
            p.y = groundHeight(p.x, p.z);
            NavHit start = world.samplePosition(p, 15.0f, 1);
            if (!start.hit) continue;
            auto* o = device->engine().createObject("zombie");
            o->transform().setPosition(start.position);
            auto* agent = o->addComponent<NavMeshAgent>();
            agent->setStoppingDistance(1.0f);
            glm::vec3 goal = start.position + glm::vec3(offset(rng), 0, offset(rng));
            goal.y = groundHeight(goal.x, goal.z);
            agent->setDestination(goal);
            agents.push_back(agent);
            goals.push_back(goal);
        }
        // One frame runs before the timer resumes, which keeps the components' start out of the
        // figure.
        device->step(1.0f / 60.0f);
        state.ResumeTiming();
        for (int frame = 0; frame < 600; ++frame) {
            if (repathEvery > 0) {
                // Spreads the requests over the interval. With 30, frame 31 serves agents 1, 31,
                // 61 and so on up to 181, so a frame handles 6 or 7 of the 200, and each agent
                // asks 20 times in 600 frames.
                for (size_t i = size_t(frame % repathEvery); i < agents.size();
                     i += size_t(repathEvery)) {
                    goals[i] += glm::vec3(0.5f, 0, -0.5f);  // the target moved
                    agents[i]->setDestination(goals[i]);
                }
            }
            device->step(1.0f / 60.0f);
        }
        state.PauseTiming();
        device.reset();
        state.ResumeTiming();
    }
    // Frames per second of the loop (its inverse is the cost of one frame of 200 agents).
    state.counters["frames"] =
        benchmark::Counter(600.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NavAgents200For10s)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond);

// BigMap1 loaded once on a device of its own, whose fresh cache folder its map component
// fills on that load.
struct BigMap {
    std::unique_ptr<plat::Device> device;
    // Points at a component that belongs to the device above, so it is valid only as long as that
    // device lives.
    MapNavigation* map = nullptr;
};

// The first call loads the scene; later calls return the same device. Both BigMap1 benchmarks go
// through here, and the cached one depends on the file this load leaves behind.
BigMap& bigMap() {
    static BigMap big = [] {
        BigMap b;
        plat::DeviceOptions options;
        options.echoLog = false;
        // The process id keeps simultaneous runs apart. Emptying the folder removes what an
        // earlier process with the same id may have left, so the load starts without a cache.
        const auto root = std::filesystem::temp_directory_path() /
                          ("zsurv-bench-bigmap-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        options.dataDir = root / "data";
        options.cacheDir = root / "cache";
        b.device = std::make_unique<plat::Device>(options);
        plat::DeviceScope scope(*b.device);
        plat::useAuthoredData(*b.device, buildGameRegistry());
        // The order matters: the component exists only once the scene is loaded, and its report
        // can be read only once the component is found.
        if (!b.device->engine().loadScene("BigMap1") ||
            !(b.map = b.device->engine().findObjectOfType<MapNavigation>()) ||
            !b.map->report().ok) {
            std::fprintf(stderr, "BigMap1 did not load with its navigation mesh\n");
            std::abort();
        }
        return b;
    }();
    return big;
}

void BM_NavMeshBuildBigMap1(benchmark::State& state) {
    BigMap& big = bigMap();
    plat::DeviceScope scope(*big.device);
    // Collected once outside the loop, so only the build is timed here, unlike in the cache
    // benchmark below.
    const NavGeometry geometry = big.map->collectGeometry();
    // The map's own settings with just the thread count replaced, so the mesh is built as the map
    // would have it.
    NavBuildSettings settings = big.map->settings();
    settings.threads = int(state.range(0));
    int tiles = 0, polys = 0;
    for (auto _ : state) {
        NavBuildResult r = NavMesh::build(geometry, settings);
        if (!r.mesh) state.SkipWithError(r.error.c_str());
        tiles = r.mesh ? r.mesh->tileCount() : 0;
        polys = r.mesh ? r.mesh->polygonCount() : 0;
    }
    state.counters["tiles"] = tiles;
    state.counters["polygons"] = polys;
    state.counters["triangles"] = double(geometry.triangleCount());
}
// Real time is reported because the default CPU time covers the calling thread and would leave out
// the work of the other builders.
BENCHMARK(BM_NavMeshBuildBigMap1)
    ->Arg(4)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_NavCacheLoadBigMap1(benchmark::State& state) {
    BigMap& big = bigMap();
    plat::DeviceScope scope(*big.device);
    NavWorld& world = big.device->subsystem<NavWorld>();
    for (auto _ : state) {
        // Collecting the geometry is deliberately inside the loop, as part of what an unchanged
        // map pays at load.
        NavLoadReport r = world.loadOrBuildCached(big.map->collectGeometry(), big.map->settings(),
                                                  big.map->cachePath());
        // The call can also succeed by building the mesh. Without the check on the source, a build
        // could be reported as the time of a cache load.
        if (!r.ok || r.source != NavSource::cache) state.SkipWithError("not loaded from the cache");
    }
}
BENCHMARK(BM_NavCacheLoadBigMap1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
