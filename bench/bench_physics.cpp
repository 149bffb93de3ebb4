// Physics queries against a map-like scene: the generated map terrain with 2,000 static
// props (boxes, spheres, capsules and small meshes) standing on it.

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <memory>

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/terrain.h"
#include "platform/physics/world.h"

namespace {

using namespace plat;
using namespace plat::phys;

// The layers must stay distinct, because queries choose their targets by layer bit: the ground ray
// takes terrain alone, the moving zombie's ray props and zombies.
constexpr int kTerrainLayer = 8;
constexpr int kPropLayer = 9;
constexpr int kZombieLayer = 10;

// A linear congruential generator whose product wraps modulo 2^64, which is well defined for
// unsigned values. Each benchmark seeds its own, so a run repeats the same sequence whatever ran
// before it.
struct Lcg {
    uint64_t s;
    float next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the top 24 bits, since the low bits of such a generator repeat after short
        // periods. A float holds 24 bits exactly, so the result runs from 0 to 16777215/16777216
        // and never reaches 1.
        return static_cast<float>(s >> 40) / static_cast<float>(1u << 24);
    }
};

// Members are destroyed in reverse order, so the scope goes before the device it refers to; keep
// the device declared first. The terrain and zombie pointers are plain references to objects made
// through the engine and are not deleted here.
struct MapScene {
    std::unique_ptr<Device> device;
    std::unique_ptr<DeviceScope> scope;
    TerrainCollider* terrain = nullptr;
    std::vector<GameObject*> zombies;
    float size = 0;

    MapScene() {
        DeviceOptions o;
        o.name = "bench";
        o.dataDir = std::filesystem::temp_directory_path() / "zsurv-bench-physics";
        o.echoLog = false;
        device = std::make_unique<Device>(o);
        scope = std::make_unique<DeviceScope>(*device);
        Engine& e = device->engine();

        auto data = std::make_shared<TerrainData>(generateTerrain({}));
        // One side length serves for both x and z when positions are drawn.
        size = data->sizeX;
        GameObject* t = e.createObject("Terrain");
        t->setLayer(kTerrainLayer);
        t->setStatic(true);
        terrain = t->addComponent<TerrainCollider>();
        // The data has to be in place before the loops below, which ask this collider for the
        // ground height under each object.
        terrain->setData(data);

        auto rock = std::make_shared<TriangleMesh>();
        // A closed four-sided rock: an apex 1.5 up over a triangular base at height 0, with all
        // faces wound counter-clockwise seen from outside. The one mesh is shared by every mesh
        // prop.
        rock->vertices = {{0, 1.5f, 0}, {1, 0, 0}, {-0.5f, 0, 0.9f}, {-0.5f, 0, -0.9f}};
        rock->indices = {0, 2, 1, 0, 3, 2, 0, 1, 3, 1, 2, 3};
        Lcg rng{42};
        for (int i = 0; i < 2000; ++i) {
            // Props fall between 10% and 90% of the side, which keeps them off the border.
            glm::vec3 p(size * (0.1f + 0.8f * rng.next()), 0, size * (0.1f + 0.8f * rng.next()));
            p.y = terrain->sampleHeight(p);
            GameObject* o = e.createObject("Prop");
            o->setLayer(kPropLayer);
            o->setStatic(true);
            o->transform().setPosition(p);
            o->transform().setEulerAngles({0, 360.0f * rng.next(), 0});
            // Cycling through the four shapes gives 500 props of each.
            switch (i % 4) {
                case 0: {
                    auto* b = o->addComponent<BoxCollider>();
                    b->setSize({2 + 4 * rng.next(), 2 + 3 * rng.next(), 2 + 4 * rng.next()});
                    // The centre stays 1.5 up whatever the height drawn, from 2 to just under 5: a
                    // box 3 high rests its underside at the prop's origin, and a higher one sinks
                    // below it.
                    b->setCenter({0, 1.5f, 0});
                    break;
                }
                case 1:
                    o->addComponent<SphereCollider>()->setRadius(0.5f + rng.next());
                    break;
                case 2: {
                    auto* c = o->addComponent<CapsuleCollider>();
                    c->setRadius(0.4f);
                    c->setHeight(6.0f);
                    break;
                }
                default:
                    o->addComponent<MeshCollider>()->setMesh(rock);
                    break;
            }
        }
        // Fifty zombies, each a capsule on its own layer.
        for (int i = 0; i < 50; ++i) {
            // Zombies keep to the middle 40% of each side, closer together than the props. Unlike
            // the props they are not marked static, as BM_MoveThenRaycast moves them.
            glm::vec3 p(size * (0.3f + 0.4f * rng.next()), 0, size * (0.3f + 0.4f * rng.next()));
            p.y = terrain->sampleHeight(p) + 1;
            GameObject* z = e.createObject("Zombie");
            z->setLayer(kZombieLayer);
            z->transform().setPosition(p);
            z->addComponent<CapsuleCollider>();
            zombies.push_back(z);
        }
        // Brings the physics world up to date with all the new objects now, so that the first
        // timed query does not pay for it.
        device->subsystem<World>().syncTransforms();
    }
    World& world() { return device->subsystem<World>(); }
    // Draws a point between 5% and 95% of each side and puts it on the terrain. Callers use it
    // inside their timed loops, so the height sampling is part of what they measure.
    glm::vec3 randomGround(Lcg& rng) {
        glm::vec3 p(size * (0.05f + 0.9f * rng.next()), 0, size * (0.05f + 0.9f * rng.next()));
        p.y = terrain->sampleHeight(p);
        return p;
    }
};

// Changes to the scene outlast the benchmark that makes them: zombies stay where they were moved,
// and anything added must be removed again.
MapScene& scene() {
    static MapScene s;  // built once for all benchmarks of this program
    return s;
}

// The spawn / teleport ground ray: from 300 straight down, 1300 long, terrain only.
void BM_RaycastGroundPoint(benchmark::State& state) {
    MapScene& s = scene();
    Lcg rng{1};
    RaycastHit hit;
    int hits = 0;
    for (auto _ : state) {
        // Draws over the full side and needs no height sample, as the ray starts at 300 and
        // reaches down to -1000.
        glm::vec3 p(s.size * rng.next(), 300, s.size * rng.next());
        hits += s.world().raycast(p, {0, -1, 0}, hit, 1300, layerBit(kTerrainLayer));
    }
    // Using the sum keeps the compiler from dropping the queries as unused work.
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastGroundPoint);

// A shot 1.5 above the ground in a random horizontal direction, 100 long, all layers.
void BM_RaycastShot(benchmark::State& state) {
    MapScene& s = scene();
    Lcg rng{2};
    RaycastHit hit;
    int hits = 0;
    for (auto _ : state) {
        glm::vec3 p = s.randomGround(rng) + glm::vec3(0, 1.5f, 0);
        float a = 6.2831853f * rng.next();
        // The slight downward slope brings most rays to something: over flat ground, a start 1.5
        // up falling 0.05 per unit meets the terrain after about 30.
        hits += s.world().raycast(p, {std::cos(a), -0.05f, std::sin(a)}, hit, 100.0f);
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastShot);

// Zombie alert and area attacks: colliders within a sphere into a buffer of 10.
void BM_OverlapSphere(benchmark::State& state) {
    MapScene& s = scene();
    // The radius comes from the arguments registered below: 2, 10 and 15.
    float radius = static_cast<float>(state.range(0));
    Lcg rng{3};
    std::array<Collider*, 10> buffer{};
    int total = 0;
    for (auto _ : state) {
        glm::vec3 p = s.randomGround(rng) + glm::vec3(0, 1, 0);
        total += s.world().overlapSphere(p, radius, buffer);
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OverlapSphere)->Arg(2)->Arg(10)->Arg(15);

// The ground check of the movement controller: a small sphere at the feet, triggers ignored.
void BM_CheckSphereGround(benchmark::State& state) {
    MapScene& s = scene();
    Lcg rng{4};
    int total = 0;
    for (auto _ : state) {
        // With its centre 0.14 up and a radius of 0.5, the sphere reaches 0.36 below the sampled
        // ground point.
        glm::vec3 p = s.randomGround(rng) + glm::vec3(0, 0.14f, 0);
        total += s.world().checkSphere(p, 0.5f, kDefaultRaycastLayers, Triggers::Ignore);
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckSphereGround);

// A zombie moves, then casts: each ray first re-syncs what moved since the last query.
void BM_MoveThenRaycast(benchmark::State& state) {
    MapScene& s = scene();
    Lcg rng{5};
    RaycastHit hit;
    int hits = 0;
    size_t i = 0;
    for (auto _ : state) {
        // Takes the zombies in turn, so just one has moved before each ray. The steps add up:
        // after 5,000 iterations each of the 50 has gone 1 unit along x.
        GameObject* z = s.zombies[i++ % s.zombies.size()];
        z->transform().translate({0.01f, 0, 0});
        glm::vec3 p = z->transform().position() + glm::vec3(0, 1.5f, 0);
        float a = 6.2831853f * rng.next();
        hits += s.world().raycast(p, {std::cos(a), 0, std::sin(a)}, hit, 2.0f,
                                  layerBit(kPropLayer) | layerBit(kZombieLayer));
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoveThenRaycast);

// A character walking over the map: one move (sweep, slide, step, ground) per iteration.
void BM_CharacterMove(benchmark::State& state) {
    MapScene& s = scene();
    // Made for this run and destroyed after the loop. The library may call the function several
    // times to settle the iteration count, and players left behind would pile up in the shared
    // scene.
    GameObject* player = s.device->engine().createObject("Player");
    Lcg rng{6};
    glm::vec3 start = s.randomGround(rng);
    player->transform().setPosition(start);
    auto* cc = player->addComponent<CharacterController>();
    int n = 0;
    for (auto _ : state) {
        // A fresh start every 600 moves, at most 36 units along x and 18 along z, keeps the walk
        // from running off the map or staying stuck against one prop.
        if (++n % 600 == 0) player->transform().setPosition(s.randomGround(rng));
        // The downward part presses the character to the ground, so that each move has ground
        // contact to resolve as well as the sideways step.
        cc->move(glm::vec3(0.06f, -0.035f, 0.03f));
    }
    s.device->engine().destroyImmediate(player);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CharacterMove);

}  // namespace

BENCHMARK_MAIN();
