/*
 * Holds the terrain height grid's logic: validation, height and normal lookup, a binary file
 * format and a procedural generator. Loading runs from loadTerrain through parseTerrain to
 * validate, and saving from validate through encodeTerrain to a temporary file that replaces the
 * target. In memory, heights are already multiplied by heightScale; the file stores them divided
 * by it. The generator uses its own random numbers and hashed noise, so its draws follow from the
 * seed alone.
 */
#include "platform/physics/terrain_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace plat::phys {

namespace {

// Layout, little-endian: magic at 0, version (2 bytes) at 4, sample format (2 bytes) at 6,
// resolution at 8, sizeX at 12, sizeZ at 16, heightScale at 20. parseTerrain and encodeTerrain
// both depend on it and must change together.
constexpr size_t kHeaderSize = 24;
constexpr char kMagic[4] = {'Z', 'T', 'R', 'N'};
constexpr uintmax_t kMaxFileBytes = 128u << 20;

// Assembled byte by byte, so host byte order and alignment don't matter: hex bytes 34 12 give
// 0x1234.
uint16_t readU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
float readF32(const uint8_t* p) {
    uint32_t bits = readU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
void putU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putF32(std::vector<uint8_t>& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    putU32(out, bits);
}

TerrainLoad fail(std::string why) {
    return {nullptr, std::move(why)};
}

// Small deterministic generator (the standard distributions differ between libraries).
struct SplitMix {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 24 bits fit a float exactly, so the result lies in [0, 1) and cannot round up to 1.
    float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1u << 24); }
};

// Value noise on an integer lattice, hashed from the seed.
float lattice(uint64_t seed, int x, int z) {
    // The unsigned casts give negative coordinates a defined wrap. The value depends on seed and
    // corner alone, so cells sharing a corner agree there and the noise has no seams.
    uint64_t h = seed ^ (static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0x8DA6B343ull) ^
                 (static_cast<uint64_t>(static_cast<uint32_t>(z)) * 0xD8163841ull << 1);
    SplitMix m{h};
    return m.unit();
}

float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

float valueNoise(uint64_t seed, float x, float z) {
    // floor, unlike a plain cast, keeps the fraction between 0 and 1 for negative coordinates too.
    int x0 = static_cast<int>(std::floor(x)), z0 = static_cast<int>(std::floor(z));
    float fx = smooth(x - static_cast<float>(x0)), fz = smooth(z - static_cast<float>(z0));
    float a = lattice(seed, x0, z0), b = lattice(seed, x0 + 1, z0);
    float c = lattice(seed, x0, z0 + 1), d = lattice(seed, x0 + 1, z0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fz;
}

}  // namespace

float TerrainData::minHeight() const {
    return heights.empty() ? 0.0f : *std::min_element(heights.begin(), heights.end());
}
float TerrainData::maxHeight() const {
    return heights.empty() ? 0.0f : *std::max_element(heights.begin(), heights.end());
}

// Returns the first problem found, or an empty string when there is none. Testing resolution first
// bounds the square computed further down.
std::string TerrainData::validate() const {
    if (resolution < kMinResolution || resolution > kMaxResolution) {
        return "terrain resolution " + std::to_string(resolution) + " is out of range (" +
               std::to_string(kMinResolution) + " to " + std::to_string(kMaxResolution) + ")";
    }
    if (!(std::isfinite(sizeX) && sizeX > 0.0f && std::isfinite(sizeZ) && sizeZ > 0.0f)) {
        return "terrain size must be positive and finite";
    }
    if (!std::isfinite(heightScale)) return "terrain height scale is not finite";
    size_t expected = static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
    if (heights.size() != expected) {
        return "terrain has " + std::to_string(heights.size()) + " heights, expected " +
               std::to_string(expected);
    }
    for (size_t i = 0; i < heights.size(); ++i) {
        if (!std::isfinite(heights[i])) {
            return "terrain height " + std::to_string(i) + " is not finite";
        }
    }
    return {};
}

namespace {
// Cell and position inside it for a terrain-space point, clamped to the grid.
void locate(const TerrainData& t, float x, float z, int& cx, int& cz, float& fx, float& fz) {
    float gx = std::clamp(x / t.cellX(), 0.0f, static_cast<float>(t.resolution - 1));
    float gz = std::clamp(z / t.cellZ(), 0.0f, static_cast<float>(t.resolution - 1));
    // The last grid line starts no cell, so the cell stops at resolution - 2 and the fraction
    // reaches 1 there. With 5 samples set 2 apart, x = 8 gives cell 3, fraction 1, and x = 3 gives
    // cell 1, fraction 0.5.
    cx = std::min(static_cast<int>(gx), t.resolution - 2);
    cz = std::min(static_cast<int>(gz), t.resolution - 2);
    fx = gx - static_cast<float>(cx);
    fz = gz - static_cast<float>(cz);
}
}  // namespace

// Each cell is split along the diagonal from (x, z + 1) to (x + 1, z), as collision does.
float TerrainData::heightAt(float x, float z) const {
    if (resolution < 2 || heights.empty()) return 0.0f;
    // NaN would pass through the clamp in locate and make its conversion to int undefined.
    // Infinities need no test, as the clamp moves them to an edge.
    if (std::isnan(x) || std::isnan(z)) return 0.0f;
    int cx, cz;
    float fx, fz;
    locate(*this, x, z, cx, cz, fx, fz);
    float h00 = sample(cx, cz), h10 = sample(cx + 1, cz);
    float h01 = sample(cx, cz + 1), h11 = sample(cx + 1, cz + 1);
    // Each half is the plane through its three corners, and the two agree on the diagonal. With
    // h00 = 0, h10 = 2, h01 = 4 and h11 = 10, fractions (0.25, 0.25) give 1.5 and (0.75, 0.75)
    // give 6.5.
    if (fx + fz <= 1.0f) return h00 + (h10 - h00) * fx + (h01 - h00) * fz;
    return h11 + (h01 - h11) * (1.0f - fx) + (h10 - h11) * (1.0f - fz);
}

glm::vec3 TerrainData::normalAt(float x, float z) const {
    if (resolution < 2 || heights.empty() || std::isnan(x) || std::isnan(z)) {
        return glm::vec3(0, 1, 0);
    }
    int cx, cz;
    float fx, fz;
    locate(*this, x, z, cx, cz, fx, fz);
    float h00 = sample(cx, cz), h10 = sample(cx + 1, cz);
    float h01 = sample(cx, cz + 1), h11 = sample(cx + 1, cz + 1);
    float dx, dz;
    // Slopes are taken along the two cell sides that belong to the chosen triangle, so the normal
    // is constant across it and can jump at its edges.
    if (fx + fz <= 1.0f) {
        dx = (h10 - h00) / cellX();
        dz = (h01 - h00) / cellZ();
    } else {
        dx = (h11 - h01) / cellX();
        dz = (h11 - h10) / cellZ();
    }
    return glm::normalize(glm::vec3(-dx, 1.0f, -dz));
}

TerrainLoad parseTerrain(std::span<const uint8_t> bytes) {
    if (bytes.size() < kHeaderSize) {
        return fail("terrain file is too short for its header (" + std::to_string(bytes.size()) +
                    " bytes)");
    }
    const uint8_t* p = bytes.data();
    if (std::memcmp(p, kMagic, 4) != 0) return fail("not a terrain file (bad magic)");
    uint16_t version = readU16(p + 4);
    if (version != TerrainData::kVersion) {
        return fail("unsupported terrain version " + std::to_string(version));
    }
    uint16_t format = readU16(p + 6);
    if (format != static_cast<uint16_t>(TerrainSampleFormat::UInt16) &&
        format != static_cast<uint16_t>(TerrainSampleFormat::Float32)) {
        return fail("unknown terrain sample format " + std::to_string(format));
    }
    uint32_t res = readU32(p + 8);
    auto data = std::make_shared<TerrainData>();
    data->sizeX = readF32(p + 12);
    data->sizeZ = readF32(p + 16);
    data->heightScale = readF32(p + 20);
    // Compared as unsigned, before the cast to int and before the heights are sized, so a huge
    // value in the header is refused without allocating for it.
    if (res < static_cast<uint32_t>(TerrainData::kMinResolution) ||
        res > static_cast<uint32_t>(TerrainData::kMaxResolution)) {
        return fail("terrain resolution " + std::to_string(res) + " is out of range (" +
                    std::to_string(TerrainData::kMinResolution) + " to " +
                    std::to_string(TerrainData::kMaxResolution) + ")");
    }
    data->resolution = static_cast<int>(res);
    size_t count = static_cast<size_t>(res) * res;
    size_t sampleBytes = format == static_cast<uint16_t>(TerrainSampleFormat::UInt16) ? 2 : 4;
    size_t expected = count * sampleBytes;
    size_t have = bytes.size() - kHeaderSize;
    // The length must match exactly, in both directions. Resolution 65 with UInt16 samples needs
    // 4225 * 2 = 8450 bytes after the header.
    if (have != expected) {
        return fail("terrain file has " + std::to_string(have) + " bytes of samples, expected " +
                    std::to_string(expected) + " for " + std::to_string(res) + " x " +
                    std::to_string(res) + (have < expected ? " (truncated)" : " (trailing data)"));
    }
    data->heights.resize(count);
    const uint8_t* s = p + kHeaderSize;
    for (size_t i = 0; i < count; ++i) {
        if (sampleBytes == 2) {
            data->heights[i] =
                static_cast<float>(readU16(s + 2 * i)) / 65535.0f * data->heightScale;
        } else {
            data->heights[i] = readF32(s + 4 * i) * data->heightScale;
        }
    }
    // Catches what was read but not yet tested: the sizes, the scale, and heights that are not
    // finite.
    if (std::string why = data->validate(); !why.empty()) return fail(why);
    return {std::move(data), {}};
}

TerrainLoad loadTerrain(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code overload reports a missing file without throwing, and the size limit below
    // applies before the buffer is allocated.
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return fail("cannot read terrain file " + path.string() + ": " + ec.message());
    if (size > kMaxFileBytes) return fail("terrain file " + path.string() + " is too large");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open terrain file " + path.string());
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read, for instance when the file shrank after its size was taken, counts as a
    // failure.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        return fail("cannot read terrain file " + path.string());
    }
    TerrainLoad load = parseTerrain(bytes);
    if (!load) load.error = path.string() + ": " + load.error;
    return load;
}

std::vector<uint8_t> encodeTerrain(const TerrainData& data, TerrainSampleFormat format) {
    std::vector<uint8_t> out;
    size_t count = data.heights.size();
    out.reserve(kHeaderSize + count * (format == TerrainSampleFormat::UInt16 ? 2 : 4));
    for (char c : kMagic)
        out.push_back(static_cast<uint8_t>(c));
    putU16(out, TerrainData::kVersion);
    putU16(out, static_cast<uint16_t>(format));
    putU32(out, static_cast<uint32_t>(data.resolution));
    putF32(out, data.sizeX);
    putF32(out, data.sizeZ);
    putF32(out, data.heightScale);
    float scale = data.heightScale;
    for (float h : data.heights) {
        if (format == TerrainSampleFormat::UInt16) {
            // Heights outside 0 to heightScale are clamped in this format, and the rest round to
            // steps of heightScale / 65535, about 0.0015 for a scale of 100. A zero scale cannot
            // be divided out, so samples are then written as 0.
            float q = scale != 0.0f ? h / scale * 65535.0f : 0.0f;
            putU16(out, static_cast<uint16_t>(std::lround(std::clamp(q, 0.0f, 65535.0f))));
        } else {
            putF32(out, scale != 0.0f ? h / scale : 0.0f);
        }
    }
    return out;
}

bool saveTerrain(const std::filesystem::path& path, const TerrainData& data,
                 TerrainSampleFormat format, std::string& error) {
    if (std::string why = data.validate(); !why.empty()) {
        error = why;
        return false;
    }
    std::vector<uint8_t> bytes = encodeTerrain(data, format);
    // Writing beside the target and renaming over it keeps an existing terrain intact if the write
    // fails. The inner block closes the stream before the rename.
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + tmp.string();
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + tmp.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // The message is built first, because remove overwrites ec.
        error = "cannot replace " + path.string() + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

TerrainData generateTerrain(const TerrainGenParams& params) {
    TerrainData t;
    t.resolution =
        std::clamp(params.resolution, TerrainData::kMinResolution, TerrainData::kMaxResolution);
    t.sizeX = t.sizeZ = params.size;
    t.heightScale = params.heightScale;
    int n = t.resolution;
    t.heights.assign(static_cast<size_t>(n) * n, 0.0f);

    // The order of draws is part of the result: the noise seed, then x, z, radius and height for
    // each plateau. Adding or moving a draw changes the map a given seed produces.
    SplitMix rng{params.seed};
    uint64_t noiseSeed = rng.next();
    struct Plateau {
        float x, z, radius, height;
    };
    std::vector<Plateau> plateaus;
    for (int i = 0; i < params.plateaus; ++i) {
        Plateau p;
        p.x = params.size * (0.25f + 0.5f * rng.unit());
        p.z = params.size * (0.25f + 0.5f * rng.unit());
        p.radius = params.size * (0.05f + 0.04f * rng.unit());
        p.height = params.baseHeight + params.heightScale * 0.1f * rng.unit();
        plateaus.push_back(p);
    }

    float maxH = params.heightScale;
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            float wx = params.size * static_cast<float>(x) / static_cast<float>(n - 1);
            float wz = params.size * static_cast<float>(z) / static_cast<float>(n - 1);
            // Fractal hills, squared so valleys stay broad and peaks sharp.
            float amp = 1.0f, freq = 1.0f / params.featureSize, sum = 0.0f, norm = 0.0f;
            // Each octave has half the height and twice the frequency of the one before, and its
            // own seed so the layers don't repeat each other. Dividing by norm brings the sum back
            // to 0 to 1; four octaves have a norm of 1.875.
            for (int o = 0; o < params.octaves; ++o) {
                sum += amp * valueNoise(noiseSeed + static_cast<uint64_t>(o) * 7919u, wx * freq,
                                        wz * freq);
                norm += amp;
                amp *= 0.5f;
                freq *= 2.0f;
            }
            float hills = sum / norm;
            // With baseHeight 10 and maxH 110, hills of 0.5 gives 10 + 100 * 0.25 = 35.
            float h = params.baseHeight + (maxH - params.baseHeight) * hills * hills;
            // Towns sit on flattened ground.
            for (const Plateau& p : plateaus) {
                // Distance in plateau radii: flat inside 1, blended from 1 to 1.5, so 1.25 gives a
                // weight of 0.5. Plateaus apply in turn, so where two overlap the later one is
                // laid over the earlier.
                float d = std::hypot(wx - p.x, wz - p.z) / p.radius;
                if (d < 1.5f) {
                    float w = d < 1.0f ? 1.0f : smooth((1.5f - d) / 0.5f);
                    h = h + (p.height - h) * w;
                }
            }
            // The land sinks to 0 towards the edges: the map is an island.
            float edge = std::min(std::min(wx, params.size - wx), std::min(wz, params.size - wz)) /
                         (params.size * std::max(params.coastWidth, 1e-3f));
            // Comes after the plateaus, so they sink at the coast too. With size 1000 and
            // coastWidth 0.1 the band is 100 wide, and a point 50 from the nearest side keeps half
            // its height.
            if (edge < 1.0f) h *= smooth(std::max(edge, 0.0f));
            // The clamp keeps heights inside the range the UInt16 format can store.
            t.heights[static_cast<size_t>(z) * n + x] = std::clamp(h, 0.0f, maxH);
        }
    }
    return t;
}

}  // namespace plat::phys
