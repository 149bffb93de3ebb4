#pragma once
// Terrain heights: a square grid of samples over a rectangle, and its file format.
//
// File (little-endian), extension ".zterrain":
//   0  4  magic "ZTRN"
//   4  2  version (1)
//   6  2  sample format: 1 = unsigned 16-bit, 2 = 32-bit float
//   8  4  resolution: samples per side (2 to 4097)
//  12  4  size along x (float, world units, > 0)
//  16  4  size along z (float, world units, > 0)
//  20  4  height scale (float): a 16-bit sample s is s / 65535 * scale high, a float
//         sample f is f * scale high
//  24  ...resolution * resolution samples, rows along z, x within a row
// Anything else (a short or long file, a bad header, a non-finite value) is refused with
// a message saying what is wrong.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace plat::phys {

enum class TerrainSampleFormat : uint16_t { UInt16 = 1, Float32 = 2 };

struct TerrainData {
    static constexpr uint16_t kVersion = 1;
    static constexpr int kMinResolution = 2;
    static constexpr int kMaxResolution = 4097;

    int resolution = 0;
    float sizeX = 0.0f;
    float sizeZ = 0.0f;
    float heightScale = 1.0f;
    std::vector<float> heights;  // world heights above the terrain's origin, z rows of x

    float sample(int x, int z) const { return heights[static_cast<size_t>(z) * resolution + x]; }
    float cellX() const { return sizeX / static_cast<float>(resolution - 1); }
    float cellZ() const { return sizeZ / static_cast<float>(resolution - 1); }
    float minHeight() const;
    float maxHeight() const;
    // Height and normal at a point in the terrain's own space (0..size on x and z), on the
    // same two triangles per cell that collision uses; clamped to the edges outside.
    float heightAt(float x, float z) const;
    glm::vec3 normalAt(float x, float z) const;
    // Empty when usable, else what is wrong.
    std::string validate() const;
};

struct TerrainLoad {
    std::shared_ptr<TerrainData> data;  // null on failure
    std::string error;
    explicit operator bool() const { return data != nullptr; }
};

TerrainLoad parseTerrain(std::span<const uint8_t> bytes);
TerrainLoad loadTerrain(const std::filesystem::path& path);
// 16-bit samples quantise heights to the height scale (negative heights clamp to 0).
std::vector<uint8_t> encodeTerrain(const TerrainData& data, TerrainSampleFormat format);
// Writes through a temporary file and a rename; false with `error` set on failure.
bool saveTerrain(const std::filesystem::path& path, const TerrainData& data,
                 TerrainSampleFormat format, std::string& error);

// The seeded generator of the map's terrain: rolling fractal hills over a low plain that
// sinks under the sea towards the edges, with a few flattened plateaus for towns.
struct TerrainGenParams {
    uint64_t seed = 1;
    int resolution = 257;
    float size = 1000.0f;
    float heightScale = 80.0f;  // the highest hill
    float baseHeight = 12.0f;   // plain level before hills
    float coastWidth = 0.12f;   // fraction of the size over which the land sinks to 0
    int octaves = 6;
    float featureSize = 350.0f;  // world size of the largest hills
    int plateaus = 3;
};
TerrainData generateTerrain(const TerrainGenParams& params);

}  // namespace plat::phys
