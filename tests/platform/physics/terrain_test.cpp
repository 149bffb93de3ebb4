/*
 * Checks terrain data from generator to file to collider. A small generated terrain is encoded,
 * parsed back and damaged in controlled ways, then loaded through a collider to see that failures
 * reach the log. Another test compares the collider's height and normal queries with real raycasts
 * on an analytic surface. The last one ties the map file in the source tree to the generator's
 * default parameters, so a change to either must keep both in step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "tests/platform/physics/scene.h"

namespace physics_test {
namespace {

// The seed is fixed, so repeated calls give equal terrains of 33 x 33 = 1089 samples. Tests rely
// on this when they call it again instead of keeping a copy.
TerrainData smallTerrain() {
    TerrainGenParams p;
    p.seed = 7;
    p.resolution = 33;
    p.size = 200;
    p.heightScale = 40;
    return generateTerrain(p);
}

TEST(PhysicsTerrain, FileRoundTripsInBothSampleFormats) {
    TerrainData t = smallTerrain();
    for (auto format : {TerrainSampleFormat::UInt16, TerrainSampleFormat::Float32}) {
        std::vector<uint8_t> bytes = encodeTerrain(t, format);
        TerrainLoad back = parseTerrain(bytes);
        // This has to stop the test on failure, because the lines below dereference back.data.
        ASSERT_TRUE(back) << back.error;
        EXPECT_EQ(back.data->resolution, t.resolution);
        EXPECT_EQ(back.data->sizeX, t.sizeX);
        EXPECT_EQ(back.data->heightScale, t.heightScale);
        // 16-bit samples divide the height scale into 65535 steps, so a height may come back up to
        // one step off: 40 / 65535 is about 0.0006. Float samples need almost no slack.
        float tolerance = format == TerrainSampleFormat::UInt16 ? t.heightScale / 65535.0f : 1e-5f;
        for (size_t i = 0; i < t.heights.size(); ++i) {
            ASSERT_NEAR(back.data->heights[i], t.heights[i], tolerance) << i;
        }
    }
    // 257 x 257 16-bit samples: the map's file stays small.
    TerrainData map = generateTerrain({});
    EXPECT_EQ(encodeTerrain(map, TerrainSampleFormat::UInt16).size(), 24u + 257u * 257u * 2u);
}

TEST(PhysicsTerrain, BadFilesAreRefusedWithAReason) {
    const std::vector<uint8_t> good = encodeTerrain(smallTerrain(), TerrainSampleFormat::Float32);
    // Each damaged case starts from a fresh copy of the valid bytes and makes one edit, so the
    // expected error can come from that edit alone.
    auto with = [&](auto edit) {
        std::vector<uint8_t> b = good;
        edit(b);
        return b;
    };
    // Patches a field in place; the vector must already hold at + 4 bytes, since memcpy does not
    // grow it.
    auto putU32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        std::memcpy(b.data() + at, &v, 4);
    };
    auto putF32 = [](std::vector<uint8_t>& b, size_t at, float v) {
        std::memcpy(b.data() + at, &v, 4);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // The edits use the header layout: version at byte 4, sample format at 6, resolution at 8, the
    // two sizes at 12 and 16, height scale at 20, samples from 24. Resolution 34 is itself in
    // range but needs 34 * 34 * 4 = 4624 sample bytes where the file has 4356, hence
    // "(truncated)". Offset 24 + 4 * 100 is sample 100, the index the message must name.
    const Case cases[] = {
        {"empty", {}, "too short for its header"},
        {"bad magic", with([](auto& b) { b[0] = 'X'; }), "bad magic"},
        {"newer version", with([](auto& b) { b[4] = 2; }), "unsupported terrain version 2"},
        {"unknown sample format", with([](auto& b) { b[6] = 9; }), "unknown terrain sample format"},
        {"resolution too small", with([&](auto& b) { putU32(b, 8, 1); }), "out of range"},
        {"resolution too large", with([&](auto& b) { putU32(b, 8, 100000); }), "out of range"},
        {"wrong resolution for the samples", with([&](auto& b) { putU32(b, 8, 34); }),
         "(truncated)"},
        {"truncated", with([](auto& b) { b.pop_back(); }), "(truncated)"},
        {"trailing bytes", with([](auto& b) { b.push_back(0); }), "(trailing data)"},
        {"zero size", with([&](auto& b) { putF32(b, 12, 0.0f); }), "size must be positive"},
        {"NaN size", with([&](auto& b) { putF32(b, 16, std::nanf("")); }), "size must be positive"},
        {"NaN height scale", with([&](auto& b) { putF32(b, 20, std::nanf("")); }), "not finite"},
        {"NaN sample", with([&](auto& b) { putF32(b, 24 + 4 * 100, std::nanf("")); }),
         "terrain height 100 is not finite"},
        {"infinite sample",
         with([&](auto& b) { putF32(b, 24, std::numeric_limits<float>::infinity()); }),
         "not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerrainLoad load = parseTerrain(c.bytes);
        EXPECT_FALSE(load);
        EXPECT_NE(load.error.find(c.error), std::string::npos) << load.error;
    }
}

TEST(PhysicsTerrain, ColliderRefusesABadFileAndLogsWhy) {
    Scene s;
    test::TempDir dir;
    auto path = dir.path() / "cut.zterrain";
    {
        std::vector<uint8_t> bytes = encodeTerrain(smallTerrain(), TerrainSampleFormat::UInt16);
        // The header survives but the samples do not: 24 + 1089 * 2 = 2202 bytes become 1101.
        bytes.resize(bytes.size() / 2);
        // The unnamed stream closes at the end of this statement, so the bytes are on file before
        // loadFile() reads them.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    auto* t = s.object("Terrain", {0, 0, 0})->addComponent<TerrainCollider>();
    EXPECT_FALSE(t->loadFile(path));
    EXPECT_FALSE(t->registered());
    EXPECT_TRUE(s.device().log().contains("(truncated)"));
    EXPECT_FALSE(t->loadFile(dir.path() / "missing.zterrain"));
    EXPECT_TRUE(s.device().log().contains("cannot read terrain file"));

    std::string error;
    // The same collider then loads a good file from the same path, so a failed load must not leave
    // it unusable.
    ASSERT_TRUE(saveTerrain(path, smallTerrain(), TerrainSampleFormat::UInt16, error)) << error;
    EXPECT_TRUE(t->loadFile(path));
    EXPECT_TRUE(t->registered());
}

TEST(PhysicsTerrain, HeightAndNormalMatchWhatRaysHit) {
    Scene s;
    TerrainCollider* t = s.terrain({-100, -5, -100}, 200, 33, [](float x, float z) {
        return 10.0f * std::sin(x * 0.05f) * std::cos(z * 0.04f) + 0.002f * x * z;
    });
    // A small generator with a fixed start value repeats its sequence on each run. The shift keeps
    // the top 24 bits, which a float holds exactly, and dividing by 2^24 gives values from 0 up to
    // but not including 1.
    uint64_t state = 99;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(state >> 40) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 200; ++i) {
        // Points stay half a unit inside the terrain, which spans -100 to 100, so no ray falls on
        // its border.
        glm::vec3 p(-99.5f + 199.0f * next(), 0, -99.5f + 199.0f * next());
        RaycastHit hit;
        // The surface peaks below 10 + 0.002 * 200 * 200 - 5 = 85, so a start at 300 is above it
        // everywhere.
        ASSERT_TRUE(s.world().raycast(p + glm::vec3(0, 300, 0), {0, -1, 0}, hit));
        EXPECT_EQ(hit.collider, t);
        EXPECT_NEAR(hit.point.y, t->sampleHeight(p), 2e-3f) << p.x << " " << p.z;
        // A dot product of 0.9999 allows the two unit normals to differ by about 0.8 degrees.
        EXPECT_GT(glm::dot(hit.normal, t->normalAt(p)), 0.9999f) << p.x << " " << p.z;
    }
    // Outside, the nearest edge is read; from below, rays pass (the surface faces up).
    EXPECT_FLOAT_EQ(t->sampleHeight({-500, 0, -100}), t->sampleHeight({-100, 0, -100}));
    EXPECT_FALSE(s.world().raycast({0, -100, 0}, {0, 1, 0}, 50.0f));
}

TEST(PhysicsTerrain, GeneratorIsSeededAndTheMapFileIsItsOutput) {
    TerrainData a = smallTerrain(), b = smallTerrain();
    EXPECT_EQ(a.heights, b.heights);
    TerrainGenParams other;
    other.seed = 8;
    other.resolution = 33;
    other.size = 200;
    other.heightScale = 40;
    EXPECT_NE(generateTerrain(other).heights, a.heights);
    EXPECT_TRUE(a.validate().empty());
    EXPECT_LE(a.maxHeight(), 40.0f);
    EXPECT_GE(a.minHeight(), 0.0f);
    // Edges sink to the sea floor; inland there is land.
    EXPECT_EQ(a.sample(0, 16), 0.0f);
    // Grid indices run from 0 to 32, so (0, 16) is the middle of an edge and (16, 16) the centre.
    EXPECT_GT(a.sample(16, 16), 5.0f);

    TerrainLoad map = loadTerrain(std::filesystem::path(ZSURV_SOURCE_DIR) / "assets" / "terrain" /
                                  "map.zterrain");
    ASSERT_TRUE(map) << map.error;
    TerrainData expected = generateTerrain({});
    // Equal resolutions keep the index loop below inside both height arrays, so a mismatch ends
    // the test here.
    ASSERT_EQ(map.data->resolution, expected.resolution);
    EXPECT_EQ(map.data->sizeX, expected.sizeX);
    for (size_t i = 0; i < expected.heights.size(); ++i) {
        ASSERT_NEAR(map.data->heights[i], expected.heights[i], expected.heightScale / 65535.0f)
            << "regenerate the map with zsurv_terrain_gen";
    }
}

}  // namespace
}  // namespace physics_test
