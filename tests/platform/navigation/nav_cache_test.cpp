/*
 * Checks how a navigation mesh is built, cached on disk and read back, first through the loader
 * and then through a device's world subsystem. The fixture tests share one pattern: build once so
 * that a good cache file exists, change the input or the file's bytes, call the loader again and
 * look at which source it reports. A stale file, made from other input, is told apart from a
 * refused one, whose bytes cannot be used. Byte-for-byte comparison of files stands in for
 * comparing meshes, so these tests also need writing to be repeatable.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "platform/core/log.h"
#include "platform/navigation/nav_cache.h"
#include "platform/navigation/nav_hash.h"
#include "platform/navigation/nav_world.h"
#include "tests/platform/navigation/nav_scene.h"
#include "tests/support/harness.h"

using namespace plat::nav;
using test::NavScene;

namespace {

// A file that cannot be opened gives an empty vector, so callers that need content must check the
// size or compare the bytes.
std::vector<uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file and does not create folders: the parent must already exist, which is why
// the fixture tests call makeCache first.
void writeAll(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// These offsets mirror the cache format and must change with it. The payload check fills the last
// 8 header bytes, 32 to 39, and the first tile's data starts at 40 + 52 + 4 + 4 = 100.
constexpr size_t kHeaderSize = 40;
constexpr size_t kPayloadHashAt = 32;
// Payload: layout (13 words), tile count, then the first tile's size and data.
constexpr size_t kFirstTileAt = kHeaderSize + 13 * 4 + 4 + 4;

// Rewrites the payload check so that a deliberate change reaches the structural checks.
void resign(std::vector<uint8_t>& bytes) {
    // The hash covers everything after the header, so the stored value is not part of its own
    // input. The buffer must hold at least the header, or the subtraction would wrap.
    plat::nav::detail::Hasher h;
    h.bytes(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize);
    uint64_t v = h.finish();
    // Stored lowest byte first, whatever the byte order of the machine running the test.
    for (int i = 0; i < 8; ++i)
        bytes[kPayloadHashAt + size_t(i)] = uint8_t(v >> (8 * i));
}

struct NavCache : ::testing::Test {
    test::TempDir dir;
    // The test does not create the maps folder itself, so the loader has to do it before it can
    // write.
    std::filesystem::path file = dir.path() / "maps" / "test.navcache";
    NavGeometry geometry = NavScene::geometry();
    NavBuildSettings settings = NavScene::settings();

    // Builds the cache file once through the loader.
    std::vector<uint8_t> makeCache() {
        NavLoadResult first = loadOrBuildNavMesh(geometry, settings, file);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(first.mesh) << first.error;
        EXPECT_EQ(first.source, NavSource::built);
        return readAll(file);
    }
};

TEST_F(NavCache, WrittenThenLoadedNotRebuilt) {
    std::vector<uint8_t> bytes = makeCache();
    ASSERT_GT(bytes.size(), kFirstTileAt);

    NavLoadResult second = loadOrBuildNavMesh(geometry, settings, file);
    ASSERT_TRUE(second.mesh) << second.error;
    EXPECT_EQ(second.source, NavSource::cache);
    EXPECT_EQ(second.cacheNote, "");
    // The loaded mesh is the built one: same tiles, same answers.
    EXPECT_EQ(writeNavCache(*second.mesh), bytes);
    NavBuildResult fresh = NavMesh::build(geometry, settings);
    // The second point lies inside the block and the third off the floor's corner, so the radius
    // of 3 is needed to reach the mesh. Positions are compared exactly, not within a tolerance.
    for (glm::vec3 p : {glm::vec3(-4, 0, 3), glm::vec3(0, 0, 0), glm::vec3(11, 1, -11)}) {
        NavHit a = second.mesh->samplePosition(p, 3.0f, kAllAreas);
        NavHit b = fresh.mesh->samplePosition(p, 3.0f, kAllAreas);
        EXPECT_EQ(a.hit, b.hit);
        EXPECT_EQ(a.position, b.position);
    }
}

TEST_F(NavCache, RebuiltWhenTheInputChanges) {
    std::vector<uint8_t> before = makeCache();
    NavGeometry moved = NavScene::geometry(2.0f);
    NavBuildSettings wider = settings;
    wider.agentRadius = 0.75f;
    // Each pass starts from the file the pass before left: the first finds the original cache, the
    // second the one written for the moved block. Both must count as stale.
    for (auto [g, s] : {std::pair{moved, settings}, std::pair{geometry, wider}}) {
        NavLoadResult r = loadOrBuildNavMesh(g, s, file);
        ASSERT_TRUE(r.mesh) << r.error;
        EXPECT_EQ(r.source, NavSource::built);
        // A file for other input is well formed, so it is replaced without being reported as
        // refused.
        EXPECT_FALSE(r.cacheRefused);
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the note begins with "stale".
        EXPECT_EQ(r.cacheNote.rfind("stale", 0), 0u) << r.cacheNote;
        EXPECT_NE(readAll(file), before);
        EXPECT_EQ(loadOrBuildNavMesh(g, s, file).source, NavSource::cache);
    }
    // The moved block shows in the rebuilt mesh: the old block's middle is open floor now.
    NavLoadResult r = loadOrBuildNavMesh(moved, settings, file);
    // The radius of 0.3 is too short to reach floor around a block in the middle, so a hit means
    // the floor under the point itself is walkable.
    EXPECT_TRUE(r.mesh->samplePosition({0, 0, 0}, 0.3f, kAllAreas).hit);
}

TEST_F(NavCache, DamagedCacheIsRefusedAndRebuilt) {
    const std::vector<uint8_t> good = makeCache();
    // XOR with a nonzero value changes the byte whatever it held. The payload check is left alone,
    // so a flip past the header must be caught by it.
    auto flipped = [&](size_t at) {
        auto b = good;
        b[at] ^= 0x5a;
        return b;
    };
    // Overwrites one 32-bit word of the first tile's header, lowest byte first, then makes the
    // payload check match again. Word 6, for instance, starts at byte 100 + 6 * 4 = 124.
    auto withTileHeaderWord = [&](size_t word, uint32_t value) {
        auto b = good;
        for (int i = 0; i < 4; ++i)
            b[kFirstTileAt + word * 4 + size_t(i)] = uint8_t(value >> (8 * i));
        resign(b);
        return b;
    };
    auto grown = good;
    grown.push_back(0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Each reason is a fragment of the expected note, so a case fails if the file is refused by a
    // different check. The cut at 20 bytes falls inside the 40-byte header, and byte 8 belongs to
    // the header, so that flip leaves the payload intact.
    const Case cases[] = {
        {"empty file", {}, "shorter than its header"},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)),
         "truncated"},
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 20),
         "shorter than its header"},
        {"extra byte", grown, "past its end"},
        {"not a cache", std::vector<uint8_t>(100, 'x'), "not a navigation cache"},
        {"other format version", flipped(8), "format version"},
        {"payload byte flipped", flipped(good.size() - 7), "damaged"},
        // Checked payloads that lie: the tile's own checks must catch them.
        {"tile magic", withTileHeaderWord(0, 0x1234), "bad magic"},
        {"tile polygon count", withTileHeaderWord(6, 1u << 30), "impossible counts"},
        {"tile vertex count", withTileHeaderWord(7, 5000), "size does not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, since the loader has replaced the file with a good one by
        // the end of the previous pass.
        writeAll(file, c.bytes);
        NavLoadResult r = loadOrBuildNavMesh(geometry, settings, file);
        ASSERT_TRUE(r.mesh) << r.error;
        EXPECT_EQ(r.source, NavSource::built);
        EXPECT_TRUE(r.cacheRefused);
        EXPECT_NE(r.cacheNote.find(c.reason), std::string::npos) << r.cacheNote;
        // The rebuilt cache replaced the damaged one.
        EXPECT_EQ(readAll(file), good);
    }
}

TEST_F(NavCache, ArbitraryTileDamageIsRefusedOrHarmless) {
    // Random byte changes inside the tiles, with the payload check rewritten each time, so that
    // only the structural checks stand between the bytes and Detour. Run under ASan to see it.
    const std::vector<uint8_t> good = makeCache();
    // The true input hash is passed to the reader, so no round can end as stale and hide what the
    // structural checks do.
    const uint64_t hash = navInputHash(geometry, settings);
    // A fixed seed makes runs repeatable with the same standard library; the distributions may
    // give other numbers with another one.
    std::mt19937 rng(7);
    // Both bounds are inclusive, hence the - 1. Starting at the first tile leaves the header, the
    // layout, the tile count and the first tile's size untouched.
    std::uniform_int_distribution<size_t> at(kFirstTileAt, good.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    int refused = 0, loaded = 0;
    for (int i = 0; i < 400; ++i) {
        auto bytes = good;
        for (int k = 0; k < 3; ++k)
            bytes[at(rng)] = uint8_t(byte(rng));
        resign(bytes);
        NavCacheRead r = readNavCache(bytes, hash);
        if (r.outcome != NavCacheOutcome::ok) {
            EXPECT_EQ(r.outcome, NavCacheOutcome::corrupt);
            EXPECT_FALSE(r.error.empty());
            ++refused;
            continue;
        }
        ++loaded;
        for (glm::vec3 p : {glm::vec3(-4, 0, 3), glm::vec3(5, 1, -5), glm::vec3(0, 2, 0)}) {
            // The result is ignored on purpose: the query makes Detour walk the accepted data, so
            // a bad read would show up here.
            r.mesh->samplePosition(p, 4.0f, kAllAreas);
        }
    }
    // Both outcomes must occur, otherwise the loop would have exercised only refusal or only
    // queries on altered tiles.
    EXPECT_GT(refused, 0);
    EXPECT_GT(loaded, 0);  // changes to link space and coordinates are harmless
}

TEST(NavWorldLoad, LogsAndKeepsTheMeshInTheCacheFolder) {
    test::TempDir cache;
    test::DeviceFixture fx(1, cache.path());
    NavWorld& world = fx.device().subsystem<NavWorld>();
    const uint64_t before = world.generation();
    NavLoadReport built =
        world.loadOrBuildCached(NavScene::geometry(), NavScene::settings(), "nav/a.navcache");
    ASSERT_TRUE(built.ok) << built.error;
    EXPECT_EQ(built.source, NavSource::built);
    EXPECT_TRUE(std::filesystem::exists(cache.path() / "nav" / "a.navcache"));
    EXPECT_TRUE(fx.device().log().contains("navigation mesh built"));
    EXPECT_GT(world.generation(), before);
    EXPECT_TRUE(world.samplePosition({-4, 0, 3}, 1.0f, kAllAreas).hit);
    EXPECT_TRUE(samplePosition({-4, 0, 3}, 1.0f, kAllAreas).hit);  // the current device's

    NavLoadReport loaded =
        world.loadOrBuildCached(NavScene::geometry(), NavScene::settings(), "nav/a.navcache");
    EXPECT_EQ(loaded.source, NavSource::cache);
    EXPECT_EQ(loaded.tiles, built.tiles);
    EXPECT_EQ(loaded.polygons, built.polygons);

    // Three bytes are shorter than the header, so this file is refused rather than stale.
    writeAll(cache.path() / "nav" / "a.navcache", {1, 2, 3});
    NavLoadReport rebuilt =
        world.loadOrBuildCached(NavScene::geometry(), NavScene::settings(), "nav/a.navcache");
    EXPECT_TRUE(rebuilt.ok);
    EXPECT_TRUE(rebuilt.cacheRefused);
    EXPECT_TRUE(fx.device().log().contains("refused"));
    // The count covers everything since the device started, so the first build and the load from
    // cache must not have warned. It has to be read before the failing build below.
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Warning), 1u);

    // An input that cannot be built leaves the world without a mesh and says why.
    NavLoadReport empty =
        world.loadOrBuildCached(NavGeometry{}, NavScene::settings(), "nav/a.navcache");
    EXPECT_FALSE(empty.ok);
    // The mesh from the previous call is dropped, not kept, when the new input fails.
    EXPECT_EQ(world.mesh(), nullptr);
    EXPECT_FALSE(world.samplePosition({-4, 0, 3}, 1.0f, kAllAreas).hit);
    EXPECT_TRUE(
        fx.device().log().contains("navigation mesh could not be made: navigation "
                                   "geometry has no triangles"));
}

TEST(NavWorldLoad, TheCacheFolderIsTheDataFolderUnlessTheDeviceNamesAnother) {
    test::TempDir data;
    plat::DeviceOptions options;
    options.dataDir = data.path();
    options.echoLog = false;
    plat::Device device(options);
    // No cache folder is set in the options, so the root must fall back to the data folder.
    EXPECT_EQ(device.subsystem<NavWorld>().cacheFolder().root(), data.path());
}

TEST(NavWorldLoad, UnwritableCacheKeepsTheBuiltMesh) {
    test::DeviceFixture fx;
    test::TempDir dir;
    writeAll(dir.path() / "blocker", {0});  // a file where the cache's folder should be
    NavWorld& world = fx.device().subsystem<NavWorld>();
    NavLoadReport r =
        world.loadOrBuild(NavScene::geometry(), NavScene::settings(), dir.path() / "blocker" / "x");
    EXPECT_TRUE(r.ok);
    // A failed write is reported beside ok, not instead of it: the mesh is usable, it just has to
    // be built again next time.
    EXPECT_FALSE(r.cacheWriteError.empty());
    EXPECT_NE(world.mesh(), nullptr);
    EXPECT_TRUE(fx.device().log().contains("navigation cache could not be written"));
}

}  // namespace
