// The host's whole frame on "BigMap1": 10 player bodies owned by a client (remote copies on
// the host, walking circles) and N zombies, all chasing them, with every loot zone filled.
// The figure is the median of the host's own frame time over 600 frames after a warm-up of
// 120; the client's frames are not counted. Zombies deal no damage here, so every body stays
// a target.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "game/hosting/RoomPropertyKeys.h"
#include "game/items/ItemSpawnZone.h"
#include "game/player/PlayerController.h"
#include "game/registry.h"
#include "game/zombies/ZombieController.h"
#include "platform/core/scene_files.h"
#include "platform/core/version.h"
#include "platform/navigation/nav_world.h"
#include "tests/support/net_harness.h"

namespace {

constexpr int kBodies = 10;
constexpr int kWarmup = 120;
constexpr int kFrames = 600;
const glm::vec3 kCentre{0.0f, 28.0f, 372.0f};  // the spawn area

// Moves a point to the nearest walkable one within 30 units on the given device's own mesh, or
// returns it unchanged when there is none.
glm::vec3 onGround(plat::Device& device, glm::vec3 p) {
    plat::DeviceScope scope(device);
    plat::nav::NavHit hit = plat::nav::samplePosition(p, 30.0f, 1);
    return hit.hit ? hit.position : p;
}

// Device 0 is the host and the only one timed; device 1 is the client that owns and moves the
// bodies. The argument is the number of zombies to create.
void BM_HostFrame(benchmark::State& state) {
    const int zombies = int(state.range(0));
    test::NetDevices net(2);
    auto registry = buildGameRegistry();
    for (size_t i = 0; i < net.size(); ++i) {
        plat::useAuthoredData(net.device(i), registry);
    }
    plat::net::RoomOptions options;
    options.maxPlayers = 12;
    // What the map's in-room controller reads of a hosted room; without the version it leaves.
    options.customProperties = {{RoomPropertyKeys::VersionKey, plat::Value(plat::kGameVersion)},
                                {RoomPropertyKeys::PvpKey, plat::Value(false)},
                                {RoomPropertyKeys::CreativeKey, plat::Value(false)}};
    if (!net.hostAndJoin("bench", "BigMap1", options)) {
        state.SkipWithError("could not host and join");
        return;
    }
    std::vector<PlayerController*> bodies;
    {
        plat::DeviceScope scope(net.device(1));
        for (int i = 0; i < kBodies; ++i) {
            // Spreads the bodies evenly on a circle of radius 20: body 0 is aimed at x = 20, z =
            // 372, and body 5, half a turn on, at about x = -20.
            float a = 6.2831853f * float(i) / kBodies;
            glm::vec3 at =
                onGround(net.device(1), kCentre + glm::vec3(std::cos(a), 0, std::sin(a)) * 20.0f);
            plat::GameObject* body = net.client(1).instantiate("Player", at, glm::quat(1, 0, 0, 0));
            // A body that could not be made stays in the list as null, so an index means the same
            // body here, in copies and in the walking loop.
            bodies.push_back(body ? body->getComponent<PlayerController>() : nullptr);
        }
    }
    // The bodies were made on the client; these frames give the host time to receive them before
    // its copies are looked up.
    net.steps(5);
    std::vector<PlayerController*> copies;
    for (PlayerController* body : bodies) {
        // A view id names the same object on both devices, which is how the host's copy is found
        // from the client's body.
        plat::net::NetworkView* view = body ? net.client(0).findView(body->pv->viewId()) : nullptr;
        copies.push_back(view ? view->gameObject().getComponent<PlayerController>() : nullptr);
    }
    {
        plat::DeviceScope scope(net.device(0));
        for (int i = 0; i < zombies; ++i) {
            float a = 6.2831853f * float(i) / float(zombies);
            // Seven rings from 30 to 66 units out: zombie 0 is at 30, zombie 6 at 66 and zombie 7
            // at 30 again, all aimed outside the bodies' circle of 20.
            float r = 30.0f + float(i % 7) * 6.0f;
            glm::vec3 at =
                onGround(net.device(0), kCentre + glm::vec3(std::cos(a), 0, std::sin(a)) * r);
            plat::GameObject* z =
                net.client(0).instantiateRoomObject("Zombie", at, glm::quat(1, 0, 0, 0));
            auto* c = z ? z->getComponent<ZombieController>() : nullptr;
            if (!c) continue;
            c->attackDamage = 0;
            c->infectionDeal = 0;
            // Far more than the 86 or so units between the outermost ring and a body on the
            // opposite side of the circle.
            c->aggroDistance = 1000.0f;
        }
    }
    net.steps(2);
    {
        plat::DeviceScope scope(net.device(0));
        int i = 0;
        for (ZombieController* c : net.device(0).engine().findObjectsOfType<ZombieController>()) {
            // Deals the bodies out in turn, so 50 zombies put 5 on each body and 400 put 40. The
            // index advances past a null copy too, leaving that zombie's target unset here.
            if (PlayerController* target = copies[size_t(i++ % kBodies)]) c->setTarget(target);
        }
    }

    std::vector<double> times;
    times.reserve(kFrames);
    for (auto _ : state) {
        for (int frame = 0; frame < kWarmup + kFrames; ++frame) {
            {
                // The owner walks its bodies in circles.
                plat::DeviceScope scope(net.device(1));
                // At frame 0 the angles equal those used for spawning, so the walk begins without
                // a jump. From there 0.2 radians a second at radius 20 is 4 units a second.
                float t = float(frame) / 60.0f;
                for (int i = 0; i < kBodies; ++i) {
                    if (!bodies[size_t(i)]) continue;
                    float a = 6.2831853f * float(i) / kBodies + t * 0.2f;
                    glm::vec3 p = kCentre + glm::vec3(std::cos(a), 0, std::sin(a)) * 20.0f;
                    // Only x and z are driven; the height is whatever the body has now.
                    p.y = bodies[size_t(i)]->transform().position().y;
                    bodies[size_t(i)]->transform().setPosition(p);
                }
            }
            auto start = std::chrono::steady_clock::now();
            net.device(0).step(1.0f / 60.0f);
            auto end = std::chrono::steady_clock::now();
            net.device(1).step(1.0f / 60.0f);
            if (frame >= kWarmup)
                times.push_back(std::chrono::duration<double>(end - start).count());
        }
        // Only a partial sort: index 300 of the 600 times gets the value a full sort would put
        // there, and the others stay unordered around it.
        std::nth_element(times.begin(), times.begin() + kFrames / 2, times.end());
        // Manual timing takes this value as the iteration's time, so the report shows one median
        // frame and not the whole run of 720.
        state.SetIterationTime(times[kFrames / 2]);
    }
    // Counted once, after the last frame. A figure well below the zombie count means the run
    // measured less chasing than intended.
    int chasing = 0;
    for (ZombieController* c : net.device(0).engine().findObjectsOfType<ZombieController>())
        chasing += c->_hasTarget ? 1 : 0;
    // The host filled every loot zone of the map at start (the holding zone waits for drops).
    int lootZones = 0, lootItems = 0;
    for (ItemSpawnZone* zone : net.device(0).engine().findObjectsOfType<ItemSpawnZone>()) {
        if (zone->holdingZone) continue;
        lootZones += zone->spawnedCount > 0 ? 1 : 0;
        lootItems += zone->spawnedCount;
    }
    state.counters["lootZonesFilled"] = double(lootZones);
    state.counters["lootItems"] = double(lootItems);
    state.counters["zombies"] = double(zombies);
    state.counters["chasing"] = double(chasing);
    // The whole host frame shared out over the zombies, not the cost of zombie code alone: a
    // median of 5 ms with 200 zombies gives 25.
    state.counters["usPerZombie"] = times[kFrames / 2] * 1e6 / double(std::max(zombies, 1));
}
BENCHMARK(BM_HostFrame)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
